#include "DrawnFont.h"

#include "EditorFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Larger fonts are drawn at this pixel size: Qt and the glyph caches fail
// long before the size reaches int range.
constexpr int kMaxPixelSize = 4096;

}  // namespace

DrawnFontChoice ChooseDrawnFont(const EditorFont& font, int dpi) {
  // The family: the stored name when the font database gives a fixed-pitch
  // face for it, otherwise the system's fixed font.
  QFont probe(font.Name());
  probe.setStyleHint(QFont::TypeWriter);
  const QFontInfo info(probe);
  const QString family =
      info.fixedPitch() ? info.family() : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();

  const int height = font.Height();
  int pixels;
  if (height < 0) {
    pixels = height == std::numeric_limits<int>::min() ? kMaxPixelSize : -height;
  } else if (height > 0) {
    // A cell height: the character height is the part without the leading.
    QFont reference(family);
    reference.setPixelSize(100);
    const double cell = QFontMetricsF(reference).height();
    pixels = static_cast<int>(std::lround(std::min<double>(height, kMaxPixelSize * 2.0) * 100.0 / cell));
  } else {
    pixels = QFontInfo(QApplication::font()).pixelSize();
  }
  pixels = std::clamp(pixels, 1, kMaxPixelSize);

  QFont drawn(family);
  drawn.setStyleHint(QFont::TypeWriter);
  drawn.setFixedPitch(true);
  // QScintilla hands fonts on in points; convert at the density it draws with.
  drawn.setPointSizeF(pixels * 72.0 / std::max(1, dpi));
  return {drawn, pixels};
}
