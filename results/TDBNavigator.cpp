/*
 * Turns clicks on four tool buttons into moves of the bound data set, and the data set's
 * notifications back into the buttons' enabled state. BtnClick only moves the data set and leaves
 * the buttons alone; UpdateButtons runs from the binding's callbacks. SetDataSource calls it
 * directly when the binding returns true.
 */
#include "TDBNavigator.h"

#include "MoveGuard.h"
#include "NavigatorGlyphs.h"
#include "TDataSet.h"

#include <QToolButton>

TDBNavigator::TDBNavigator(QWidget* parent)
    : QWidget(parent), FBinding({[this] { UpdateButtons(); }, [this] { UpdateButtons(); }, {}}) {
  setFocusPolicy(Qt::NoFocus);
  struct Kind {
    TNavigateBtn Which;
    NavigatorGlyph Glyph;
    const char* Hint;
  };
  // The hints are the buttons' default hints, not translated.
  static constexpr Kind kinds[] = {{nbFirst, NavigatorGlyph::First, "First"},
                                   {nbPrior, NavigatorGlyph::Prior, "Prior"},
                                   {nbNext, NavigatorGlyph::Next, "Next"},
                                   {nbLast, NavigatorGlyph::Last, "Last"}};
  for (const Kind& k : kinds) {
    auto* button = new QToolButton(this);
    const QString hint = QString::fromLatin1(k.Hint);
    button->setObjectName(hint);
    button->setAccessibleName(hint);
    button->setToolTip(hint);
    button->setIcon(QIcon(NavigatorGlyphPixmap(k.Glyph)));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(false);  // raised, not flat
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The slot runs long after the loop has ended, so it captures its own copy of the value.
    const TNavigateBtn which = k.Which;
    connect(button, &QToolButton::clicked, this, [this, which] { GuardedMove([&] { BtnClick(which); }); });
    FButtons[which] = button;
  }
  // Both calls use every entry of FButtons, so they must come after the loop has filled it.
  LayoutButtons();
  UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource* source) {
  if (FBinding.SetDataSource(source)) UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn which) {
  // Checked here as well as in the enabled state, since callers can reach this without a click.
  if (!FBinding.DataSetOpen()) return;
  TDataSet* ds = FBinding.DataSet();
  switch (which) {
    case nbFirst:
      ds->First();
      break;
    case nbPrior:
      ds->Prior();
      break;
    case nbNext:
      ds->Next();
      break;
    case nbLast:
      ds->Last();
      break;
  }
}

void TDBNavigator::UpdateButtons() {
  const TDataSet* ds = FBinding.DataSet();
  const bool open = FBinding.DataSetOpen();
  // `open` is tested first: with no data set bound, ds is null and must not be dereferenced.
  const bool back = open && !ds->Bof();
  const bool forward = open && !ds->Eof();
  FButtons[nbFirst]->setEnabled(back);
  FButtons[nbPrior]->setEnabled(back);
  FButtons[nbNext]->setEnabled(forward);
  FButtons[nbLast]->setEnabled(forward);
}

void TDBNavigator::LayoutButtons() {
  // Equal shares of the width, the remainder spread so that the four always
  // meet the edges; each button as tall as the navigator.
  const int w = width(), h = height();
  const int count = static_cast<int>(FButtons.size());
  for (int i = 0; i < count; ++i) {
    // Each right edge is computed like the next button's left edge, so no gap or overlap arises. A
    // width of 102 gives edges 0, 25, 51, 76 and 102, so widths 25, 26, 25 and 26.
    const int left = i * w / count;
    const int right = (i + 1) * w / count;
    FButtons[static_cast<std::size_t>(i)]->setGeometry(left, 0, right - left, h);
  }
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutButtons();
}
