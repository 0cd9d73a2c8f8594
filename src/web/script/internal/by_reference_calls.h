// By-reference arguments for script calls. The engine passes values only,
// so a member written back by an object (getHTML's encode) could not reach
// the page's variable. Before a page is compiled, every member call
// "x.name(a, b)" whose arguments include a bare variable becomes
//   x[kByReferenceFunction("name", function(v){a=v}, null)](a, b)
// The function returns "name" itself, so an ordinary object's member is
// found and called exactly as before; a dispatch proxy takes the setters
// with the name (dispatch_proxy.h) and calls them with the values its
// object wrote back. Lines and columns outside the call stay where they were.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::web::script {

inline constexpr std::string_view kByReferenceFunction = "__tevrakByRef";

std::string passVariablesByReference(std::string_view script);

}  // namespace tevrak::web::script
