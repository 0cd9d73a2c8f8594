// The data installed with the program (the sample web, the script pages, the
// audit page, the link images): in share/tevrak beside the program's own
// bin/, found from the running executable, so that the same program reads
// them in its build tree, under /usr or wherever a package was unpacked.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tevrak::tools {

// The bundled folder of that name, e.g. bundledData("sampleweb"); whether it
// exists is for the caller to find out.
std::filesystem::path bundledData(std::string_view folder);

// The folder the user gave, else the bundled one of that name.
std::filesystem::path givenOrBundled(const std::string& given, std::string_view folder);

}  // namespace tevrak::tools
