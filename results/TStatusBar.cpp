#include "TStatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  FPanel = new QLabel(this);
  FPanel->setObjectName(QStringLiteral("SimplePanel"));
  FPanel->setTextFormat(Qt::PlainText);
  FPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A long text is cut at the bar's edge; it must not widen the window.
  FPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FPanel->setMinimumWidth(1);
  addWidget(FPanel, 1);
}

QString TStatusBar::SimpleText() const { return FPanel->text(); }

void TStatusBar::SetSimpleText(const QString& text) { FPanel->setText(text); }
