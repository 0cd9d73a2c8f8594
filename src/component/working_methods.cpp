// The nine working methods: each hands its arguments to the body that lives
// in fetch/, links/ or metrics/, and delivers the body's value only when the
// body completes, so a failed method leaves its result Empty.
#include "automation/error_info.h"
#include "component/friend_link.h"
#include "fetch/fetch_methods.h"
#include "links/links_methods.h"
#include "metrics/metrics_methods.h"

namespace tevrak::component {

using automation::AutomationError;

namespace {

// Shared frame of the nine methods. Null pointers are answered with kPointer before the body runs,
// so the lambdas may dereference their arguments freely. Anything the body throws becomes a status
// inside statusOf, which keeps exceptions from reaching the noexcept boundary.
template <typename Body>
HResult deliver(Variant* result, std::initializer_list<const Variant*> arguments, Body&& body) noexcept {
  if (!result) return automation::code::kPointer;
  for (const Variant* argument : arguments) {
    if (!argument) return automation::code::kPointer;
  }
  return automation::statusOf([&] {
    // The value is complete before the result is touched, so a throwing body leaves it as it was,
    // and a caller may pass the same Variant as argument and result.
    Variant value = body();
    *result = std::move(value);
  });
}

}  // namespace

HResult friendLink::getLinks(Variant* dm, Variant* result) noexcept {
  return deliver(result, {dm}, [&] { return links::getLinks(*this, *dm); });
}

HResult friendLink::wl(Variant* dm, Variant* u, Variant* result) noexcept {
  return deliver(result, {dm, u}, [&] { return links::wl(*this, *dm, *u); });
}

HResult friendLink::baidu(Variant* dm, Variant* none, Variant* result) noexcept {
  // The second argument must be a valid pointer too, or the call ends with kPointer.
  return deliver(result, {dm, none}, [&] { return metrics::baidu(*this, *dm, *none); });
}

HResult friendLink::kz(Variant* dm, Variant* none, Variant* result) noexcept {
  return deliver(result, {dm, none}, [&] {
    // kz needs the application object, so it fails until OnStartPage has bound one. Throwing
    // inside the body lets deliver turn this into a status.
    if (!heldApplication) throw AutomationError::objectNotSet();
    return metrics::kz(*this, *heldApplication, *dm, *none);
  });
}

HResult friendLink::pr(Variant* dm, Variant* none, Variant* result) noexcept {
  return deliver(result, {dm, none}, [&] { return metrics::pr(*this, *dm, *none); });
}

HResult friendLink::guge(Variant* dm, Variant* none, Variant* result) noexcept {
  return deliver(result, {dm, none}, [&] { return metrics::guge(*this, *dm, *none); });
}

HResult friendLink::getHTML(Variant* url, Variant* encode, Variant* result) noexcept {
  // The server pointer is borrowed for the call and is null while no page is bound, so the body
  // has to handle that case.
  return deliver(result, {url, encode}, [&] { return fetch::getHTML(*this, heldServer.get(), *url, *encode); });
}

HResult friendLink::getHTML2(Variant* url, Variant* encode, Variant* result) noexcept {
  return deliver(result, {url, encode}, [&] { return fetch::getHTML2(*this, heldServer.get(), *url, *encode); });
}

HResult friendLink::bianma(Variant* body, Variant* Cset, Variant* result) noexcept {
  // Unlike the others, this body receives only the server and its arguments, not the friendLink
  // object.
  return deliver(result, {body, Cset}, [&] { return fetch::bianma(heldServer.get(), *body, *Cset); });
}

}  // namespace tevrak::component
