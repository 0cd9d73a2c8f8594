// Text between the engine and the rest of the program. The engine keeps a
// string's characters as it got them: a script may build lone surrogates or
// pairs of them (String.fromCharCode), which are not UTF-8. Everything that
// leaves the engine is made valid UTF-8 here.
#pragma once

#include <duktape.h>

#include <string>
#include <string_view>

namespace tevrak::web::script {

// Pairs of surrogates become the character they stand for; anything else
// that is not UTF-8 becomes U+FFFD.
std::string validUtf8(std::string_view engineText);

// The value at index as text (ToString), made valid UTF-8.
std::string textAt(duk_context* context, duk_idx_t index);

inline void pushText(duk_context* context, std::string_view text) {
  duk_push_lstring(context, text.data(), text.size());
}

}  // namespace tevrak::web::script
