// ApplicationValues: where an application store keeps its values. The
// store hands every get and put to it whole, so each is atomic wherever
// the values live: in this process (LocalApplicationValues, the default)
// or on a server that several processes share. Names are compared without
// regard to ASCII case; values are plain (no objects, no references).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/mutex.h"
#include "automation/variant.h"

namespace tevrak::host {

class ApplicationValues {
 public:
  virtual ~ApplicationValues() = default;
  // Empty when the name has no value. Errors travel as AutomationError.
  virtual automation::Variant get(std::string_view name) = 0;
  virtual void put(std::string_view name, const automation::Variant& value) = 0;
  // Every value with its name as last written, in the order of the names.
  virtual std::vector<std::pair<std::string, automation::Variant>> contents() const = 0;
};

class LocalApplicationValues final : public ApplicationValues {
 public:
  automation::Variant get(std::string_view name) override;
  void put(std::string_view name, const automation::Variant& value) override;
  std::vector<std::pair<std::string, automation::Variant>> contents() const override;

 private:
  mutable automation::Mutex mutex_;
  std::map<std::string, std::pair<std::string, automation::Variant>> values_
      GUARDED_BY(mutex_);  // lower-cased name -> (name, value)
};

}  // namespace tevrak::host
