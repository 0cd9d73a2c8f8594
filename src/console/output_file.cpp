/*
 * Reports failed writes with the reason taken from errno, which must therefore be read before
 * anything else is printed.
 */
#include "console/output_file.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <system_error>

#include "report/report_language.h"

namespace tevrak::console {

using report::fill;
using report::tr;

namespace {

// Why a write failed (errno), with a full disk said in so many words; empty
// when no reason is known.
std::string writeFailure(int error) {
  if (error == 0) return "";
  if (error == ENOSPC || error == EDQUOT) return std::string(": ") + tr("the disk is full");
  return ": " + std::generic_category().message(error);
}

}  // namespace

bool standardOutputWritten() {
  static bool told = false;
  // A stream that failed earlier stays failed, so this catches that too.
  if (std::cout.flush()) return true;
  const int error = errno;
  if (!told)
    std::cerr << fill(tr("tevrak: cannot write %1"), {tr("the standard output")}) << writeFailure(error) << "\n";
  told = true;
  return false;
}

bool writeOutputFile(const std::filesystem::path& file, const std::string& text) {
  // Cleared so that an older failure is not given as this one's reason.
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out the last buffered bytes, so a disk that fills up only now is still caught
  // by the check below.
  out.close();
  if (!out) {
    const int error = errno;
    std::cerr << fill(tr("tevrak: cannot write %1"), {file.string()}) << writeFailure(error) << "\n";
    return false;
  }
  std::cerr << fill(tr("wrote %1"), {file.string()}) << "\n";
  return true;
}

}  // namespace tevrak::console
