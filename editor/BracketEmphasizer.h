#pragma once

#include "BracketMatch.h"
#include "Carets.h"

#include <QFont>

#include <optional>
#include <utility>

class QsciScintillaBase;

// The bracket pair beside the caret, drawn bold in the look of the text it
// lies in (italic inside a comment) through the control's brace styles. The
// pairing rules are BracketMatch's.
//
// The emphasis follows every caret move, so its search is bounded: it reads
// the bracket's own line and at most kEmphasisReach bytes of the others (a
// few thousand lines of SQL, far more than a statement holds), which keeps a
// move beside an unmatched bracket cheap whatever the text's size. A partner
// further away is not emphasised; the match command searches the whole text.
class BracketEmphasizer {
public:
  static constexpr std::size_t kEmphasisReach = 256 * 1024;

  explicit BracketEmphasizer(const QsciScintillaBase& control) : FControl(control) {}
  BracketEmphasizer(const BracketEmphasizer&) = delete;
  BracketEmphasizer& operator=(const BracketEmphasizer&) = delete;

  // The pair for the main caret, its partner searched at most `reach` bytes
  // into the other lines. `highlighted`: the attached colouring stores the
  // state at each line start, which the search then reads.
  std::optional<BracketPair> Find(bool highlighted, std::size_t reach) const;
  // Finds the pair within kEmphasisReach and draws it; nothing is searched
  // again while caret and text stay as they were, nothing redrawn while the
  // pair stays the same.
  void Update(bool highlighted);
  // The text is about to change: the next Update searches again.
  void TextChanging() noexcept { FSearched.reset(); }
  // The emphasised pair as document positions, the bracket next to the
  // caret first.
  std::optional<std::pair<int, int>> Pair() const { return FPair; }
  // The pair's font: `drawn` in bold, at the density `dpi` it is drawn with.
  void SetFont(const QFont& drawn, int dpi);

private:
  void ApplyStyle(bool italic);

  const QsciScintillaBase& FControl;
  std::optional<std::pair<int, int>> FPair;
  struct Search {
    Caret caret;
    bool highlighted;
    bool operator==(const Search&) const = default;
  };
  std::optional<Search> FSearched;
  QFont FFont;
  int FDpi = 96;
  bool FItalic = false;
};
