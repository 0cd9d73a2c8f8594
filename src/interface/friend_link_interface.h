// _friendLink: the dual automation interface of the friendLink class. The
// eleven operations follow those of IDispatch in this slot order, and the
// same operations are reachable by name with dispatch id 0x60030000 + slot.
// Every parameter is a Variant passed by reference (the callee may read
// through it and, for getHTML and getHTML2, write the charset back into
// encode); the working methods deliver their value through the final result
// parameter. A failure returns its status and leaves the description in the
// thread's error information, so automation::check() on the caller's side
// raises the same code and description.
#pragma once

#include "automation/dispatch.h"
#include "interface/friend_link_identity.h"

namespace tevrak::component {

using automation::HResult;
using automation::IDispatch;
using automation::Variant;

class _friendLink : public IDispatch {
 public:
  static constexpr automation::Guid kIid = kFriendLinkInterfaceId;
  using Base = IDispatch;

  // Slot 0: binds the object to a page; PassedScriptingContext points at
  // the page's scripting context and is not written.
  virtual HResult OnStartPage(IDispatch** PassedScriptingContext) noexcept = 0;
  // Slot 1: releases the five page objects; cannot fail.
  virtual HResult OnEndPage() noexcept = 0;
  virtual HResult getLinks(Variant* dm, Variant* result) noexcept = 0;
  virtual HResult wl(Variant* dm, Variant* u, Variant* result) noexcept = 0;
  virtual HResult baidu(Variant* dm, Variant* none, Variant* result) noexcept = 0;
  virtual HResult kz(Variant* dm, Variant* none, Variant* result) noexcept = 0;
  virtual HResult pr(Variant* dm, Variant* none, Variant* result) noexcept = 0;
  virtual HResult guge(Variant* dm, Variant* none, Variant* result) noexcept = 0;
  virtual HResult getHTML(Variant* url, Variant* encode, Variant* result) noexcept = 0;
  virtual HResult getHTML2(Variant* url, Variant* encode, Variant* result) noexcept = 0;
  virtual HResult bianma(Variant* body, Variant* Cset, Variant* result) noexcept = 0;

 protected:
  ~_friendLink() = default;
};

}  // namespace tevrak::component
