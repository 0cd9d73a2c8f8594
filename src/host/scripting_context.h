// ScriptingContext: what the host hands a component when it binds it to a
// page. Its properties are read by name; each holds an intrinsic object (or,
// in tests, anything else, so that a broken context can be built).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "automation/implements.h"
#include "host/host_interfaces.h"

namespace tevrak::host {

class ScriptingContext final : public automation::Implements<ScriptingContext, IDispatch> {
 public:
  // Property names and their values, in order; names match without regard
  // to ASCII case. A name that is absent is an unknown name.
  explicit ScriptingContext(std::vector<std::pair<std::string, Variant>> properties);

  HResult getIdOfName(std::string_view name, automation::DispId* id) noexcept override;
  HResult invoke(automation::DispId id, automation::InvokeKind kind, std::span<Variant> arguments,
                 Variant* result) noexcept override;

 private:
  std::vector<std::pair<std::string, Variant>> properties_;
};

}  // namespace tevrak::host
