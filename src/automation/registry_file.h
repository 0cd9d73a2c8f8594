// RegistryFile: the file that maps class ids and programmatic ids to the
// in-process server libraries that implement them, and records type
// libraries and interfaces. Every change is written atomically (a temporary
// file renamed over the old one) under an exclusive lock, so concurrent
// registrations never lose one another's entries and readers never see half
// a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "automation/export.h"
#include "automation/guid.h"

namespace tevrak::automation {

struct ClassRegistration {
  Guid classId;
  std::string name;    // the class name, e.g. "friendLink"
  std::string progId;  // e.g. "TevrakExt.friendLink"
  // The library: absolute, or relative to the registry file's folder (as in
  // the registry installed beside the libraries), resolved when read.
  std::filesystem::path server;
  std::string threadingModel;  // "Apartment"
  std::optional<Guid> typeLibrary;
};

struct TypeLibraryRegistration {
  Guid libraryId;
  std::string name;
  std::string version;  // "major.minor"
  std::filesystem::path file;
  std::vector<std::pair<Guid, std::string>> interfaces;  // id and name
};

class TEVRAK_EXPORT RegistryFile {
 public:
  // Where registrations are written: TEVRAK_REGISTRY when set, else
  // $XDG_DATA_HOME/tevrak/registry.json, else
  // ~/.local/share/tevrak/registry.json.
  static std::filesystem::path defaultPath();

  // The registry installed with the libraries: registry.json in the folder
  // above the runtime library's own (lib/tevrak/private/..), in the build
  // tree as in an install tree.
  static std::filesystem::path installedPath();

  // The registries that activation reads, first match first: TEVRAK_REGISTRY
  // alone when it is set; else the user's (defaultPath), then the installed
  // one, so that an installed program needs no registration and a user's
  // own registrations still win.
  static std::vector<std::filesystem::path> searchPath();

  explicit RegistryFile(std::filesystem::path path = defaultPath());
  const std::filesystem::path& path() const noexcept { return path_; }

  // Lookups read the file as it is now; a missing file holds nothing.
  // A file that cannot be parsed fails with code::kRegistryReadFailed.
  std::optional<ClassRegistration> findClass(const Guid& classId) const;
  // Programmatic ids match without regard to ASCII case.
  std::optional<Guid> findProgId(std::string_view progId) const;
  std::optional<TypeLibraryRegistration> findTypeLibrary(const Guid& libraryId) const;
  std::vector<ClassRegistration> classes() const;

  // Changes fail with code::kRegistryWriteFailed naming the file and errno.
  void registerClass(const ClassRegistration& registration);
  void unregisterClass(const Guid& classId);
  void registerTypeLibrary(const TypeLibraryRegistration& registration);
  void unregisterTypeLibrary(const Guid& libraryId);

 private:
  std::filesystem::path path_;
};

}  // namespace tevrak::automation
