/*
 * Keeps registrations of classes, ProgIDs and type libraries in one JSON file. A lookup reads and
 * checks the whole file anew through readJson, without a lock; it sees either the old or the new
 * content, because a change replaces the file by rename. A change goes through update, which
 * locks, reads, applies the caller's function and writes the result, so that changes by several
 * processes follow one another. The lookups build on the check made at reading and do not repeat
 * all of it.
 */
#include "automation/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "automation/automation_error.h"
#include "automation/shared_library.h"
#include "automation/text_compare.h"
#include "automation/unique_handle.h"

namespace tevrak::automation {

namespace {

using Json = nlohmann::json;

void closeDescriptor(int descriptor) noexcept { ::close(descriptor); }
using FileDescriptor = UniqueHandle<int, closeDescriptor, -1>;

// The error number is a parameter because a cleanup call between the failure and the throw may
// overwrite errno.
AutomationError writeFailure(const std::filesystem::path& path, const char* call, int error) {
  return AutomationError::systemCall(std::string(call) + " " + path.string(), error, code::kRegistryWriteFailed);
}

AutomationError readFailure(const std::filesystem::path& path, std::string_view reason) {
  return AutomationError::withCode(code::kRegistryReadFailed,
                                   "The registry file " + path.string() + " cannot be read: " + std::string(reason));
}

// The registry's shape, checked once when the file is read, so that every
// lookup and every change below may take a field's type for granted. A field
// that is absent is empty; a field of the wrong type is malformed.
class ShapeCheck {
 public:
  explicit ShapeCheck(const std::filesystem::path& path) : path_(path) {}

  // Fields not named here are let through unchecked, and update writes them back as they were.
  void document(const Json& json) const {
    if (!json.is_object()) throw readFailure(path_, "the file does not hold a JSON object");
    table(json, "classes", Names::Guids, [&](const std::string& field, const Json& entry) {
      object(field, entry);
      for (const char* key : {"name", "progId", "server", "threadingModel"}) optionalString(field, entry, key);
      if (entry.contains("typeLibrary")) guid(field + ".typeLibrary", entry["typeLibrary"]);
    });
    table(json, "progIds", Names::Any, [&](const std::string& field, const Json& classId) { guid(field, classId); });
    table(json, "typeLibraries", Names::Guids, [&](const std::string& field, const Json& entry) {
      object(field, entry);
      for (const char* key : {"name", "version", "file"}) optionalString(field, entry, key);
      // The field name grows with the depth, so a message can point to
      // "typeLibraries.{...}.interfaces.{...}" while the lookup itself uses just "interfaces".
      table(entry, field + ".interfaces", "interfaces", Names::Guids,
            [&](const std::string& name, const Json& value) { string(name, value); });
    });
  }

 private:
  enum class Names { Guids, Any };

  // An object under `key` whose members `member` checks, each with its field
  // name ("classes.{...}").
  template <typename Member>
  void table(const Json& parent, const char* key, Names names, Member member) const {
    table(parent, key, key, names, member);
  }
  template <typename Member>
  void table(const Json& parent, const std::string& field, const char* key, Names names, Member member) const {
    const auto found = parent.find(key);
    // Only a missing key counts as absent: a JSON null is found, is not an object and so is
    // malformed.
    if (found == parent.end()) return;
    object(field, *found);
    for (const auto& [name, value] : found->items()) {
      if (names == Names::Guids && !parseGuid(name)) malformed(field + "." + name, "is not named by a GUID");
      member(field + "." + name, value);
    }
  }

  void object(const std::string& field, const Json& value) const {
    if (!value.is_object()) malformed(field, "is not an object");
  }
  void string(const std::string& field, const Json& value) const {
    if (!value.is_string()) malformed(field, "is not a string");
  }
  void optionalString(const std::string& field, const Json& entry, const char* key) const {
    if (entry.contains(key)) string(field + "." + key, entry[key]);
  }
  void guid(const std::string& field, const Json& value) const {
    string(field, value);
    if (!parseGuid(value.get_ref<const std::string&>())) malformed(field, "is not a GUID");
  }
  [[noreturn]] void malformed(const std::string& field, std::string_view problem) const {
    throw readFailure(path_, "the field \"" + field + "\" " + std::string(problem));
  }

  // A reference, not a copy: the path must outlive the check, as it does in readJson, where the
  // check lasts for one statement.
  const std::filesystem::path& path_;
};

// A file that is not there yet or is empty reads as an empty registry, so the first registration
// needs no preparation.
Json readJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Json::object();
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) return Json::object();
  Json json;
  try {
    // The parser's exception becomes an AutomationError here, so that callers meet one kind of
    // error for bad syntax and bad shape.
    json = Json::parse(text.str());
  } catch (const Json::exception& error) {
    throw readFailure(path, error.what());
  }
  ShapeCheck(path).document(json);
  return json;
}

// The temporary file lies beside the target, for example registry.json.tmp.1234 for process 1234,
// since rename cannot cross file systems. Up to the rename, a failure removes it and leaves the
// old registry untouched.
void writeAtomically(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::path temporary = path;
  temporary += ".tmp." + std::to_string(::getpid());
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file) throw writeFailure(temporary, "open", errno);
  std::size_t written = 0;
  while (written < content.size()) {
    // A write may take only part of the data: if 4096 of 10000 bytes are taken, the next round
    // writes the remaining 5904 from offset 4096.
    ssize_t count = ::write(file.get(), content.data() + written, content.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::unlink(temporary.c_str());
      throw writeFailure(temporary, "write", error);
    }
    written += static_cast<std::size_t>(count);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the registry's
  // name on an incomplete file.
  if (::fsync(file.get()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    throw writeFailure(temporary, "fsync", error);
  }
  file.reset();
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    throw writeFailure(path, "rename", error);
  }
}

// Read, change and write the file under an exclusive lock of a companion
// lock file (the registry file itself is replaced, so it cannot hold one).
void update(const std::filesystem::path& path, const std::function<void(Json&)>& change) {
  // A failure to create the folder is not reported here, since opening the lock file in it then
  // fails and throws.
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::filesystem::path lockPath = path;
  lockPath += ".lock";
  // The lock file stays after use: if it were removed, one process could hold the old file's lock
  // while another locks a new file of the same name. Closing the descriptor releases the lock,
  // also when an exception leaves this function.
  FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lock) throw writeFailure(lockPath, "open", errno);
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) throw writeFailure(lockPath, "flock", errno);
  }
  // The read must come after the lock, or a change made by another process in between would be
  // overwritten. A malformed file throws here and is not replaced.
  Json json = readJson(path);
  change(json);
  writeAtomically(path, json.dump(2) + "\n");
}

Json toJson(const ClassRegistration& registration) {
  Json json = {{"name", registration.name},
               {"progId", registration.progId},
               {"server", registration.server.string()},
               {"threadingModel", registration.threadingModel}};
  // Left out when there is none, which classFromJson reads back as no type library.
  if (registration.typeLibrary) json["typeLibrary"] = formatGuid(*registration.typeLibrary);
  return json;
}

// A relative file name in a registry names a file beside the registry, so
// that a registry and its libraries can move together.
std::filesystem::path besideRegistry(const std::filesystem::path& registry, const std::string& file) {
  const std::filesystem::path named(file);
  // With the registry /opt/app/registry.json, "lib/a.so" becomes /opt/app/lib/a.so. An empty name
  // stays empty instead of turning into the registry's folder.
  if (named.empty() || named.is_absolute()) return named;
  return registry.parent_path() / named;
}

std::optional<ClassRegistration> classFromJson(const std::filesystem::path& registry, const Guid& classId,
                                               const Json& json) {
  if (!json.is_object()) return std::nullopt;
  // value() fills in an empty text for an absent field; it would throw on a field of another type,
  // which ShapeCheck has ruled out.
  ClassRegistration registration{classId,
                                 json.value("name", ""),
                                 json.value("progId", ""),
                                 besideRegistry(registry, json.value("server", "")),
                                 json.value("threadingModel", ""),
                                 std::nullopt};
  if (json.contains("typeLibrary")) registration.typeLibrary = parseGuid(json.value("typeLibrary", ""));
  return registration;
}

}  // namespace

std::filesystem::path RegistryFile::defaultPath() {
  // A variable that is set but empty counts as unset, here and in the steps below. With only
  // HOME=/home/user set, the result is /home/user/.local/share/tevrak/registry.json.
  if (const char* configured = std::getenv("TEVRAK_REGISTRY"); configured && *configured) return configured;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::filesystem::path(data) / "tevrak" / "registry.json";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "tevrak" / "registry.json";
}

std::filesystem::path RegistryFile::installedPath() {
  static const std::filesystem::path path = [] {
    // The address of this very function identifies the library file that holds this code. Two
    // steps up from /opt/app/lib/a.so give /opt/app/registry.json.
    const auto anchor = reinterpret_cast<const void*>(&RegistryFile::installedPath);
    return libraryFileContaining(anchor).parent_path().parent_path() / "registry.json";
  }();
  return path;
}

std::vector<std::filesystem::path> RegistryFile::searchPath() {
  // A configured registry stands alone: neither the user's nor the installed one is searched
  // beside it.
  if (const char* configured = std::getenv("TEVRAK_REGISTRY"); configured && *configured) return {configured};
  return {defaultPath(), installedPath()};
}

RegistryFile::RegistryFile(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<ClassRegistration> RegistryFile::findClass(const Guid& classId) const {
  Json json = readJson(path_);
  auto classes = json.find("classes");
  if (classes == json.end() || !classes->is_object()) return std::nullopt;
  // The key is formatGuid's spelling, the same that registerClass writes.
  auto entry = classes->find(formatGuid(classId));
  if (entry == classes->end()) return std::nullopt;
  return classFromJson(path_, classId, *entry);
}

std::optional<Guid> RegistryFile::findProgId(std::string_view progId) const {
  Json json = readJson(path_);
  auto progIds = json.find("progIds");
  if (progIds == json.end() || !progIds->is_object()) return std::nullopt;
  // ProgIDs match in either case, so a direct key lookup will not do: "app.thing" must find
  // "App.Thing". Of names that differ only in case, the first in the object's key order wins.
  for (const auto& [name, classId] : progIds->items()) {
    if (equalsIgnoringAsciiCase(name, progId) && classId.is_string()) return parseGuid(classId.get<std::string>());
  }
  return std::nullopt;
}

std::optional<TypeLibraryRegistration> RegistryFile::findTypeLibrary(const Guid& libraryId) const {
  Json json = readJson(path_);
  auto libraries = json.find("typeLibraries");
  if (libraries == json.end() || !libraries->is_object()) return std::nullopt;
  auto entry = libraries->find(formatGuid(libraryId));
  if (entry == libraries->end() || !entry->is_object()) return std::nullopt;
  TypeLibraryRegistration registration{libraryId,
                                       entry->value("name", ""),
                                       entry->value("version", ""),
                                       besideRegistry(path_, entry->value("file", "")),
                                       {}};
  if (auto interfaces = entry->find("interfaces"); interfaces != entry->end() && interfaces->is_object()) {
    for (const auto& [id, name] : interfaces->items()) {
      // The parse result is used without a test because ShapeCheck has refused any interface key
      // that is not a GUID; loosening that check would make this dereference undefined.
      registration.interfaces.emplace_back(*parseGuid(id), name.get<std::string>());
    }
  }
  return registration;
}

std::vector<ClassRegistration> RegistryFile::classes() const {
  std::vector<ClassRegistration> result;
  Json json = readJson(path_);
  auto classes = json.find("classes");
  if (classes == json.end() || !classes->is_object()) return result;
  for (const auto& [id, entry] : classes->items()) {
    if (auto guid = parseGuid(id)) {
      if (auto registration = classFromJson(path_, *guid, entry)) result.push_back(*registration);
    }
  }
  return result;
}

void RegistryFile::registerClass(const ClassRegistration& registration) {
  // Both entries change in one update, so no reader finds the class without its ProgID. An
  // existing entry of the class is replaced as a whole, and a ProgID that named another class now
  // names this one.
  update(path_, [&](Json& json) {
    json["classes"][formatGuid(registration.classId)] = toJson(registration);
    if (!registration.progId.empty()) json["progIds"][registration.progId] = formatGuid(registration.classId);
  });
}

void RegistryFile::unregisterClass(const Guid& classId) {
  update(path_, [&](Json& json) {
    std::string id = formatGuid(classId);
    // Without the test, operator[] would insert a null for the absent key, and erasing from a null
    // throws.
    if (json.contains("classes")) json["classes"].erase(id);
    if (json.contains("progIds")) {
      Json& progIds = json["progIds"];
      for (auto it = progIds.begin(); it != progIds.end();) {
        // Every ProgID of the class goes, not just the one in its entry. erase returns the next
        // iterator, so the loop must not advance again after it.
        it = it->is_string() && it->get<std::string>() == id ? progIds.erase(it) : std::next(it);
      }
    }
  });
}

void RegistryFile::registerTypeLibrary(const TypeLibraryRegistration& registration) {
  update(path_, [&](Json& json) {
    // Starts as an object, since a library without interfaces would otherwise be stored with a
    // null, which ShapeCheck refuses at the next read.
    Json interfaces = Json::object();
    for (const auto& [id, name] : registration.interfaces) interfaces[formatGuid(id)] = name;
    json["typeLibraries"][formatGuid(registration.libraryId)] = {{"name", registration.name},
                                                                 {"version", registration.version},
                                                                 {"file", registration.file.string()},
                                                                 {"interfaces", interfaces}};
  });
}

void RegistryFile::unregisterTypeLibrary(const Guid& libraryId) {
  update(path_, [&](Json& json) {
    // The interfaces go with the entry that holds them; classes that name this library in their
    // typeLibrary field stay as they are.
    if (json.contains("typeLibraries")) json["typeLibraries"].erase(formatGuid(libraryId));
  });
}

}  // namespace tevrak::automation
