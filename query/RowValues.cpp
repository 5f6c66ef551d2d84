#include "RowValues.h"

void RowValues::Check(int count) {
  FChecked = nullptr;
  const std::ptrdiff_t stride = Address(FApi->column_value(FStatement, 1)) - FFirst;
  for (int c = 2; c < count; ++c)
    if (Address(FApi->column_value(FStatement, c)) != FFirst + c * stride) return;
  FChecked = FFirst;
  FStride = stride;
  FArray = true;
}
