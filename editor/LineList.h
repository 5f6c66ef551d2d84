#pragma once

#include <QByteArray>
#include <QString>

class QsciScintillaBase;

// The editor's line list. An editor may hold no line at all (a new editor,
// and after Clear), which the query text tells apart from one empty line.
class LineList {
public:
  // What the list needs of the editor it belongs to: text put in and taken
  // out through the list is never the user's edit.
  class Owner {
  public:
    virtual bool HoldsNoLine() const = 0;
    // Removes every line, forgets both histories and the bookmarks, puts
    // caret and anchor at line 1, column 1, scrolls to the top left.
    virtual void RemoveAllLines() = 0;
    // Appends one line, unrecorded, without moving the caret.
    virtual void AppendLine(const QByteArray& utf8) = 0;

  protected:
    ~Owner() = default;
  };

  LineList(const QsciScintillaBase& control, Owner& owner) : FControl(control), FOwner(owner) {}
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;

  int Count() const;
  // Line `index` (from 0) without its line break; "" outside the list.
  QString Strings(int index) const;
  QString operator[](int index) const { return Strings(index); }
  // Every line followed by CR LF, the last one included; "" when the editor
  // holds no line.
  QString Text() const;

  // When the editor holds at least one line: removes them all, discards the
  // undo and redo history and the bookmarks, puts caret and anchor at line 1,
  // column 1, scrolls to the top left and repaints. Otherwise nothing.
  void Clear();
  // Appends `line` unchanged (its blanks included) as the last line; not
  // recorded in the undo history, the caret does not move.
  void Add(const QString& line);

private:
  const QsciScintillaBase& FControl;
  Owner& FOwner;
};
