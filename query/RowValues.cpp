#include "RowValues.h"

#include <cstdint>

void RowValues::Check(int count) {
  FChecked = nullptr;
  // In plain numbers: the places of a layout that is no array may lie
  // anywhere, and only addresses inside the array are ever formed.
  const auto place = [this](int col) {
    return reinterpret_cast<std::uintptr_t>(FApi->column_value(FStatement, col));
  };
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(FFirst);
  const std::uintptr_t stride = place(1) - first;
  for (int c = 2; c < count; ++c)
    if (place(c) != first + static_cast<std::uintptr_t>(c) * stride) return;
  FChecked = FFirst;
  FStride = static_cast<std::ptrdiff_t>(stride);
  FArray = true;
}
