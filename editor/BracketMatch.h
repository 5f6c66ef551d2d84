#pragma once

#include "SqlTokenizer.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

// A place in the text: line and byte offset in the line, both from 0.
struct TextPoint {
  int line = 0;
  int column = 0;
  bool operator==(const TextPoint&) const = default;
};

// The lines the bracket rules read. The views Line() returns must stay valid
// for the whole search (the text does not change during it); StartState(i)
// is the colouring state at the start of line i and is asked only for lines
// up to the one the search starts in.
class SqlLineSource {
public:
  virtual ~SqlLineSource() = default;
  virtual int LineCount() = 0;
  virtual std::string_view Line(int line) = 0;
  virtual SqlLineState StartState(int line) = 0;
};

// No bound on how far a search may read.
constexpr std::size_t kWholeText = std::numeric_limits<std::size_t>::max();

// Bracket characters: ( ) [ ] { } and the single and double quote.
bool IsBracketChar(char c) noexcept;

// The partner of the bracket character at `at`, if it has one.
// - ( ) [ ] { } pair with the same kind, nesting counted, forward from an
//   opening and backward from a closing one. Brackets in the statement pair
//   only with brackets in the statement; a bracket inside a comment or a
//   string pairs only within that same comment or string.
// - A quote that begins or ends a string token pairs with the quote at the
//   token's other end; an unterminated string's opening quote and any other
//   quote have no partner.
// The bracket's own line is always read whole; of the other lines the search
// reads at most `maxOtherBytes` (each with its line break) and gives up
// beyond them, as if there were no partner.
std::optional<TextPoint> FindBracketPartner(SqlLineSource& source, TextPoint at,
                                            std::size_t maxOtherBytes = kWholeText);

struct BracketPair {
  TextPoint bracket;  // the one next to the caret
  TextPoint partner;
  SqlTokenKind context = SqlTokenKind::Symbol;  // the kind of token both lie in
};

// The pair to emphasise for a caret at `caret` (column = byte offset of the
// caret within the line): the character before the caret is looked at first,
// and if it is a bracket character the one after is not looked at.
std::optional<BracketPair> FindBracketEmphasis(SqlLineSource& source, TextPoint caret,
                                               std::size_t maxOtherBytes = kWholeText);
