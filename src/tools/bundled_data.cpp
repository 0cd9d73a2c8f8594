#include "tools/bundled_data.h"

namespace tevrak::tools {

std::filesystem::path bundledData(std::string_view folder) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without /proc, the relative path from the current folder is the best guess.
  if (error) program.clear();
  return (program.parent_path() / TEVRAK_BIN_TO_DATA / folder).lexically_normal();
}

std::filesystem::path givenOrBundled(const std::string& given, std::string_view folder) {
  return given.empty() ? bundledData(folder) : std::filesystem::path(given);
}

}  // namespace tevrak::tools
