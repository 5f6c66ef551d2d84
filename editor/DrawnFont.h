#pragma once

#include <QFont>

class EditorFont;

// The font the editor draws with, made from its font: the nearest drawable
// one. `font` carries the size in points at `dpi`, as QScintilla takes it;
// `pixels` is its character height in pixels, at least 1.
struct DrawnFontChoice {
  QFont font;
  int pixels;
};
DrawnFontChoice ChooseDrawnFont(const EditorFont& font, int dpi);
