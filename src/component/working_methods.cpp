// The nine working methods: each hands its arguments to the body that lives
// in fetch/, links/ or metrics/, and delivers the body's value only when the
// body completes, so a failed method leaves its result Empty.
#include "automation/error_info.h"
#include "component/friend_link.h"

namespace tevrak::component {

using automation::AutomationError;

namespace {

template <typename Body>
HResult deliver(Variant* result, std::initializer_list<const Variant*> arguments, Body&& body) noexcept {
  if (!result) return automation::code::kPointer;
  for (const Variant* argument : arguments) {
    if (!argument) return automation::code::kPointer;
  }
  try {
    Variant value = body();
    *result = std::move(value);
    return automation::code::kOk;
  } catch (...) {
    return automation::statusFromCurrentException();
  }
}

[[noreturn]] Variant notYet(const char* method) { throw AutomationError::notImplemented(method); }

}  // namespace

HResult friendLink::getLinks(Variant* dm, Variant* result) noexcept {
  return deliver(result, {dm}, [&] { return notYet("getLinks"); });
}

HResult friendLink::wl(Variant* dm, Variant* u, Variant* result) noexcept {
  return deliver(result, {dm, u}, [&] { return notYet("wl"); });
}

HResult friendLink::baidu(Variant* dm, Variant* none, Variant* result) noexcept {
  return deliver(result, {dm, none}, [&] { return notYet("baidu"); });
}

HResult friendLink::kz(Variant* dm, Variant* none, Variant* result) noexcept {
  return deliver(result, {dm, none}, [&]() -> Variant {
    if (!heldApplication) throw AutomationError::objectNotSet();
    return notYet("kz");
  });
}

HResult friendLink::pr(Variant* dm, Variant* none, Variant* result) noexcept {
  return deliver(result, {dm, none}, [&] { return notYet("pr"); });
}

HResult friendLink::guge(Variant* dm, Variant* none, Variant* result) noexcept {
  return deliver(result, {dm, none}, [&] { return notYet("guge"); });
}

HResult friendLink::getHTML(Variant* url, Variant* encode, Variant* result) noexcept {
  return deliver(result, {url, encode}, [&] { return notYet("getHTML"); });
}

HResult friendLink::getHTML2(Variant* url, Variant* encode, Variant* result) noexcept {
  return deliver(result, {url, encode}, [&] { return notYet("getHTML2"); });
}

HResult friendLink::bianma(Variant* body, Variant* Cset, Variant* result) noexcept {
  return deliver(result, {body, Cset}, [&]() -> Variant {
    if (!heldServer) throw AutomationError::objectNotSet();
    return notYet("bianma");
  });
}

}  // namespace tevrak::component
