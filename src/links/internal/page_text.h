// The page text that both link methods work on: element 0 of the charset
// pair that the component's own getHTML returns, fetched with the hint
// "gb2312" in a value of the caller's own, so the charset written back never
// reaches a page variable.
#pragma once

#include "automation/error_info.h"
#include "automation/variant.h"
#include "interface/friend_link_interface.h"

namespace tevrak::links {

inline automation::Variant fetchPageText(component::_friendLink& self, automation::Variant& url) {
  automation::Variant encode("gb2312");
  automation::Variant pair;
  automation::check(self.getHTML(&url, &encode, &pair));
  return pair.asArray().at(0);
}

}  // namespace tevrak::links
