#include "TSynEditLines.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

int TSynEditLines::Count() const {
  return FOwner.HoldsNoLine() ? 0 : static_cast<int>(FControl.SendScintilla(Sci::SCI_GETLINECOUNT));
}

QString TSynEditLines::Strings(int index) const {
  if (index < 0 || index >= Count()) return QString();
  const long start = FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, index);
  const long end = FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, index);
  QByteArray bytes(static_cast<int>(end - start) + 1, '\0');
  FControl.SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
  bytes.chop(1);
  return QString::fromUtf8(bytes);
}

void TSynEditLines::Clear() {
  if (Count() > 0) FOwner.RemoveAllLines();
}

void TSynEditLines::Add(const QString& line) { FOwner.AppendLine(line.toUtf8()); }
