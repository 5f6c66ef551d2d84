/*
 * Draws and configures the grid's title row, indicator column and corner so that they look like
 * one frame of fixed cells. GridHeaders creates both header views and hands them to the grid; from
 * then on Qt calls their paintSection, which draws through GridPainting. Both views read the row
 * height from the grid when asked for their size, so a changed height needs ApplyRowHeight to take
 * effect.
 */
#include "GridHeaders.h"

#include "GridColors.h"
#include "GridPainting.h"
#include "GridRules.h"
#include "TDBGrid.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

GridTitleHeader::GridTitleHeader(TDBGrid& grid) : QHeaderView(Qt::Horizontal, &grid), FGrid(grid) {}

QSize GridTitleHeader::sizeHint() const { return QSize(QHeaderView::sizeHint().width(), FGrid.RowHeight()); }

void GridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  GridPainting::PaintFixedCell(*painter, rect, palette());
  const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  // The text gets a rectangle one pixel smaller on each side, so a 100 by 20 cell leaves 98 by 18
  // for the title.
  if (!title.isEmpty())
    GridPainting::PaintText(*painter, rect.adjusted(1, 1, -1, -1), title, Qt::AlignLeft | Qt::AlignVCenter,
                            GridColors::BtnText(palette()));
}

GridIndicatorHeader::GridIndicatorHeader(TDBGrid& grid) : QHeaderView(Qt::Vertical, &grid), FGrid(grid) {}

QSize GridIndicatorHeader::sizeHint() const { return QSize(GridRules::kIndicatorWidth, FGrid.RowHeight()); }

void GridIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  GridPainting::PaintFixedCell(*painter, rect, palette());
  if (FGrid.IsCurrentRow(logicalIndex)) GridPainting::PaintIndicatorArrow(*painter, rect);
}

// The base class is not called, so a press starts none of its section handling and only moves the
// data set. Below the last row logicalIndexAt gives -1; the press is then used up without a move.
void GridIndicatorHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = logicalIndexAt(event->position().toPoint());
  if (row >= 0) FGrid.MoveToRow(row);
  event->accept();
}

GridHeaders::GridHeaders(TDBGrid& grid) : QObject(&grid), FGrid(grid) {}

void GridHeaders::InstallTitles() {
  FGrid.setHorizontalHeader(new GridTitleHeader(FGrid));
  QHeaderView* titles = FGrid.horizontalHeader();
  titles->setSectionsClickable(false);  // a title click selects nothing
  titles->setSectionsMovable(true);
  titles->setSectionResizeMode(QHeaderView::Interactive);
  titles->setHighlightSections(false);
  titles->setStretchLastSection(false);
  titles->setMinimumSectionSize(4);
  titles->setDefaultSectionSize(GridRules::kEmptyColumnWidth);
}

void GridHeaders::InstallIndicator() {
  auto* indicator = new GridIndicatorHeader(FGrid);
  indicator->setSectionsClickable(false);
  indicator->setSectionsMovable(false);
  indicator->setHighlightSections(false);
  indicator->setMinimumSectionSize(1);
  indicator->setSectionResizeMode(QHeaderView::Fixed);
  indicator->setDefaultSectionSize(FGrid.RowHeight());
  FGrid.setVerticalHeader(indicator);
  // The corner above the indicator is a fixed cell like the others.
  for (QAbstractButton* b : FGrid.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
    // The table view offers no accessor for its corner button, so it is picked out as a button
    // that is the grid's direct child. FCorner is what eventFilter compares with.
    FCorner = b;
    b->installEventFilter(this);
  }
}

void GridHeaders::ApplyPalettes() {
  for (QHeaderView* header : {FGrid.horizontalHeader(), FGrid.verticalHeader()}) {
    // Each call starts from the grid's own palette, so a header takes over its present colours and
    // not those of an earlier call.
    QPalette p = FGrid.palette();
    p.setColor(QPalette::Window, GridColors::Window(p));
    header->setPalette(p);
  }
}

void GridHeaders::ApplyRowHeight() {
  FGrid.verticalHeader()->setDefaultSectionSize(FGrid.RowHeight());
  // The title row's height comes from its sizeHint, which Qt asks for again only after this call.
  FGrid.horizontalHeader()->updateGeometry();
}

bool GridHeaders::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FCorner && event->type() == QEvent::Paint) {
    QPainter painter(FCorner);
    GridPainting::PaintFixedCell(painter, FCorner->rect(), FGrid.palette());
    // Returning true keeps the button from painting itself over the fixed cell; its other events
    // pass through.
    return true;
  }
  return QObject::eventFilter(watched, event);
}
