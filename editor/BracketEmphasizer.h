#pragma once

#include "BracketMatch.h"

#include <QFont>

#include <optional>
#include <utility>

class QsciScintillaBase;

// The bracket pair beside the caret, drawn bold in the look of the text it
// lies in (italic inside a comment) through the control's brace styles. The
// pairing rules are BracketMatch's.
class BracketEmphasizer {
public:
  explicit BracketEmphasizer(const QsciScintillaBase& control) : FControl(control) {}
  BracketEmphasizer(const BracketEmphasizer&) = delete;
  BracketEmphasizer& operator=(const BracketEmphasizer&) = delete;

  // The pair for the main caret. `highlighted`: the attached colouring
  // stores the state at each line start, which the search then reads.
  std::optional<BracketPair> Find(bool highlighted) const;
  // Finds the pair and draws it; nothing is redrawn when it stays the same.
  void Update(bool highlighted);
  // The emphasised pair as document positions, the bracket next to the
  // caret first.
  std::optional<std::pair<int, int>> Pair() const { return FPair; }
  // The pair's font: `drawn` in bold, at the density `dpi` it is drawn with.
  void SetFont(const QFont& drawn, int dpi);

private:
  void ApplyStyle(bool italic);

  const QsciScintillaBase& FControl;
  std::optional<std::pair<int, int>> FPair;
  QFont FFont;
  int FDpi = 96;
  bool FItalic = false;
};
