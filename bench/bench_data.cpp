/*
 * Names, locates, reads and writes the generated page files. Folder and file name come from
 * separate functions, so a caller joins the two before reading or writing; writer and reader meet
 * on one file only by passing the same label and charset.
 */
#include "bench_data.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tevrak::bench {

std::filesystem::path dataDirectory() {
  const char* configured = std::getenv("TEVRAK_BENCH_DATA");
  // An empty TEVRAK_BENCH_DATA counts as unset.
  return configured != nullptr && *configured != '\0' ? std::filesystem::path(configured)
                                                      : std::filesystem::path("bench-data");
}

std::string portalFileName(std::string_view sizeLabel, PageCharset charset) {
  return "portal-" + std::string(sizeLabel) + (charset == PageCharset::Gbk ? "-gbk" : "-utf8") + ".html";
}

std::string worstCaseFileName(std::string_view kind, std::string_view sizeLabel) {
  return "worst-" + std::string(kind) + "-" + std::string(sizeLabel) + ".html";
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(errno));
  std::ostringstream content;
  // An empty file inserts nothing and sets content's failbit, yet str() still returns the empty
  // string.
  content << in.rdbuf();
  return std::move(content).str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

std::string distinctHostsPage(int count) {
  std::string page = "<html><body>\n";
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    // The h and the x close the number in on both sides: h1x.test does not occur within h11x.test.
    page += "<a href=\"http://h" + number + "x.test/\">" + number + "</a>\n";
  }
  return page + "</body></html>\n";
}

}  // namespace tevrak::bench
