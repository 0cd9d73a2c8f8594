// The registry reader on any file content: every lookup and every change
// either succeeds or fails with the registry-read-failed error naming the
// file; nothing else escapes, and a change that succeeds leaves a file that
// reads back.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "automation/automation_error.h"
#include "automation/registry_file.h"
#include "fuzz_check.h"

namespace {

using tevrak::automation::AutomationError;
using tevrak::automation::RegistryFile;
namespace code = tevrak::automation::code;
using tevrak::fuzz::check;

// A folder of this process's own, removed when it ends.
class Folder {
 public:
  Folder() : path_(std::filesystem::temp_directory_path() / ("tevrak-registry-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& registryPath() {
  static const Folder folder;
  static const std::filesystem::path path = folder.path() / "registry.json";
  return path;
}

template <typename Read>
bool readsOrFailsAsARegistryRead(Read read) {
  try {
    read();
    return true;
  } catch (const AutomationError& error) {
    check(error.code() == code::kRegistryReadFailed, "a read failed with another error", error.description());
    check(error.description().find(registryPath().string()) != std::string::npos, "the error does not name the file");
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& path = registryPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  RegistryFile registry(path);
  const auto classId = *tevrak::automation::parseGuid("{8B1F5A3E-2C4D-4E6F-9A0B-1C2D3E4F5A6B}");
  const bool readable = readsOrFailsAsARegistryRead([&] {
    (void)registry.classes();
    (void)registry.findClass(classId);
    (void)registry.findProgId("TevrakExt.friendLink");
    (void)registry.findTypeLibrary(classId);
  });
  const bool changed = readsOrFailsAsARegistryRead([&] {
    registry.registerClass({classId, "c", "Fuzz.Class", "/lib/c.so", "Apartment", std::nullopt});
  });
  check(readable == changed, "a file that reads could not be changed, or the other way round");
  if (changed) {
    const auto found = registry.findClass(classId);
    check(found && found->progId == "Fuzz.Class", "a registered class did not read back");
  }
  return 0;
}
