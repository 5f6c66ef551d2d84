/*
 * Reads lines out of Scintilla as UTF-8 and leaves every change to the owner, whose HoldsNoLine is
 * checked first because Scintilla counts one line even in an empty document.
 */
#include "LineList.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

int LineList::Count() const {
  return FOwner.HoldsNoLine() ? 0 : static_cast<int>(FControl.SendScintilla(Sci::SCI_GETLINECOUNT));
}

QString LineList::Strings(int index) const {
  if (index < 0 || index >= Count()) return QString();
  const long start = FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, index);
  const long end = FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, index);
  // SCI_GETTEXTRANGE writes a terminating NUL after the text, so the buffer has one byte more,
  // chopped off again below.
  QByteArray bytes(static_cast<int>(end - start) + 1, '\0');
  FControl.SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
  bytes.chop(1);
  return QString::fromUtf8(bytes);
}

QString LineList::Text() const {
  if (FOwner.HoldsNoLine()) return QString();
  const long length = FControl.SendScintilla(Sci::SCI_GETLENGTH);
  const auto* all = reinterpret_cast<const char*>(FControl.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
  const long lines = FControl.SendScintilla(Sci::SCI_GETLINECOUNT);
  QByteArray result;
  // Room for a CR LF per line: "a\nb" has length 3 and 2 lines, so 7 bytes are reserved and 6
  // used.
  result.reserve(length + 2 * lines);
  for (long line = 0; line < lines; ++line) {
    const long start = FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    result.append(all + start, FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line) - start);
    result.append("\r\n", 2);
  }
  return QString::fromUtf8(result);
}

void LineList::Clear() {
  if (Count() > 0) FOwner.RemoveAllLines();
}

void LineList::Add(const QString& line) { FOwner.AppendLine(line.toUtf8()); }
