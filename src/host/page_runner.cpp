/*
 * Takes a component object through one page: the constructor creates the page and the object and,
 * if asked, passes the scripting context to OnStartPage; call then runs methods by name, and the
 * destructor ends the page with OnEndPage.
 */
#include "host/page_runner.h"

#include <array>

#include "automation/activation.h"
#include "automation/dispatch_client.h"

namespace tevrak::host {

using automation::AutomationError;
using automation::InvokeKind;
using automation::Variant;

PageRunner::PageRunner(const host::WebApplication& application, std::string_view progId, Binding binding)
    : page_(application.newPage()), object_(automation::createObject(progId)) {
  if (binding == Binding::Bound) {
    std::array<Variant, 1> context{Variant(page_.scriptingContext())};
    automation::invokeByName(object_.get(), "OnStartPage", InvokeKind::Method, context);
    bound_ = true;
  }
}

PageRunner::~PageRunner() {
  if (!bound_) return;
  std::array<Variant, 0> none;
  automation::DispId id = 0;
  // An object without OnEndPage is left alone, and the status of the call is dropped, as a
  // destructor has nobody to report it to.
  if (automation::succeeded(object_->getIdOfName("OnEndPage", &id)))
    object_->invoke(id, InvokeKind::Method, none, nullptr);
}

CallOutcome PageRunner::call(std::string_view method, std::vector<Variant> arguments) {
  CallOutcome outcome;
  // The page's variables are the values; the call gets references to them.
  std::vector<Variant> references;
  references.reserve(arguments.size());
  for (Variant& argument : arguments) references.push_back(Variant::reference(argument));
  try {
    outcome.value =
        automation::invokeByName(object_.get(), method, InvokeKind::Method | InvokeKind::PropertyGet, references);
  } catch (const AutomationError& error) {
    outcome.error = error;
  }
  // The references refer to elements of arguments, so they go before that vector is handed to the
  // outcome.
  references.clear();
  outcome.arguments = std::move(arguments);
  return outcome;
}

}  // namespace tevrak::host
