// The intrinsic objects of a script page, each defined as a global of the
// page's fresh global environment; they act on currentPageRun().
//   Server       CreateObject(progId), HTMLEncode(text), URLEncode(text)
//   Response     Write(value), ContentType, Charset, Status, Redirect(url),
//                End(), AddHeader(name, value), Clear()
//   Request      Request(name), QueryString(name), Form(name),
//                ServerVariables(name)
//   Application  Application(name), Value(name[, value]), Lock(), Unlock()
//   Session      Session(name), Value(name[, value]), SessionID, Abandon()
#pragma once

#include <duktape.h>

#include <initializer_list>

namespace tevrak::web::script {

void installServerObject(duk_context* context);
void installResponseObject(duk_context* context);
void installRequestObject(duk_context* context);
void installApplicationObject(duk_context* context);
void installSessionObject(duk_context* context);

// Helpers shared by the five.
struct NativeMember {
  const char* name;
  duk_c_function function;
  duk_idx_t arguments;  // DUK_VARARGS for any number
};
// Defines global `name` as a function (callable; may be null for a plain
// object) carrying the members, and leaves nothing on the stack.
void defineIntrinsic(duk_context* context, const char* name, duk_c_function callable,
                     std::initializer_list<NativeMember> members);
// Defines an accessor property on the global intrinsic `object`.
void defineAccessor(duk_context* context, const char* object, const char* name, duk_c_function getter,
                    duk_c_function setter);

}  // namespace tevrak::web::script
