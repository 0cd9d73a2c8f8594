#include "value_conversion.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "dispatch_proxy.h"
#include "engine_text.h"
#include "vb_array.h"

namespace tevrak::web::script {

using automation::AutomationError;
using automation::Variant;
using automation::VariantKind;

namespace {

// Script arrays may hold themselves; nesting this deep is taken for that.
constexpr int kDeepestArray = 32;

void pushBytes(duk_context* context, std::span<const std::uint8_t> bytes) {
  void* data = duk_push_fixed_buffer(context, bytes.size());
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  duk_push_buffer_object(context, -1, 0, bytes.size(), DUK_BUFOBJ_UINT8ARRAY);
  duk_remove(context, -2);
}

Variant fromNumber(double number) {
  if (std::trunc(number) == number && !(number == 0 && std::signbit(number))) {
    if (number >= std::numeric_limits<std::int16_t>::min() && number <= std::numeric_limits<std::int16_t>::max())
      return Variant::int16(static_cast<std::int16_t>(number));
    if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
      return Variant::int32(static_cast<std::int32_t>(number));
  }
  return Variant::number(number);
}

Variant fromValue(duk_context* context, duk_idx_t index, int depth);

Variant fromScriptArray(duk_context* context, duk_idx_t index, int depth) {
  if (depth >= kDeepestArray) throw AutomationError::typeMismatch("arrays nested too deeply");
  std::vector<Variant> elements;
  auto length = static_cast<duk_uarridx_t>(duk_get_length(context, index));
  elements.reserve(length);
  for (duk_uarridx_t i = 0; i < length; ++i) {
    duk_get_prop_index(context, index, i);
    elements.push_back(fromValue(context, -1, depth + 1));
    duk_pop(context);
  }
  return Variant(automation::VariantArray(std::move(elements)));
}

Variant fromValue(duk_context* context, duk_idx_t index, int depth) {
  index = duk_normalize_index(context, index);
  switch (duk_get_type(context, index)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
      return Variant();
    case DUK_TYPE_BOOLEAN:
      return Variant::boolean(duk_get_boolean(context, index) != 0);
    case DUK_TYPE_NUMBER:
      return fromNumber(duk_get_number(context, index));
    case DUK_TYPE_STRING: {
      duk_size_t length = 0;
      const char* data = duk_get_lstring(context, index, &length);
      return Variant(validUtf8(std::string_view(data, length)));
    }
    default:
      break;
  }
  if (duk_is_buffer_data(context, index)) {
    duk_size_t size = 0;
    const auto* data = static_cast<const std::uint8_t*>(duk_get_buffer_data(context, index, &size));
    return Variant(automation::ByteArray(data, data + size));
  }
  if (const automation::VariantArray* array = vbArrayAt(context, index)) return Variant(*array);
  if (automation::IDispatch* object = dispatchAt(context, index)) return Variant(automation::Ref(object));
  if (duk_is_array(context, index)) return fromScriptArray(context, index, depth);
  throw AutomationError::typeMismatch("this script value has no automation form");
}

}  // namespace

void pushVariant(duk_context* context, const Variant& value) {
  const Variant& target = value.target();
  switch (target.kind()) {
    case VariantKind::Empty:
      duk_push_undefined(context);
      return;
    case VariantKind::Int16:
    case VariantKind::Int32:
    case VariantKind::Double:
      duk_push_number(context, target.asDouble());
      return;
    case VariantKind::Boolean:
      duk_push_boolean(context, target.asBoolean());
      return;
    case VariantKind::String:
      pushText(context, target.asString());
      return;
    case VariantKind::Bytes:
      pushBytes(context, target.asBytes());
      return;
    case VariantKind::Array:
      pushVbArray(context, target.asArray());
      return;
    case VariantKind::Object: {
      automation::Ref<automation::IDispatch> object = target.asObject();
      if (object) {
        pushDispatchProxy(context, std::move(object));
      } else {
        duk_push_null(context);
      }
      return;
    }
    case VariantKind::Reference:
      break;
  }
  throw AutomationError::typeMismatch("a reference to a reference");
}

Variant variantAt(duk_context* context, duk_idx_t index) { return fromValue(context, index, 0); }

}  // namespace tevrak::web::script
