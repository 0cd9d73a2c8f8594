#include "testing/browser_fonts.h"

#include <cstdlib>
#include <string_view>

#include "testing/process_runner.h"
#include "testing/temporary_folder.h"

namespace tevrak::testing {

namespace fs = std::filesystem;

BrowserFonts browserFonts() {
  const char* chosen = std::getenv("TEVRAK_TEST_FONTS");
  const std::string set = chosen && *chosen ? chosen : "dejavu-wqy";
  BrowserFonts fonts{sourceDirectory() / "tests" / "browser" / "fonts" / (set + ".conf"), {}};
  const std::string text = readWholeFile(fonts.config);
  if (text.empty()) {
    fonts.missing = fonts.config.string();
    return fonts;
  }
  // Every folder the set names must be there, or the browser would fall
  // back to whatever it finds.
  constexpr std::string_view kOpen = "<dir>", kClose = "</dir>";
  for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at)) {
    at += kOpen.size();
    const std::string folder = text.substr(at, text.find(kClose, at) - at);
    if (!fs::is_directory(folder)) {
      fonts.missing = folder;
      break;
    }
  }
  return fonts;
}

}  // namespace tevrak::testing
