/*
 * Checks a multiply-then-divide helper and the conversion between a font's size and its height.
 * The two have opposite signs: the height is minus the size times the pixels per inch, divided by
 * 72 and rounded half away from zero. Tables cover single conversions, and the later tests change
 * one font step by step.
 */
#include "EditorFont.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct MulDivCase {
  int a, b, c, result;
};

TEST(MulDiv, RoundsHalfAwayFromZero) {
  // 5 * 1 / 2 is 2.5 and gives 3, and -2.5 gives -3. Failure is reported as -1, which is also a
  // valid result, as for -2 * 1 / 3.
  const MulDivCase cases[] = {
      {5, 1, 2, 3},     {-5, 1, 2, -3},  {5, -1, 2, -3},    {-5, -1, 2, 3}, {3, 1, 2, 2},
      {1, 1, 3, 0},     {2, 1, 3, 1},    {-2, 1, 3, -1},    {12, 96, 72, 16}, {-16, 72, 96, -12},
      {20, 96, 72, 27}, {-1, 96, 72, -1}, {-2, 96, 72, -3}, {0, 96, 72, 0},
      {7, 1, 0, -1},                        // divisor 0
      {INT_MAX, 2, 2, INT_MAX},             // the product exceeds int on the way
      {INT_MAX, 2, 1, -1},                  // the result does not fit
  };
  for (const MulDivCase& c : cases)
    EXPECT_EQ(FontArithmetic::MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

struct SizeCase {
  int size, height;
};

TEST(EditorFont, SizeAndHeightAt96PixelsPerInch) {
  const SizeCase cases[] = {{12, -16}, {13, -17}, {11, -15}, {20, -27}, {21, -28},
                            {1, -1},   {0, 0},    {-1, 1},   {-2, 3}};
  for (const SizeCase& c : cases) {
    EditorFont font(96, QStringLiteral("Courier New"), -16);
    font.SetSize(c.size);
    EXPECT_EQ(font.Height(), c.height) << "size " << c.size;
    EXPECT_EQ(font.Size(), c.size) << "size " << c.size;
  }
}

TEST(EditorFont, StoredHeightReadsByDensity) {
  // The second number is the density here, not a height. Height -16 at 120 pixels per inch is 9.6
  // and reads as 10.
  const SizeCase cases[] = {{12, 96}, {10, 120}, {8, 144}};
  for (const SizeCase& c : cases) EXPECT_EQ(EditorFont(c.height, QStringLiteral("Courier New"), -16).Size(), c.size);
  EditorFont font(120, QStringLiteral("Courier New"), -16);
  font.SetSize(12);
  EXPECT_EQ(font.Height(), -20);
}

// Size 12 already means height -16, so neither write may call OnChange.
TEST(EditorFont, WritingTheCurrentSizeChangesNothing) {
  EditorFont font(96, QStringLiteral("Courier New"), -16);
  int changes = 0;
  font.OnChange = [&changes] { ++changes; };
  font.SetSize(12);
  font.SetHeight(-16);
  EXPECT_EQ(changes, 0);
  font.SetSize(font.Size() - 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.Height(), -15);
  font.SetSize(font.Size() + 1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(font.Height(), -16);
  EXPECT_EQ(font.Name(), QStringLiteral("Courier New"));
}

TEST(EditorFont, NoBoundsGoingDown) {
  EditorFont font(96, QStringLiteral("Courier New"), -16);
  // Size runs from 12 through 0 to -3, where the height turns positive: 3 * 96 / 72 is 4.
  for (int step = 0; step < 15; ++step) font.SetSize(font.Size() - 1);
  EXPECT_EQ(font.Size(), -3);
  EXPECT_EQ(font.Height(), 4);
}

}  // namespace
