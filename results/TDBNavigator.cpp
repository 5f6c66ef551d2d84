/*
 * Turns clicks on four child buttons into cursor moves of the bound data set, and the data set's
 * notifications back into the buttons' enabled state. The two directions meet only in the data
 * set: BtnClick moves it and touches no button, while the private link answers notifications
 * through UpdateButtons, which reads the state afresh. SetDataSource registers that link with a
 * source, and the destructor takes it off again.
 */
#include "TDBNavigator.h"

#include "MoveGuard.h"
#include "NavigatorGlyphs.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <QToolButton>

class TDBNavigator::Link : public TDataLink {
public:
  explicit Link(TDBNavigator& navigator) : FNavigator(navigator) {}
  void ActiveChanged() override { FNavigator.UpdateButtons(); }
  void DataSetChanged() override { FNavigator.UpdateButtons(); }
  // The distance is ignored because the begin and end flags alone decide the state.
  void DataSetScrolled(int) override { FNavigator.UpdateButtons(); }
  void LayoutChanged() override { FNavigator.UpdateButtons(); }

private:
  TDBNavigator& FNavigator;
};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), FLink(std::make_unique<Link>(*this)) {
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
    const TNavigateBtn which = k.Which;
    // The button's kind is captured by value, since a click comes long after the loop variable is
    // gone. Only clicks pass through GuardedMove; a direct call of BtnClick does not.
    connect(button, &QToolButton::clicked, this, [this, which] { GuardedMove([&] { BtnClick(which); }); });
    FButtons[which] = button;
  }
  // Both calls use all four entries of FButtons, so they must follow the loop.
  LayoutButtons();
  UpdateButtons();
}

TDBNavigator::~TDBNavigator() {
  // The source holds a plain pointer to the link, so it must drop it before FLink frees the link.
  if (FDataSource != nullptr) FDataSource->RemoveLink(FLink.get());
}

void TDBNavigator::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource != nullptr) FDataSource->RemoveLink(FLink.get());
  FDataSource = source;
  if (FDataSource != nullptr) FDataSource->AddLink(FLink.get());
  // Refreshes by hand because, with a null source, no notification would arrive to disable the
  // buttons.
  UpdateButtons();
}

TDataSet* TDBNavigator::DataSet() const { return FDataSource != nullptr ? FDataSource->DataSet() : nullptr; }

void TDBNavigator::BtnClick(TNavigateBtn which) {
  TDataSet* ds = DataSet();
  // Needed despite the disabled buttons, because BtnClick is public and can be called without a
  // click.
  if (ds == nullptr || !ds->Active()) return;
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
  const TDataSet* ds = DataSet();
  const bool open = ds != nullptr && ds->Active();
  // The two flags are tested independently, so when both are set all four buttons are disabled.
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
    // Multiplying before dividing spreads the remainder: a width of 103 gives edges 0, 25, 51, 77
    // and 103. Each right edge equals the next left one, so no gap appears.
    const int left = i * w / count;
    const int right = (i + 1) * w / count;
    FButtons[static_cast<std::size_t>(i)]->setGeometry(left, 0, right - left, h);
  }
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutButtons();
}
