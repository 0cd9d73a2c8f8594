// PageFolder: the folder a server serves, and the one safe way from an
// address's path to a file in it. Nothing outside the folder is reached:
// no "..", no hidden names (a leading "."), and a link that leads out of
// the folder is refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevrak::web {

class PageFolder {
 public:
  // Throws AutomationError (invalid argument) when root is not a folder.
  explicit PageFolder(const std::filesystem::path& root);

  // The regular file for a decoded path such as "/links.page"; nullopt
  // when there is none or the path is refused.
  std::optional<std::filesystem::path> find(std::string_view path) const;

  // The path under the folder, as errors name a page ("links.page").
  std::string nameOf(const std::filesystem::path& file) const;

  // The script pages at the top of the folder, by name.
  std::vector<std::string> pageNames() const;

  const std::filesystem::path& root() const noexcept { return root_; }

 private:
  std::filesystem::path root_;  // canonical
};

// The file's whole content; throws AutomationError when it cannot be read
// or is larger than limit.
std::string readWholeFile(const std::filesystem::path& file, std::uintmax_t limit);

}  // namespace tevrak::web
