// The bodies of the page fetcher (getHTML, getHTML2) and the charset
// decoder (bianma): plain functions over the component's own interface and
// the page's server object, which creates the request, stream and regular
// expression objects. The fetcher folds its exchange's failures into its
// result; what escapes as an AutomationError reaches the page.
#pragma once

#include "automation/variant.h"
#include "host/host_interfaces.h"
#include "interface/friend_link_interface.h"

namespace tevrak::fetch {

// heldServer may be null (an unbound object): the fetcher then answers with
// its failure result.
automation::Variant getHTML(component::_friendLink& self, host::IServer* heldServer, automation::Variant& url,
                            automation::Variant& encode);
automation::Variant getHTML2(component::_friendLink& self, host::IServer* heldServer, automation::Variant& url,
                             automation::Variant& encode);
// heldServer null fails with the object-not-set error.
automation::Variant bianma(host::IServer* heldServer, automation::Variant& body, automation::Variant& Cset);

}  // namespace tevrak::fetch
