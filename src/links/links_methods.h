// The bodies of getLinks and wl: plain functions over the component's own
// interface (self), through which they fetch with getHTML as any outside
// caller would. Each throws an AutomationError for a failure that reaches
// the page.
#pragma once

#include "automation/variant.h"
#include "interface/friend_link_interface.h"

namespace tevrak::links {

// The outbound links of the home page of dm: a three-element array
// (entries, count, group counter).
automation::Variant getLinks(component::_friendLink& self, automation::Variant& dm);

// The yes or the no image tag: whether the page at u holds a match of the
// pattern dm.
automation::Variant wl(component::_friendLink& self, automation::Variant& dm, automation::Variant& u);

}  // namespace tevrak::links
