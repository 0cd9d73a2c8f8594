// The generated pages as files: their names, the folder that holds them
// (TEVRAK_BENCH_DATA, else bench-data/ in the working folder) and reading
// one into memory. The generator writes them once per run, so that every
// program, ours and the peers', reads the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "testing/page_generator.h"

namespace tevrak::bench {

using testing::PageCharset;

struct PageSize {
  std::string_view label;
  std::size_t bytes;
};

inline constexpr std::array<PageSize, 3> kPortalSizes = {
    {{"100k", 100 * 1024}, {"1m", 1024 * 1024}, {"10m", 10 * 1024 * 1024}}};
// The request object's default body cap.
inline constexpr PageSize kBodyCapSize = {"64m", 64 * 1024 * 1024};

std::filesystem::path dataDirectory();

// "portal-1m-gbk.html"
std::string portalFileName(std::string_view sizeLabel, PageCharset charset);
// "worst-nohref-1m.html", "worst-unclosed-1m.html", "worst-linkatend-64m.html"
std::string worstCaseFileName(std::string_view kind, std::string_view sizeLabel);

// A home page that links to count hosts, each once, none of them part of
// another ("h17x.test" stands in no other host), so that every link is
// accepted: the taken-hosts rule on a page of very many partners.
inline constexpr int kDistinctHosts = 150000;
inline constexpr const char* kDistinctHostsFileName = "distinct-hosts-150k.html";
std::string distinctHostsPage(int count);

// The whole file; throws std::runtime_error naming the file when it cannot
// be read.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tevrak::bench
