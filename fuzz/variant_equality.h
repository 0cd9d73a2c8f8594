// Whether two Variants hold the same value: the same kind and the same
// content, arrays element by element. For targets that compare two ways of
// computing one result.
#pragma once

#include "automation/variant.h"

namespace tevrak::fuzz {

inline bool sameVariant(const automation::Variant& a, const automation::Variant& b) {
  using automation::VariantKind;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case VariantKind::Empty:
      return true;
    case VariantKind::Int16:
      return a.asInt16() == b.asInt16();
    case VariantKind::Int32:
    case VariantKind::Double:
      return a.asDouble() == b.asDouble();
    case VariantKind::Boolean:
      return a.asBoolean() == b.asBoolean();
    case VariantKind::String:
      return a.asString() == b.asString();
    case VariantKind::Bytes: {
      const auto x = a.asBytes();
      const auto y = b.asBytes();
      return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
    }
    case VariantKind::Array: {
      const auto& x = a.asArray();
      const auto& y = b.asArray();
      if (x.hasBounds() != y.hasBounds() || x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!sameVariant(x.elements()[i], y.elements()[i])) return false;
      }
      return true;
    }
    default:
      return a.asObject().get() == b.asObject().get();
  }
}

}  // namespace tevrak::fuzz
