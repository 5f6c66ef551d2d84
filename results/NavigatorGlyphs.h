#pragma once

#include <QPixmap>

// The navigator's 16 x 16 green arrow pictures, drawn here rather than
// shipped as image files. Disabled buttons grey them through the style.
enum class NavigatorGlyph { First, Prior, Next, Last };

// First: bar and left arrow; Prior: left arrow; Next: right arrow;
// Last: right arrow and bar.
QPixmap NavigatorGlyphPixmap(NavigatorGlyph glyph);
