#include "TSynEdit.h"

TSynEdit::TSynEdit(QWidget* parent) : QsciScintilla(parent) {}

QString TSynEdit::Text() const {
  QString result;
  const int n = lines();
  for (int i = 0; i < n; ++i) {
    QString line = text(i);
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    result += line;
    result += QLatin1String("\r\n");
  }
  return result;
}
