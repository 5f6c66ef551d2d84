/*
 * Converts between a font's height in pixels and its size in points, which have opposite signs,
 * and calls OnChange only when the stored name or height really differs.
 */
#include "TSynFont.h"

#include <cstdint>
#include <limits>
#include <utility>

int FontMath::MulDiv(int a, int b, int c) noexcept {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t quotient = product / c;
  const std::int64_t remainder = product % c;
  // Round half away from zero: twice the remainder against the divisor.
  const std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice >= (c < 0 ? -static_cast<std::int64_t>(c) : c)) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  // The lowest int is refused too, so callers can negate the result without overflow.
  if (quotient > std::numeric_limits<int>::max() || quotient <= std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(quotient);
}

TSynFont::TSynFont(int pixelsPerInch, QString name, int height)
    : FPixelsPerInch(pixelsPerInch), FName(std::move(name)), FHeight(height) {}

void TSynFont::SetName(const QString& name) {
  if (name == FName) return;
  FName = name;
  Changed();
}

int TSynFont::Size() const noexcept { return -FontMath::MulDiv(FHeight, 72, FPixelsPerInch); }

void TSynFont::SetSize(int size) {
  // Compares rounded sizes: at 96 pixels per inch height -14 reads as 11 (10.5 rounded), so
  // SetSize(11) keeps -14 instead of moving to -15.
  if (size == Size()) return;
  SetHeight(-FontMath::MulDiv(size, FPixelsPerInch, 72));
}

void TSynFont::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void TSynFont::Changed() {
  if (OnChange) OnChange();
}
