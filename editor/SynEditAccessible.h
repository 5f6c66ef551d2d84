#pragma once

#include "Carets.h"

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

#include <optional>

class TSynEdit;

// What assistive technology reads of the editor, in place of QScintilla's
// own interface: the text as drawn (lines joined by LF, the blanks held at
// the caret's line end included, as the caret stands after them), offsets
// in UTF-16 code units, the attributes each
// character is drawn with (bold reserved words and emphasised brackets,
// italic comments, the font's point size), each character's own extents,
// and edits that go in as the user's own: one undo step each, with the
// trailing-blank rules.
//
// Offsets are converted through Scintilla's UTF-16 line index, allocated on
// first use: a conversion costs a search among the lines and a count within
// one line (none in a line of ASCII alone), never a count from the start of
// the text.
class SynEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
  explicit SynEditAccessible(TSynEdit* editor);
  ~SynEditAccessible() override;

  // Called by the editor before each change of `length` bytes at
  // `position`, after each change QScintilla reports itself, and when caret
  // or selection may have moved. They do nothing unless assistive technology
  // listens.
  static void TextChanging(TSynEdit& editor, bool insertion, long position, long length);
  static void TextChangeReported(TSynEdit& editor);
  static void SelectionMayHaveMoved(TSynEdit& editor);

  // No children: the viewport and the scroll bars inside would read as
  // unnamed parts, and a point on the text would find the viewport instead
  // of the text.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
  // The blanks held at the end of the caret's line, as the text here has
  // them: from offset `at`, after the line's text, which ends at `end`.
  struct Blanks {
    long end;
    int at, count;
    bool operator==(const Blanks&) const = default;
  };
  std::optional<Blanks> HeldBlanks() const;
  // Offsets of the text here and places in the control, held blanks
  // counted: a place within them is the line end and a part past it.
  int OffsetOf(Caret place, const std::optional<Blanks>& blanks) const;
  Caret PlaceOf(int offset, const std::optional<Blanks>& blanks) const;
  // The change of the held blanks since they were last reported; before a
  // change of the text they are reported gone, to come back after it.
  void ReportBlanks(bool beforeChange);

  // Walks the selections with their offsets: the count of non-empty ones,
  // and the one numbered `selectionIndex` into the two offsets.
  int Selections(int selectionIndex, int* startOffset, int* endOffset) const;

  TSynEdit* Editor() const;
  int TextCount() const;
  void EnsureIndex() const;
  bool AsciiLine(long line) const;
  int OffsetOf(long position) const;
  // The start of the character that holds code unit `offset`.
  long PositionOf(int offset) const;
  QString Range(long from, long to) const;
  void Replace(int startOffset, int endOffset, const QString& text);
  void ReportHeldChange();

  struct HeldChange {
    bool insertion;
    int offset;
    long position, length;
    QString text;  // of a removal
  };
  std::optional<HeldChange> FHeld;
  std::optional<Blanks> FBlanksReported;

  mutable bool FIndexed = false;
  int FCaretOffset = -1;
  int FSelectionStart = -1, FSelectionEnd = -1;
};
