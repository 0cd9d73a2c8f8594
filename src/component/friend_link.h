// friendLink: the component's one creatable class. It holds the five
// intrinsic objects of the page it is bound to and nothing else; every
// working method computes its answer from its arguments, the network and,
// for kz, the application store. Objects are apartment-threaded: each is
// used only on the thread that created it.
#pragma once

#include "automation/dispatch_object.h"
#include "automation/module_count.h"
#include "host/host_interfaces.h"
#include "interface/friend_link_interface.h"

namespace tevrak::component {

class friendLink final : public automation::DispatchObject<friendLink, _friendLink> {
 public:
  explicit friendLink(automation::ModuleCount& module) : DispatchObject(module) {}

  HResult OnStartPage(IDispatch** PassedScriptingContext) noexcept override;
  HResult OnEndPage() noexcept override;
  HResult getLinks(Variant* dm, Variant* result) noexcept override;
  HResult wl(Variant* dm, Variant* u, Variant* result) noexcept override;
  HResult baidu(Variant* dm, Variant* none, Variant* result) noexcept override;
  HResult kz(Variant* dm, Variant* none, Variant* result) noexcept override;
  HResult pr(Variant* dm, Variant* none, Variant* result) noexcept override;
  HResult guge(Variant* dm, Variant* none, Variant* result) noexcept override;
  HResult getHTML(Variant* url, Variant* encode, Variant* result) noexcept override;
  HResult getHTML2(Variant* url, Variant* encode, Variant* result) noexcept override;
  HResult bianma(Variant* body, Variant* Cset, Variant* result) noexcept override;

  // The eleven operations by name, dispatch id 0x60030000 + slot.
  static const automation::DispatchTable<friendLink>& dispatchTable();

 private:
  void bindIntrinsics(IDispatch& context);
  automation::Ref<host::IApplicationObject> heldApplication;
  automation::Ref<host::IRequest> heldRequest;
  automation::Ref<host::IResponse> heldResponse;
  automation::Ref<host::IServer> heldServer;
  automation::Ref<host::ISessionObject> heldSession;
};

}  // namespace tevrak::component
