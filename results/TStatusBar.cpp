#include "TStatusBar.h"

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {}

void TStatusBar::SetSimpleText(const QString& text) { FSimpleText = text; }
