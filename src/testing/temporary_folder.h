// TemporaryFolder: a fresh folder of its own under the system's temporary
// folder, removed with everything in it when the owner goes, so that tests
// that run at the same time never share a file.
#pragma once

#include <filesystem>
#include <string>

namespace tevrak::testing {

class TemporaryFolder {
 public:
  // The folder's name begins with "tevrak-" and prefix. Throws
  // std::runtime_error when it cannot be made.
  explicit TemporaryFolder(const std::string& prefix = "test");
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace tevrak::testing
