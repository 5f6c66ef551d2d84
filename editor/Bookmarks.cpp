/*
 * Ties numbered slots to Scintilla marker handles and asks the control for a marker's current line
 * when it is needed, while the column stays as stored. A handle of -1 means a free slot.
 */
#include "Bookmarks.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

int Bookmarks::Line(int n) const {
  if (n < 0 || n >= Count || FMarks[n].handle < 0) return -1;
  return static_cast<int>(FControl.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, FMarks[n].handle));
}

void Bookmarks::Toggle(int n, long line, long column) {
  if (n < 0 || n >= Count) return;
  Bookmark& mark = FMarks[n];
  if (mark.handle >= 0) {
    const long at = FControl.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, mark.handle);
    FControl.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, mark.handle);
    mark.handle = -1;
    if (at == line) return;
  }
  mark.handle =
      static_cast<int>(FControl.SendScintilla(Sci::SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(n)));
  mark.column = column;
}

std::optional<Bookmarks::Place> Bookmarks::Target(int n) const {
  const int line = Line(n);
  if (line < 0) return std::nullopt;
  return Place{line, FMarks[n].column};
}

void Bookmarks::Clear() {
  FControl.SendScintilla(Sci::SCI_MARKERDELETEALL, -1);
  FMarks.fill({});
}
