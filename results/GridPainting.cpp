/*
 * Draws the text, raised cells and arrow that the grid's parts have in common. PaintText and
 * PaintIndicatorArrow restore the painter's state, whereas PaintFixedCell leaves its last pen set.
 * Whoever draws lines after it must choose a pen first.
 */
#include "GridPainting.h"

#include "GridColors.h"

#include <QPainter>

namespace {

constexpr int kTextPadding = 2;  // between a cell's edge and its text

}  // namespace

void GridPainting::PaintText(QPainter& painter, const QRect& cell, const QString& text, Qt::Alignment alignment,
                             const QColor& color) {
  painter.save();
  // Intersecting narrows a clip already set on the painter; replacing it could let text spill
  // outside.
  painter.setClipRect(cell, Qt::IntersectClip);
  painter.setPen(color);
  painter.drawText(cell.adjusted(kTextPadding, 0, -kTextPadding, 0), int(alignment) | Qt::TextSingleLine, text);
  painter.restore();
}

void GridPainting::PaintFixedCell(QPainter& painter, const QRect& rect, const QPalette& palette) {
  painter.fillRect(rect, GridColors::BtnFace(palette));
  painter.setPen(GridColors::BtnHighlight(palette));
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(GridColors::DkShadow3D(palette));
  // The dark edges come second and so own the shared corners at bottom left and top right.
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

void GridPainting::PaintIndicatorArrow(QPainter& painter, const QRect& rect) {
  const int left = rect.left();
  const int middle = rect.top() + rect.height() / 2;
  // For a cell 20 high at the origin, middle is 10 and the corners are (3, 4), (9, 10) and (3,
  // 16).
  const QPoint corners[] = {{left + 3, middle - 6}, {left + 9, middle}, {left + 3, middle + 6}};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(GridColors::IndicatorArrow());
  painter.setBrush(GridColors::IndicatorArrow());
  painter.drawPolygon(corners, 3);
  painter.restore();
}

