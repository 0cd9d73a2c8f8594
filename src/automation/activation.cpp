#include "automation/activation.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "automation/text_compare.h"

#include "automation/class_factory.h"
#include "automation/error_info.h"
#include "automation/registry_file.h"
#include "automation/shared_library.h"

namespace tevrak::automation {

namespace {

// What one reading of the registry file said, kept while the file stays the
// same (same inode, size and modification time), so that the many objects a
// page creates do not each parse the file.
struct RegistrySnapshot {
  std::filesystem::path path;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  std::map<Guid, ClassRegistration> classes;
};

class ActivationState {
 public:
  static ActivationState& instance() {
    static ActivationState state;
    return state;
  }

  std::optional<ClassRegistration> findClass(const Guid& classId) {
    std::lock_guard lock(mutex_);
    refreshSnapshot();
    auto found = snapshot_.classes.find(classId);
    if (found == snapshot_.classes.end()) return std::nullopt;
    return found->second;
  }

  std::optional<Guid> findProgId(std::string_view progId) {
    std::lock_guard lock(mutex_);
    refreshSnapshot();
    for (const auto& [classId, registration] : snapshot_.classes) {
      if (registration.progId.size() == progId.size() && equalsProgId(registration.progId, progId)) return classId;
    }
    return std::nullopt;
  }

  std::shared_ptr<SharedLibrary> library(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    auto& slot = libraries_[file];
    if (!slot) slot = SharedLibrary::open(file);
    return slot;
  }

  void freeUnused() {
    std::lock_guard lock(mutex_);
    for (auto it = libraries_.begin(); it != libraries_.end();) {
      auto canUnload = reinterpret_cast<CanUnloadNowFunction>(trySymbol(*it->second, kCanUnloadNowName));
      it = canUnload && canUnload() == code::kOk ? libraries_.erase(it) : std::next(it);
    }
  }

 private:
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

  void refreshSnapshot() {
    std::filesystem::path path = RegistryFile::defaultPath();
    struct stat status {};
    bool exists = ::stat(path.c_str(), &status) == 0;
    off_t size = exists ? status.st_size : -1;
    if (path == snapshot_.path && status.st_ino == snapshot_.inode && size == snapshot_.size &&
        status.st_mtim.tv_sec == snapshot_.modified.tv_sec && status.st_mtim.tv_nsec == snapshot_.modified.tv_nsec)
      return;
    RegistrySnapshot fresh{path, status.st_ino, size, status.st_mtim, {}};
    if (exists) {
      for (auto& registration : RegistryFile(path).classes()) fresh.classes.emplace(registration.classId, registration);
    }
    snapshot_ = std::move(fresh);
  }

  std::mutex mutex_;
  RegistrySnapshot snapshot_;
  std::map<std::filesystem::path, std::shared_ptr<SharedLibrary>> libraries_;
};

}  // namespace

Ref<IUnknown> createInstance(const Guid& classId, const Guid& iid) {
  ActivationState& state = ActivationState::instance();
  std::optional<ClassRegistration> registration = state.findClass(classId);
  if (!registration) throw AutomationError::classNotRegistered(formatGuid(classId));
  if (!std::filesystem::exists(registration->server)) {
    throw AutomationError::withCode(code::kModuleNotFound, "The server library of class " + formatGuid(classId) +
                                                               " is missing: " + registration->server.string());
  }
  std::shared_ptr<SharedLibrary> library = state.library(registration->server);
  auto getClassObject = reinterpret_cast<GetClassObjectFunction>(library->symbol(kGetClassObjectName));
  Ref<IClassFactory> factory;
  check(getClassObject(&classId, &IClassFactory::kIid, factory.putVoid()));
  Ref<IUnknown> object;
  check(factory->createInstance(nullptr, iid, object.putVoid()));
  return object;
}

Guid classIdFromName(std::string_view progIdOrClassId) {
  if (!progIdOrClassId.empty() && progIdOrClassId.front() == '{') {
    if (auto guid = parseGuid(progIdOrClassId)) return *guid;
  }
  if (auto classId = ActivationState::instance().findProgId(progIdOrClassId)) return *classId;
  throw AutomationError::withCode(code::kInvalidClassString, "Invalid class string: " + std::string(progIdOrClassId));
}

Ref<IDispatch> createObject(std::string_view progIdOrClassId) {
  Guid classId = classIdFromName(progIdOrClassId);
  Ref<IUnknown> object = createInstance(classId, IDispatch::kIid);
  return Ref<IDispatch>::adopt(static_cast<IDispatch*>(object.detach()));
}

void freeUnusedLibraries() { ActivationState::instance().freeUnused(); }

}  // namespace tevrak::automation
