#include "testing/browser_fonts.h"

#include <cstdlib>
#include <regex>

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
  const std::regex folder("<dir>([^<]+)</dir>");
  for (std::sregex_iterator it(text.begin(), text.end(), folder), end; it != end; ++it) {
    if (!fs::is_directory((*it)[1].str())) {
      fonts.missing = (*it)[1].str();
      break;
    }
  }
  return fonts;
}

}  // namespace tevrak::testing
