// ApplicationStore: the in-process host's application object. Values live
// in its ApplicationValues (a map guarded by a mutex unless another place
// is given), so each get and put is atomic even when pages on many threads
// use the store at once; lock()/unlock() is the page-level lock that a
// script may take around several steps, held in this process only.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "automation/dispatch_table.h"
#include "automation/implements.h"
#include "automation/mutex.h"
#include "host/application_values.h"
#include "host/host_interfaces.h"

namespace tevrak::host {

class ApplicationStore final : public automation::Implements<ApplicationStore, IApplicationObject> {
 public:
  HResult getValue(std::string_view name, Variant* value) noexcept override;
  HResult putValue(std::string_view name, const Variant& value) noexcept override;
  HResult lock() noexcept override;
  HResult unlock() noexcept override;

  // By name: Value(name) get and put, Lock, Unlock.
  HResult getIdOfName(std::string_view name, automation::DispId* id) noexcept override;
  HResult invoke(automation::DispId id, automation::InvokeKind kind, std::span<Variant> arguments,
                 Variant* result) noexcept override;

  // Every variable, in the order of their names, for reports.
  std::vector<std::pair<std::string, Variant>> contents() const;

  // Keeps the values there from now on (those kept so far stay behind):
  // call it before any page uses the store.
  void useValues(std::shared_ptr<ApplicationValues> values);

 private:
  std::shared_ptr<ApplicationValues> values() const;

  mutable automation::Mutex mutex_;
  std::shared_ptr<ApplicationValues> values_ GUARDED_BY(mutex_) = std::make_shared<LocalApplicationValues>();
  // Guards no member: a script takes it with Lock and gives it back with
  // Unlock, two calls, so no scope holds it and the analysis has nothing to
  // check; each value is guarded by the ApplicationValues themselves.
  std::recursive_mutex pageLock_;
};

}  // namespace tevrak::host
