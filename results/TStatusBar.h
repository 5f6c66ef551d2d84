#pragma once

#include <QStatusBar>

class QLabel;

// The status line: one simple panel across the whole width with a size grip,
// showing SimpleText left-aligned. The text sits in a label inside the bar,
// so that assistive technology reads the text itself (a status bar with an
// accessible name reports only that name). An empty text leaves the bar blank.
class TStatusBar : public QStatusBar {
  Q_OBJECT
public:
  explicit TStatusBar(QWidget* parent = nullptr);
  QString SimpleText() const;
  // Shown at once and kept until the next assignment.
  void SetSimpleText(const QString& text);

private:
  QLabel* FPanel = nullptr;
};
