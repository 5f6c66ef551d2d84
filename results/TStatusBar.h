#pragma once

#include <QStatusBar>

// The status line: one simple panel showing SimpleText.
class TStatusBar : public QStatusBar {
  Q_OBJECT
public:
  explicit TStatusBar(QWidget* parent = nullptr);
  QString SimpleText() const { return FSimpleText; }
  void SetSimpleText(const QString& text);

private:
  QString FSimpleText;
};
