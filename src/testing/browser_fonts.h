// The fonts a browser test lets Chromium see: a fontconfig file of the
// tests' own (tests/browser/fonts/SET.conf, SET from TEVRAK_TEST_FONTS,
// dejavu-wqy by default), so that a layout measured on one machine is the
// layout of every machine with the same Debian font packages.
#pragma once

#include <filesystem>
#include <string>

namespace tevrak::testing {

struct BrowserFonts {
  std::filesystem::path config;  // for FONTCONFIG_FILE
  std::string missing;           // a font folder the set needs and this machine lacks; empty when complete
};

BrowserFonts browserFonts();

}  // namespace tevrak::testing
