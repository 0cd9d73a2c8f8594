// The four entry points of the component library, and its version record.
#include "automation/class_factory_impl.h"
#include "automation/error_info.h"
#include "automation/export.h"
#include "automation/registry_file.h"
#include "automation/shared_library.h"
#include "component/friend_link.h"
#include "interface/version_info.h"

namespace tevrak::component {
namespace {

// One count for the whole library, created on first use. Factories and the objects they make must
// share it, or DllCanUnloadNow would answer from an incomplete total.
automation::ModuleCount& thisModule() {
  static automation::ModuleCount count;
  return count;
}

std::string typeLibraryVersion() {
  return std::to_string(kTypeLibraryMajorVersion) + "." + std::to_string(kTypeLibraryMinorVersion);
}

constexpr VersionString kVersionStrings[] = {
    {"FileVersion", "1.00"},       {"ProductVersion", "1.00"},
    {"InternalName", "TevrakExt"}, {"OriginalFilename", "TevrakExt.dll"},
    {"OLESelfRegister", ""},
};

}  // namespace
}  // namespace tevrak::component

using tevrak::automation::Guid;
using tevrak::automation::HResult;
namespace code = tevrak::automation::code;
namespace component = tevrak::component;

extern "C" {

TEVRAK_EXPORT extern const component::VersionInfo TevrakVersionInfo;
const component::VersionInfo TevrakVersionInfo = {{1, 0, 0, 0},
                                                  {1, 0, 0, 0},
                                                  0x00000004,
                                                  0x00000002,
                                                  "080404B0",
                                                  component::kVersionStrings,
                                                  std::size(component::kVersionStrings)};

TEVRAK_EXPORT HResult DllGetClassObject(const Guid* classId, const Guid* iid, void** object) {
  if (!object) return code::kPointer;
  *object = nullptr;
  if (!classId || !iid) return code::kPointer;
  if (*classId != component::kFriendLinkClassId) return code::kClassNotAvailable;
  return tevrak::automation::statusOf([&] {
    auto factory = tevrak::automation::makeObject<tevrak::automation::ClassFactory<component::friendLink>>(
        component::thisModule());
    return factory->queryInterface(*iid, object);
  });
}

TEVRAK_EXPORT HResult DllCanUnloadNow() { return component::thisModule().current() == 0 ? code::kOk : code::kFalse; }

TEVRAK_EXPORT HResult DllRegisterServer() {
  return tevrak::automation::statusOf([&] {
    std::filesystem::path file =
        tevrak::automation::libraryFileContaining(reinterpret_cast<const void*>(&component::thisModule));
    tevrak::automation::RegistryFile registry;
    registry.registerTypeLibrary({component::kLibraryId,
                                  component::kLibraryName,
                                  component::typeLibraryVersion(),
                                  file,
                                  {{component::kFriendLinkInterfaceId, component::kInterfaceName}}});
    registry.registerClass({component::kFriendLinkClassId, component::kClassName, component::kProgId, file,
                            component::kThreadingModel, component::kLibraryId});
    return code::kOk;
  });
}

TEVRAK_EXPORT HResult DllUnregisterServer() {
  return tevrak::automation::statusOf([&] {
    tevrak::automation::RegistryFile registry;
    // Removal runs in the reverse order of registration, the class before the type library its
    // entry refers to.
    registry.unregisterClass(component::kFriendLinkClassId);
    registry.unregisterTypeLibrary(component::kLibraryId);
    return code::kOk;
  });
}

}  // extern "C"
