// DemoFolder: a folder of a demo's own, removed when the demo ends, for a
// history that is never the user's (the sample web's audits are not his).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace tevrak::session {

class DemoFolder {
 public:
  DemoFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tevrak-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  DemoFolder(const DemoFolder&) = delete;
  DemoFolder& operator=(const DemoFolder&) = delete;
  ~DemoFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const noexcept { return path_; }
  // The demo's history file in it; nullopt when the folder could not be made.
  std::optional<std::filesystem::path> historyFile() const {
    if (path_.empty()) return std::nullopt;
    return path_ / "history.sqlite";
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tevrak::session
