// PageRunner: runs one page the way the page host does: a component object
// created by its programmatic id through the registry, bound with
// OnStartPage, called by name through its dispatch interface with every
// argument by reference, and unbound with OnEndPage.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "automation/ref.h"
#include "automation/variant.h"
#include "host/web_application.h"

namespace tevrak::host {

enum class Binding { Bound, Unbound };

struct CallOutcome {
  std::optional<automation::Variant> value;          // set on success
  std::optional<automation::AutomationError> error;  // set on failure
  std::vector<automation::Variant> arguments;        // the argument values after the call
};

class PageRunner {
 public:
  // Creates the object (activation errors propagate) and binds it unless
  // binding is Unbound; a failing OnStartPage propagates too.
  PageRunner(const host::WebApplication& application, std::string_view progId, Binding binding);
  // Calls OnEndPage when the page was bound.
  ~PageRunner();
  PageRunner(const PageRunner&) = delete;
  PageRunner& operator=(const PageRunner&) = delete;

  // Invokes method by name with the arguments by reference. Never throws an
  // AutomationError: the outcome carries it.
  CallOutcome call(std::string_view method, std::vector<automation::Variant> arguments);

  const automation::Ref<automation::IDispatch>& object() const noexcept { return object_; }
  host::Page& page() noexcept { return page_; }

 private:
  host::Page page_;
  automation::Ref<automation::IDispatch> object_;
  bool bound_ = false;
};

}  // namespace tevrak::host
