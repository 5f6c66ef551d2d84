/*
 * Keeps the font's height as the stored value and works the point size out from it on request,
 * rounding through MulDiv in both directions. The setters return early on an unchanged value, so
 * OnChange runs only after a real change.
 */
#include "EditorFont.h"

#include <cstdint>
#include <limits>
#include <utility>

int FontArithmetic::MulDiv(int a, int b, int c) noexcept {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t quotient = product / c;
  const std::int64_t remainder = product % c;
  // Round half away from zero: twice the remainder against the divisor.
  const std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice >= (c < 0 ? -static_cast<std::int64_t>(c) : c)) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  // INT_MIN is refused too, so the callers that negate the result cannot overflow.
  if (quotient > std::numeric_limits<int>::max() || quotient <= std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(quotient);
}

EditorFont::EditorFont(int pixelsPerInch, QString name, int height)
    : FPixelsPerInch(pixelsPerInch), FName(std::move(name)), FHeight(height) {}

void EditorFont::SetName(const QString& name) {
  if (name == FName) return;
  FName = name;
  Changed();
}

using FontArithmetic::MulDiv;

int EditorFont::Size() const noexcept { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void EditorFont::SetSize(int size) {
  // Compared in points, so a height between sizes survives: at 96 ppi height -14 reads as 11, and
  // SetSize(11) keeps -14 rather than making it -15.
  if (size == Size()) return;
  SetHeight(-MulDiv(size, FPixelsPerInch, 72));
}

void EditorFont::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void EditorFont::Changed() {
  if (OnChange) OnChange();
}
