// bench_pages [FOLDER]: writes every generated page into FOLDER (default:
// the data folder, see bench_data.h) and prints one line per page with its
// size and how many tags begin with "<a".
#include <cstdio>
#include <exception>
#include <filesystem>

#include "bench_data.h"
#include "testing/page_generator.h"

namespace {

using namespace tevrak::bench;
using namespace tevrak::testing;

// Counts the two characters alone, in either case, so a tag such as <abbr> is included. Writing
// the bound as i + 1 keeps an empty text from wrapping the unsigned size.
std::size_t tagsBeginningWithA(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '<' && (text[i + 1] == 'a' || text[i + 1] == 'A')) ++count;
  }
  return count;
}

// bytes is what goes into the file and gives the printed size; text is the same page before any
// GBK encoding and is used only for counting tags.
void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
           std::string_view text) {
  writeFile(folder / name, bytes);
  const std::size_t anchors = tagsBeginningWithA(text);
  std::printf("%-28s %10zu bytes  %7zu \"<a\" (one per %zu bytes)\n", name.c_str(), bytes.size(), anchors,
              anchors != 0 ? bytes.size() / anchors : 0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : dataDirectory();
    // Creates missing parent folders too, and an existing folder is no error.
    std::filesystem::create_directories(folder);
    for (const PageSize& size : kPortalSizes) {
      const std::string utf8 = portalPage(size.bytes, PageCharset::Utf8);
      write(folder, portalFileName(size.label, PageCharset::Utf8), utf8, utf8);
      // The text is kept beside its encoded form because write needs both.
      const std::string gbkText = portalPage(size.bytes, PageCharset::Gbk);
      write(folder, portalFileName(size.label, PageCharset::Gbk), encodeGbk(gbkText), gbkText);
      const std::string noHref = anchorsWithoutHref(size.bytes);
      write(folder, worstCaseFileName("nohref", size.label), noHref, noHref);
      const std::string unclosed = unclosedAnchor(size.bytes);
      write(folder, worstCaseFileName("unclosed", size.label), unclosed, unclosed);
    }
    // The pages made in the loop are freed by now, so they do not add to the memory this 64 MiB
    // one takes.
    const std::string atEnd = linkAtEnd(kBodyCapSize.bytes);
    write(folder, worstCaseFileName("linkatend", kBodyCapSize.label), atEnd, atEnd);
    const std::string hosts = distinctHostsPage(kDistinctHosts);
    write(folder, kDistinctHostsFileName, hosts, hosts);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_pages: %s\n", error.what());
    return 1;
  }
}
