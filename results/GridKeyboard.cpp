/*
 * Turns key presses into moves of the grid's current cell. KeyPress hands row keys to the grid's
 * own moves and column keys to MoveColumn or SetCurrentColumn. Steps are counted in shown
 * positions while the model works in logical columns, so the title header translates between the
 * two. A true result means the key is used up, even if nothing moved.
 */
#include "GridKeyboard.h"

#include "ResultTableModel.h"
#include "TDBGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>

void GridKeyboard::SetCurrentColumn(int logicalColumn) {
  const QModelIndex old = FGrid.currentIndex();
  // A negative column is what the header returns for a position it does not have.
  if (!old.isValid() || logicalColumn < 0 || logicalColumn == old.column()) return;
  const QModelIndex index = FGrid.ResultModel()->index(old.row(), logicalColumn);
  FGrid.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  FGrid.scrollTo(index);
}

bool GridKeyboard::MoveColumn(int visualStep, bool wrapRows) {
  const QModelIndex old = FGrid.currentIndex();
  const ResultTableModel* model = FGrid.ResultModel();
  if (!model->HasRows() || !old.isValid()) return false;
  const QHeaderView* titles = FGrid.horizontalHeader();
  const int last = model->columnCount() - 1;
  // With the columns shown in the order 2, 0, 1, a step right from logical column 0 goes from
  // position 1 to 2, which is logical column 1.
  const int visual = titles->visualIndex(old.column()) + visualStep;
  if (visual >= 0 && visual <= last) {
    SetCurrentColumn(titles->logicalIndex(visual));
    return true;
  }
  if (!wrapRows) return true;  // the key is used, nothing to move to
  // Tab past the last cell of a row goes on in the next row, Shift+Tab back
  // to the previous one; at the ends of the result the focus leaves.
  if (FGrid.MoveBy(visualStep > 0 ? 1 : -1) == 0) return false;
  // SetCurrentColumn takes its row from the current index, so the row move has to come first.
  SetCurrentColumn(titles->logicalIndex(visualStep > 0 ? 0 : last));
  return true;
}

void GridKeyboard::CopyCurrentField() const {
  const QModelIndex current = FGrid.currentIndex();
  const ResultTableModel* model = FGrid.ResultModel();
  // With no current field the clipboard keeps what it had, though KeyPress still counts the key as
  // used.
  if (!model->HasRows() || !current.isValid()) return;
  QGuiApplication::clipboard()->setText(model->data(current, ResultTableModel::PlainTextRole).toString());
}

bool GridKeyboard::KeyPress(const QKeyEvent& event) {
  if (event.matches(QKeySequence::Copy)) {
    CopyCurrentField();
    return true;
  }
  const bool rows = FGrid.ResultModel()->HasRows();
  const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
  const QHeaderView* titles = FGrid.horizontalHeader();
  switch (event.key()) {
    case Qt::Key_Up:
      FGrid.MoveBy(-1);
      return true;
    case Qt::Key_Down:
      FGrid.MoveBy(1);
      return true;
    case Qt::Key_PageUp:
      FGrid.MoveBy(-FGrid.VisibleRowCount());
      return true;
    case Qt::Key_PageDown:
      FGrid.MoveBy(FGrid.VisibleRowCount());
      return true;
    case Qt::Key_Home:
      if (ctrl)
        FGrid.MoveFirst();
      else if (rows)
        SetCurrentColumn(titles->logicalIndex(0));
      return true;
    case Qt::Key_End:
      if (ctrl)
        FGrid.MoveLast();
      else if (rows)
        SetCurrentColumn(titles->logicalIndex(FGrid.ResultModel()->columnCount() - 1));
      return true;
    case Qt::Key_Left:
      MoveColumn(-1, false);
      return true;
    case Qt::Key_Right:
      MoveColumn(1, false);
      return true;
    case Qt::Key_Tab:
      // With Ctrl held MoveColumn is not called at all and the key stays unused. Otherwise its
      // false, from an empty result or a row move that got nowhere, is passed on.
      return !ctrl && MoveColumn(1, true);
    case Qt::Key_Backtab:
      return !ctrl && MoveColumn(-1, true);
    default:
      // Nothing edits: Insert, Delete, Enter, typing and pasting change
      // nothing, and the key goes on to the window's shortcuts.
      return false;
  }
}
