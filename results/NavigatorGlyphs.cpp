/*
 * Paints one left-pointing arrow into a transparent image, adds a bar for First and Last, and
 * flips the result for Next and Last.
 */
#include "NavigatorGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 16;

}  // namespace

QPixmap NavigatorGlyphPixmap(NavigatorGlyph glyph) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);

  // Drawn pointing left; the forward glyphs are the mirror images, pixel for pixel.
  const bool withBar = glyph == NavigatorGlyph::First || glyph == NavigatorGlyph::Last;
  const bool forward = glyph == NavigatorGlyph::Next || glyph == NavigatorGlyph::Last;
  QPainterPath shape;
  // The bar ends at x = 4.5, so with it the arrow spans 5.5 to 12.5 instead of 4 to 11.
  const qreal tip = withBar ? 5.5 : 4.0;
  shape.moveTo(tip, 8.0);
  shape.lineTo(tip + 7.0, 1.5);
  shape.lineTo(tip + 7.0, 14.5);
  shape.closeSubpath();
  if (withBar) shape.addRect(QRectF(2.0, 2.0, 2.5, 12.0));

  QLinearGradient fill(0, 0, 0, kSize);
  fill.setColorAt(0.0, QColor(0x6C, 0xD0, 0x5E));
  fill.setColorAt(1.0, QColor(0x1E, 0x8C, 0x1E));
  painter.setPen(QPen(QColor(0x0E, 0x55, 0x12), 1.0));
  painter.setBrush(fill);
  painter.drawPath(shape);
  // The painter must finish with the image before its pixels are copied.
  painter.end();
  return QPixmap::fromImage(forward ? image.mirrored(true, false) : image);
}
