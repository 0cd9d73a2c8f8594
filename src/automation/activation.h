// Activation: creating an object by class id or programmatic id, as the
// platform does. The registry file names the in-process server library; the
// library is loaded once per process (dlopen), its DllGetClassObject hands
// out the class factory, and the factory creates the object.
#pragma once

#include <string_view>

#include "automation/dispatch.h"
#include "automation/export.h"
#include "automation/guid.h"
#include "automation/ref.h"

namespace tevrak::automation {

// Fails with code::kClassNotRegistered for a class the registry does not
// know, code::kModuleNotFound when its library cannot be loaded,
// code::kProcedureNotFound when the library lacks the entry point, or the
// factory's own error.
TEVRAK_EXPORT Ref<IUnknown> createInstance(const Guid& classId, const Guid& iid = IUnknown::kIid);

// A class id from its programmatic id (ASCII case ignored) or from its
// "{...}" text. Fails with code::kInvalidClassString for an unknown name.
TEVRAK_EXPORT Guid classIdFromName(std::string_view progIdOrClassId);

// Both steps, asking for the dispatch interface.
TEVRAK_EXPORT Ref<IDispatch> createObject(std::string_view progIdOrClassId);

// Unloads every loaded library whose DllCanUnloadNow answers yes.
TEVRAK_EXPORT void freeUnusedLibraries();

// Whether a failure means that the object could not be created at all (not
// registered, its library missing or broken, the registry unreadable): a
// set-up problem, not an error of a call.
TEVRAK_EXPORT bool isActivationFailure(HResult failure) noexcept;

}  // namespace tevrak::automation
