// The entry points of libTevrakPlatform.so, the in-process server of the
// platform objects: the RegExp object, the request object and the text
// stream, each registered under its class id and programmatic id.
#include <filesystem>

#include "automation/class_factory_impl.h"
#include "automation/error_info.h"
#include "automation/export.h"
#include "automation/registry_file.h"
#include "automation/shared_library.h"
#include "platform/platform_identity.h"
#include "platform/request_object.h"
#include "platform/text_stream.h"
#include "regex/regexp_identity.h"
#include "regex/regexp_object.h"

namespace tevrak::platform {
namespace {

// One count for the whole library: the factories are made with it and DllCanUnloadNow reads it.
// DllRegisterServer uses the address of this function to find the library's file.
automation::ModuleCount& thisModule() {
  static automation::ModuleCount count;
  return count;
}

// One row for each class served. Lookup, registration and removal all walk the same table, so a
// row added to kClasses reaches all three.
struct PlatformClass {
  automation::Guid classId;
  const char* name;
  const char* progId;
  automation::HResult (*makeFactory)(const automation::Guid& iid, void** object);
};

// Each instantiation has the same signature, so the table can hold it as a plain function pointer.
// An interface the factory does not offer is answered by its queryInterface.
template <typename T>
automation::HResult makeFactory(const automation::Guid& iid, void** object) {
  auto factory = automation::makeObject<automation::ClassFactory<T>>(thisModule());
  return factory->queryInterface(iid, object);
}

const PlatformClass kClasses[] = {
    {regex::kRegExpClassId, "RegExp", regex::kRegExpProgId, makeFactory<regex::RegExpObject>},
    {kRequestClassId, "ServerXMLHTTP", kRequestProgId, makeFactory<RequestObject>},
    {kStreamClassId, "Stream", kStreamProgId, makeFactory<TextStream>},
};

}  // namespace
}  // namespace tevrak::platform

using tevrak::automation::Guid;
using tevrak::automation::HResult;
namespace code = tevrak::automation::code;
namespace platform = tevrak::platform;

extern "C" {

TEVRAK_EXPORT HResult DllGetClassObject(const Guid* classId, const Guid* iid, void** object) {
  // Checked before the other arguments because `*object` is cleared next: on the later failures
  // here the caller finds null rather than an old pointer.
  if (!object) return code::kPointer;
  *object = nullptr;
  if (!classId || !iid) return code::kPointer;
  return tevrak::automation::statusOf([&] {
    for (const auto& entry : platform::kClasses) {
      if (entry.classId == *classId) return entry.makeFactory(*iid, object);
    }
    return code::kClassNotAvailable;
  });
}

// kFalse tells the host to keep the library loaded while the count is not zero.
TEVRAK_EXPORT HResult DllCanUnloadNow() { return platform::thisModule().current() == 0 ? code::kOk : code::kFalse; }

TEVRAK_EXPORT HResult DllRegisterServer() {
  return tevrak::automation::statusOf([&] {
    // The path comes from an address inside the library, so it names the file wherever that is
    // installed. All the classes share it.
    std::filesystem::path file =
        tevrak::automation::libraryFileContaining(reinterpret_cast<const void*>(&platform::thisModule));
    tevrak::automation::RegistryFile registry;
    for (const auto& entry : platform::kClasses)
      registry.registerClass({entry.classId, entry.name, entry.progId, file, "Both", std::nullopt});
    return code::kOk;
  });
}

TEVRAK_EXPORT HResult DllUnregisterServer() {
  return tevrak::automation::statusOf([&] {
    tevrak::automation::RegistryFile registry;
    // The class id alone is enough to remove an entry, so no file path is looked up.
    for (const auto& entry : platform::kClasses) registry.unregisterClass(entry.classId);
    return code::kOk;
  });
}

}  // extern "C"
