#include "automation/activation.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "automation/class_factory.h"
#include "automation/error_info.h"
#include "automation/file_change_watch.h"
#include "automation/registry_file.h"
#include "automation/shared_library.h"
#include "automation/shared_mutex.h"
#include "automation/text_compare.h"

namespace tevrak::automation {

namespace {

// What one reading of a registry file said, kept while the file stays the
// same (same inode, size and modification time), so that the many objects a
// page creates do not each parse the file.
struct RegistrySnapshot {
  std::filesystem::path path;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  std::vector<ClassRegistration> classes;
};

// One registry of the search path, with the watch that tells when to read it
// again.
struct WatchedRegistry {
  explicit WatchedRegistry(const std::filesystem::path& path) : watch(path) {}
  FileChangeWatch watch;
  RegistrySnapshot snapshot;
};

bool sameFile(const RegistrySnapshot& snapshot, const struct stat& status, off_t size) {
  return status.st_ino == snapshot.inode && size == snapshot.size &&
         status.st_mtim.tv_sec == snapshot.modified.tv_sec && status.st_mtim.tv_nsec == snapshot.modified.tv_nsec;
}

class ActivationState {
 public:
  static ActivationState& instance() {
    static ActivationState state;
    return state;
  }

  // The registration of a class named by class id, or by programmatic id
  // (ASCII case ignored) or its "{...}" text when classId is null; the
  // registry file is checked for changes once per question. While no file
  // has changed, questions are answered side by side: a server creates
  // several objects for each request, on many threads at once.
  std::shared_ptr<const ClassRegistration> findClass(const Guid* classId, std::string_view name = {}) {
    {
      ReaderLock shared(mutex_);
      if (snapshotCurrent()) return lookup(classId, name);
    }
    WriterLock exclusive(mutex_);
    refreshSnapshot();
    return lookup(classId, name);
  }

  // The class-object entry point of a registered server library, loaded on
  // first use. A library already loaded stays in use even if its file has
  // gone from the disk since.
  GetClassObjectFunction classObjectEntry(const Guid& classId, const std::filesystem::path& file) {
    {
      ReaderLock shared(mutex_);
      auto found = libraries_.find(file.native());
      if (found != libraries_.end() && found->second.library) return found->second.getClassObject;
    }
    WriterLock lock(mutex_);
    LoadedLibrary& loaded = libraries_[file.native()];
    if (!loaded.library) {
      if (!std::filesystem::exists(file)) {
        libraries_.erase(file.native());
        throw AutomationError::withCode(code::kModuleNotFound, "The server library of class " + formatGuid(classId) +
                                                                   " is missing: " + file.string());
      }
      try {
        loaded.library = SharedLibrary::open(file);
        loaded.getClassObject = reinterpret_cast<GetClassObjectFunction>(loaded.library->symbol(kGetClassObjectName));
      } catch (...) {
        libraries_.erase(file.native());
        throw;
      }
    }
    return loaded.getClassObject;
  }

  void freeUnused() {
    WriterLock lock(mutex_);
    for (auto it = libraries_.begin(); it != libraries_.end();) {
      auto canUnload = reinterpret_cast<CanUnloadNowFunction>(trySymbol(*it->second.library, kCanUnloadNowName));
      it = canUnload && canUnload() == code::kOk ? libraries_.erase(it) : std::next(it);
    }
  }

 private:
  struct LoadedLibrary {
    std::shared_ptr<SharedLibrary> library;
    GetClassObjectFunction getClassObject = nullptr;
  };

  // The variables that the registries' paths come from, as they are now:
  // the first that is set decides, and the rest are not read.
  static constexpr const char* kNames[] = {"TEVRAK_REGISTRY", "XDG_DATA_HOME", "HOME"};
  struct Variables {
    const char* values[std::size(kNames)] = {};
    std::size_t decided = std::size(kNames);
  };

  static Variables readVariables() {
    Variables now;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      now.values[i] = std::getenv(kNames[i]);
      if (now.values[i] && *now.values[i]) {
        now.decided = i;
        break;
      }
    }
    return now;
  }

  bool pathsBuiltFrom(const Variables& now) const REQUIRES_SHARED(mutex_) {
    if (registryPaths_.empty()) return false;
    for (std::size_t i = 0; i < std::size(kNames) && i <= now.decided; ++i) {
      if (registryVariables_[i] != (now.values[i] ? now.values[i] : "")) return false;
    }
    return true;
  }

  // Whether refreshSnapshot() would leave everything as it is: the same
  // search path, each registry read once, and no news from its watch.
  bool snapshotCurrent() const REQUIRES_SHARED(mutex_) {
    if (!pathsBuiltFrom(readVariables()) || registries_.size() != registryPaths_.size()) return false;
    for (const auto& registry : registries_) {
      if (registry->snapshot.path.empty() || !registry->watch.quiet()) return false;
    }
    return true;
  }

  std::shared_ptr<const ClassRegistration> lookup(const Guid* classId, std::string_view name) const
      REQUIRES_SHARED(mutex_) {
    const std::optional<Guid> named = classId ? std::nullopt : findProgId(name);
    if (!classId && !named) return nullptr;
    auto found = classes_.find(classId ? *classId : *named);
    if (found == classes_.end()) return nullptr;
    return found->second;
  }

  // Called with the lock held (shared or not), after refreshSnapshot.
  std::optional<Guid> findProgId(std::string_view progIdOrClassId) const REQUIRES_SHARED(mutex_) {
    if (!progIdOrClassId.empty() && progIdOrClassId.front() == '{') {
      if (auto guid = parseGuid(progIdOrClassId)) return *guid;
    }
    for (const auto& [classId, registration] : classes_) {
      if (registration->progId.size() == progIdOrClassId.size() && equalsProgId(registration->progId, progIdOrClassId))
        return classId;
    }
    return std::nullopt;
  }

  static bool equalsProgId(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
      char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
      if (x != y) return false;
    }
    return true;
  }

  static void* trySymbol(const SharedLibrary& library, const char* name) {
    try {
      return library.symbol(name);
    } catch (const AutomationError&) {
      return nullptr;  // a library without the entry point is never unloaded
    }
  }

  // Reads again each registry of the search path that may have changed, and
  // merges them: for each class, the first registry's entry whose library
  // exists, else the first entry (whose missing library is then reported).
  // A stale entry of the user's registry, left by a build that is gone, so
  // does not hide the installed one.
  void refreshSnapshot() REQUIRES(mutex_) {
    const std::vector<std::filesystem::path>& paths = registryPaths();
    bool changed = registries_.size() != paths.size();
    for (std::size_t i = 0; !changed && i < paths.size(); ++i)
      changed = registries_[i]->watch.file().native() != paths[i].native();
    if (changed) {
      registries_.clear();
      for (const auto& path : paths) registries_.push_back(std::make_unique<WatchedRegistry>(path));
    }
    for (auto& registry : registries_) changed = refreshRegistry(*registry) || changed;
    if (!changed) return;
    std::map<Guid, std::shared_ptr<const ClassRegistration>> merged;
    for (const auto& registry : registries_) {
      for (const auto& registration : registry->snapshot.classes) {
        auto& chosen = merged[registration.classId];
        std::error_code ignored;
        if (!chosen || (!std::filesystem::exists(chosen->server, ignored) &&
                        std::filesystem::exists(registration.server, ignored)))
          chosen = std::make_shared<const ClassRegistration>(registration);
      }
    }
    classes_ = std::move(merged);
  }

  // Whether the file was read again.
  static bool refreshRegistry(WatchedRegistry& registry) {
    const std::filesystem::path& path = registry.watch.file();
    const bool first = registry.snapshot.path.empty();
    if (!registry.watch.mayHaveChanged() && !first) return false;
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    const off_t size = exists ? status.st_size : -1;
    if (!first && sameFile(registry.snapshot, status, size)) return false;
    RegistrySnapshot fresh{path, status.st_ino, size, status.st_mtim, {}};
    if (exists) fresh.classes = RegistryFile(path).classes();
    registry.snapshot = std::move(fresh);
    return true;
  }

  // The registries' paths, made anew only when a variable they come from has
  // changed: comparing the variables is cheap, building the paths is not.
  const std::vector<std::filesystem::path>& registryPaths() REQUIRES(mutex_) {
    const Variables now = readVariables();
    if (!pathsBuiltFrom(now)) {
      for (std::size_t i = 0; i < std::size(kNames); ++i)
        registryVariables_[i] = i <= now.decided && now.values[i] ? now.values[i] : "";
      registryPaths_ = RegistryFile::searchPath();
    }
    return registryPaths_;
  }

  SharedMutex mutex_;
  std::string registryVariables_[3] GUARDED_BY(mutex_);
  std::vector<std::filesystem::path> registryPaths_ GUARDED_BY(mutex_);
  std::vector<std::unique_ptr<WatchedRegistry>> registries_ GUARDED_BY(mutex_);
  std::map<Guid, std::shared_ptr<const ClassRegistration>> classes_ GUARDED_BY(mutex_);
  std::map<std::string, LoadedLibrary, std::less<>> libraries_ GUARDED_BY(mutex_);  // by the library's path
};

AutomationError invalidClassString(std::string_view name) {
  return AutomationError::withCode(code::kInvalidClassString, "Invalid class string: " + std::string(name));
}

Ref<IUnknown> instanceOf(const Guid& classId, const ClassRegistration& registration, const Guid& iid) {
  GetClassObjectFunction getClassObject = ActivationState::instance().classObjectEntry(classId, registration.server);
  Ref<IClassFactory> factory;
  check(getClassObject(&classId, &IClassFactory::kIid, factory.putVoid()));
  Ref<IUnknown> object;
  check(factory->createInstance(nullptr, iid, object.putVoid()));
  return object;
}

}  // namespace

Ref<IUnknown> createInstance(const Guid& classId, const Guid& iid) {
  const auto registration = ActivationState::instance().findClass(&classId);
  if (!registration) throw AutomationError::classNotRegistered(formatGuid(classId));
  return instanceOf(classId, *registration, iid);
}

Guid classIdFromName(std::string_view progIdOrClassId) {
  if (auto registration = ActivationState::instance().findClass(nullptr, progIdOrClassId)) return registration->classId;
  if (!progIdOrClassId.empty() && progIdOrClassId.front() == '{') {
    if (auto guid = parseGuid(progIdOrClassId)) return *guid;
  }
  throw invalidClassString(progIdOrClassId);
}

Ref<IDispatch> createObject(std::string_view progIdOrClassId) {
  const auto registration = ActivationState::instance().findClass(nullptr, progIdOrClassId);
  if (!registration) {
    // A well-formed class id that is not registered says so; an unknown
    // name is an invalid class string.
    if (!progIdOrClassId.empty() && progIdOrClassId.front() == '{') {
      if (auto guid = parseGuid(progIdOrClassId)) throw AutomationError::classNotRegistered(formatGuid(*guid));
    }
    throw invalidClassString(progIdOrClassId);
  }
  Ref<IUnknown> object = instanceOf(registration->classId, *registration, IDispatch::kIid);
  return Ref<IDispatch>::adopt(static_cast<IDispatch*>(object.detach()));
}

void freeUnusedLibraries() { ActivationState::instance().freeUnused(); }

bool isActivationFailure(HResult failure) noexcept {
  switch (failure) {
    case code::kClassNotRegistered:
    case code::kInvalidClassString:
    case code::kModuleNotFound:
    case code::kProcedureNotFound:
    case code::kClassNotAvailable:
    case code::kRegistryReadFailed:
      return true;
    default:
      return false;
  }
}

}  // namespace tevrak::automation
