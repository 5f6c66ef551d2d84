#pragma once

class QsciScintillaBase;

// A caret or an anchor: a document position and how far past the line end
// it stands.
struct Caret {
  long position = 0;
  long virtualSpace = 0;
  bool operator==(const Caret&) const = default;
};

// Reads and places the control's carets and anchors: the main selection's,
// and the corners of a column selection.
class Carets {
public:
  explicit Carets(const QsciScintillaBase& control) : FControl(control) {}

  Caret Main() const;
  Caret MainAnchor() const;
  // The one selection from `anchor` to `caret`; a column selection becomes
  // a normal one. The caret's column is remembered for vertical moves.
  void Set(Caret caret, Caret anchor) const;
  void Set(Caret caret) const { Set(caret, caret); }

  Caret RectangularCaret() const;
  Caret RectangularAnchor() const;
  // A column selection between the two corners.
  void SetRectangle(Caret caret, Caret anchor) const;

private:
  const QsciScintillaBase& FControl;
};
