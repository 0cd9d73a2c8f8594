// ClassFactory<T>: the class factory of a creatable class T, for a library's
// DllGetClassObject. Each object it makes, and each lock, counts on the
// library's ModuleCount.
#pragma once

#include "automation/class_factory.h"
#include "automation/error_info.h"
#include "automation/implements.h"
#include "automation/module_count.h"

namespace tevrak::automation {

template <typename T>
class ClassFactory final : public Implements<ClassFactory<T>, IClassFactory> {
 public:
  explicit ClassFactory(ModuleCount& module) : Implements<ClassFactory<T>, IClassFactory>(module), module_(&module) {}

  HResult createInstance(IUnknown* outer, const Guid& iid, void** object) noexcept override {
    if (!object) return code::kPointer;
    *object = nullptr;
    if (outer) return code::kNoAggregation;
    return statusOf([&] {
      Ref<T> instance = makeObject<T>(*module_);
      return instance->queryInterface(iid, object);
    });
  }

  HResult lockServer(bool lock) noexcept override {
    if (lock) {
      module_->increment();
    } else {
      module_->decrement();
    }
    return code::kOk;
  }

 private:
  ModuleCount* module_;
};

}  // namespace tevrak::automation
