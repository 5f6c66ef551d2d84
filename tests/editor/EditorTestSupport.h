#pragma once

#include "QtTestClasses.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TSynEdit;

// Every test class of editor_tests registers itself with this.
template <class T>
using RegisterEditorTest = RegisterQtTest<T>;

// Empties the editor and puts `lines` in through the line list; the caret
// stands at line 1, column 1 and the histories are empty.
void Load(TSynEdit& editor, const QStringList& lines);
// Caret (and anchor) to a line and byte column, both from 0.
void PutCaret(TSynEdit& editor, int line, int column);
// The selected text as the control holds it (LF between lines).
QString SelectedText(const TSynEdit& editor);
// Caret and anchor positions with their parts past the line end.
struct SelectionState {
  long caret, caretVirtual, anchor, anchorVirtual;
  friend bool operator==(const SelectionState&, const SelectionState&) = default;
};
SelectionState Selection(const TSynEdit& editor);
