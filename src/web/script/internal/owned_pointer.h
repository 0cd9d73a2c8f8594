// A C++ object owned by a script object: the pointer sits in a hidden
// property (scripts cannot see or change it) and the object's finalizer
// deletes it when the engine frees the script object, or at the latest when
// the heap is destroyed.
#pragma once

#include <duktape.h>

#include <memory>

namespace tevrak::web::script {

template <typename T>
class OwnedPointer {
 public:
  // key is a hidden symbol (DUK_HIDDEN_SYMBOL) naming the property.
  explicit constexpr OwnedPointer(const char* key) : key_(key) {}

  // Gives value to the object at index.
  void attach(duk_context* context, duk_idx_t index, std::unique_ptr<T> value) const {
    index = duk_normalize_index(context, index);
    duk_push_pointer(context, value.get());
    duk_put_prop_string(context, index, key_);
    value.release();
  }

  // The object's value, or null when it has none.
  T* at(duk_context* context, duk_idx_t index) const {
    if (!duk_is_object(context, index)) return nullptr;
    duk_get_prop_string(context, index, key_);
    void* pointer = duk_get_pointer(context, -1);
    duk_pop(context);
    return static_cast<T*>(pointer);
  }

  // For the finalizer, which gets the object at index 0: deletes the value
  // once and leaves the property empty.
  void release(duk_context* context) const {
    std::unique_ptr<T> owned(at(context, 0));
    duk_push_pointer(context, nullptr);
    duk_put_prop_string(context, 0, key_);
  }

 private:
  const char* key_;
};

}  // namespace tevrak::web::script
