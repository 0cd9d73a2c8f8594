// The bodies of the four search-engine metric methods: plain functions over
// the component's own interface (self), through which they fetch with
// getHTML2 (and kz calls itself for its retry). Each throws an
// AutomationError for a failure that reaches the page.
#pragma once

#include "automation/variant.h"
#include "host/host_interfaces.h"
#include "interface/friend_link_interface.h"

namespace tevrak::metrics {

automation::Variant baidu(component::_friendLink& self, automation::Variant& dm, automation::Variant& none);
// heldApplication is the page's application store (never null here: the
// component fails with the object-not-set error before calling).
automation::Variant kz(component::_friendLink& self, host::IApplicationObject& heldApplication, automation::Variant& dm,
                       automation::Variant& none);
automation::Variant guge(component::_friendLink& self, automation::Variant& dm, automation::Variant& none);
automation::Variant pr(component::_friendLink& self, automation::Variant& dm, automation::Variant& none);

}  // namespace tevrak::metrics
