#pragma once

#include <QString>

#include <functional>

namespace FontArithmetic {
// a * b / c computed without overflow and rounded half away from zero;
// -1 when c is 0 or the result does not fit an int. In a namespace of its
// own: the Windows headers declare a ::MulDiv of the same shape.
int MulDiv(int a, int b, int c) noexcept;
}  // namespace FontArithmetic

// The editor's font as the window describes it: a name and a height in
// device pixels (negative: character height without internal leading,
// positive: cell height, 0: a default height), with the size in points
// derived from the height through the pixels per inch fixed at creation.
// No bounds are applied to either.
class EditorFont {
public:
  EditorFont(int pixelsPerInch, QString name, int height);

  int PixelsPerInch() const noexcept { return FPixelsPerInch; }

  QString Name() const { return FName; }
  void SetName(const QString& name);

  // -MulDiv(Height, 72, ppi).
  int Size() const noexcept;
  // Sets the height to -MulDiv(size, ppi, 72); the current size changes nothing.
  void SetSize(int size);

  int Height() const noexcept { return FHeight; }
  void SetHeight(int height);

  // Called after every change of name or height.
  std::function<void()> OnChange;

private:
  void Changed();

  int FPixelsPerInch;
  QString FName;
  int FHeight;
};
