/*
 * Builds the script's global objects on the engine's value stack and leaves the stack as it was.
 * defineIntrinsic has to run before defineAccessor for the same object, because the accessor is
 * added to a global fetched by name.
 */
#include "intrinsic_objects.h"

namespace tevrak::web::script {

void defineIntrinsic(duk_context* context, const char* name, duk_c_function callable,
                     std::initializer_list<NativeMember> members) {
  if (callable) {
    duk_push_c_function(context, callable, DUK_VARARGS);
  } else {
    duk_push_object(context);
  }
  for (const NativeMember& member : members) {
    duk_push_c_function(context, member.function, member.arguments);
    duk_put_prop_string(context, -2, member.name);
  }
  duk_put_global_string(context, name);
}

void defineAccessor(duk_context* context, const char* object, const char* name, duk_c_function getter,
                    duk_c_function setter) {
  duk_get_global_string(context, object);
  duk_push_string(context, name);
  duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE;
  duk_push_c_function(context, getter, 0);
  if (setter) {
    duk_push_c_function(context, setter, 1);
    flags |= DUK_DEFPROP_HAVE_SETTER;
  }
  // The object lies below the key and the functions: at -3 with a getter alone, at -4 with a
  // setter too.
  duk_def_prop(context, -2 - (setter ? 2 : 1), flags);
  duk_pop(context);
}

}  // namespace tevrak::web::script
