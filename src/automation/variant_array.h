// VariantArray: a one-dimensional array of Variant with lower bound 0, or
// the array that was never given bounds (it holds nothing, and asking for
// its bounds fails). Arrays have value semantics, as the platform's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "automation/export.h"

namespace tevrak::automation {

class Variant;

class TEVRAK_EXPORT VariantArray {
 public:
  // The array without bounds.
  VariantArray();
  // Bounds 0 to elements.size() - 1.
  explicit VariantArray(std::vector<Variant> elements);
  static VariantArray withUpperBound(long upperBound);  // elements Empty

  VariantArray(const VariantArray&);
  VariantArray(VariantArray&&) noexcept;
  VariantArray& operator=(const VariantArray&);
  VariantArray& operator=(VariantArray&&) noexcept;
  ~VariantArray();

  bool hasBounds() const noexcept { return elements_.has_value(); }
  // Both throw the subscript-out-of-range error for the array without bounds.
  long lowerBound() const;
  long upperBound() const;
  // Out of line: Variant is incomplete here, and a vector of it may not be
  // asked its size until it is complete.
  std::size_t size() const noexcept;

  // Throws the subscript-out-of-range error outside the bounds.
  const Variant& at(long index) const;
  Variant& at(long index);

  // ReDim Preserve: new bounds 0 to upperBound, keeping what fits.
  void resizePreserving(long upperBound);

  // Empty for the array without bounds.
  const std::vector<Variant>& elements() const noexcept;

 private:
  std::optional<std::vector<Variant>> elements_;
};

}  // namespace tevrak::automation
