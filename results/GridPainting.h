#pragma once

#include <Qt>

class QColor;
class QPainter;
class QPalette;
class QRect;
class QString;

// The drawing steps that the grid's cells, title row and indicator column
// share. Every colour comes from GridColors; every size from GridRules.
namespace GridPainting {

// A fixed cell (title, indicator, corner): clBtnFace with raised edges.
void PaintFixedCell(QPainter& painter, const QRect& rect, const QPalette& palette);

// The indicator's right-pointing triangle for a cell rectangle.
void PaintIndicatorArrow(QPainter& painter, const QRect& rect);

// One line of text inside a cell, clipped to it and padded from its edges;
// line breaks inside the text show as blanks.
void PaintText(QPainter& painter, const QRect& cell, const QString& text, Qt::Alignment alignment,
               const QColor& color);

}  // namespace GridPainting
