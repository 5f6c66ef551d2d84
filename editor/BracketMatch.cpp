/*
 * Finds the partner of a bracket or quote by tokenizing SQL lines outward from it until the
 * nesting closes. PairAt scans the bracket's own line, looks up the token under it and picks one
 * of three searches: between symbols, inside one comment or string, or from one end of a string to
 * the other. The searches share a single ScannedLine, which is overwritten as they move from line
 * to line, and a ScanBudget that ends them early. Going forward, each line starts in the state the
 * last one ended in; going backward, the source is asked for the start state.
 */
#include "BracketMatch.h"

#include <vector>

namespace {

char PartnerChar(char c) noexcept {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    default: return c;
  }
}

bool IsOpening(char c) noexcept { return c == '(' || c == '[' || c == '{'; }

// How many bytes of lines other than the bracket's own a search may still
// read.
class ScanBudget {
public:
  explicit ScanBudget(std::size_t bytes) : FLeft(bytes) {}
  // Takes one line's bytes (with its line break); false once they do not fit.
  bool Take(std::size_t bytes) {
    // The extra byte makes empty lines cost something too, so a long run of them also ends the
    // search. With 10 left, two lines of 4 bytes use it up and even an empty third is refused.
    if (bytes + 1 > FLeft) return false;
    FLeft -= bytes + 1;
    return true;
  }

private:
  std::size_t FLeft;
};

// One line's text and its tokens.
struct ScannedLine {
  std::string_view text;
  std::vector<SqlToken> tokens;
  // Also the start state of the following line, which is how forward searches go on without asking
  // the source.
  SqlLineState endState = SqlLineState::Normal;

  void Scan(SqlLineSource& source, int line, SqlLineState start) {
    tokens.clear();
    text = source.Line(line);
    endState = TokenizeSqlLine(text, start, tokens);
  }

  // Scans another line than the bracket's own, if the budget allows.
  bool ScanWithin(SqlLineSource& source, int line, SqlLineState start, ScanBudget& budget) {
    // On false the tokens are empty and the end state is still that of the earlier line, so
    // callers stop at once.
    tokens.clear();
    text = source.Line(line);
    if (!budget.Take(text.size())) return false;
    endState = TokenizeSqlLine(text, start, tokens);
    return true;
  }

  // Gives -1 for a column between tokens or past the last one.
  int TokenAt(int column) const {
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (column >= tokens[i].start && column < tokens[i].start + tokens[i].length) return static_cast<int>(i);
    return -1;
  }
};

// Counts nesting of one bracket kind; true when the partner is reached.
class NestingCounter {
public:
  NestingCounter(char own, char partner) : FOwn(own), FPartner(partner) {}
  // FDepth counts the inner brackets still waiting for a partner; the starting bracket itself is
  // not fed in. From the first bracket of (a(b)c) the inner opening one raises it to 1, the next
  // closing one lowers it to 0, and the last one finds 0 and is the partner. Backward the roles
  // are swapped and the counting is the same.
  bool Step(char c) {
    if (c == FOwn) ++FDepth;
    else if (c == FPartner && FDepth-- == 0) return true;
    return false;
  }

private:
  char FOwn, FPartner;
  int FDepth = 0;
};

std::optional<TextPoint> CodeBracketPartner(SqlLineSource& source, ScannedLine& scanned, int line, int tokenIndex,
                                            char c, ScanBudget& budget) {
  NestingCounter counter(c, PartnerChar(c));
  // Only one-byte symbol tokens count, so a bracket within a comment or string does not disturb
  // the nesting of the statement.
  auto step = [&](const ScannedLine& l, const SqlToken& t) {
    return t.kind == SqlTokenKind::Symbol && t.length == 1 && counter.Step(l.text[t.start]);
  };
  if (IsOpening(c)) {
    for (std::size_t i = tokenIndex + 1; i < scanned.tokens.size(); ++i)
      if (step(scanned, scanned.tokens[i])) return TextPoint{line, scanned.tokens[i].start};
    const int count = source.LineCount();
    for (int l = line + 1; l < count; ++l) {
      if (!scanned.ScanWithin(source, l, scanned.endState, budget)) return std::nullopt;
      for (const SqlToken& t : scanned.tokens)
        if (step(scanned, t)) return TextPoint{l, t.start};
    }
    return std::nullopt;
  }
  for (int i = tokenIndex - 1; i >= 0; --i)
    if (step(scanned, scanned.tokens[i])) return TextPoint{line, scanned.tokens[i].start};
  for (int l = line - 1; l >= 0; --l) {
    // The line's start state cannot be derived from the line below it, so going up asks the source
    // for each line.
    if (!scanned.ScanWithin(source, l, source.StartState(l), budget)) return std::nullopt;
    for (auto it = scanned.tokens.rbegin(); it != scanned.tokens.rend(); ++it)
      if (step(scanned, *it)) return TextPoint{l, it->start};
  }
  return std::nullopt;
}

// A bracket inside a comment or string: searched within that token only,
// following it across lines while it is carried on.
std::optional<TextPoint> InTokenBracketPartner(SqlLineSource& source, ScannedLine& scanned, int line,
                                               int tokenIndex, int column, char c, ScanBudget& budget) {
  NestingCounter counter(c, PartnerChar(c));
  // A copy, because scanning another line clears the vector the token lives in.
  SqlToken t = scanned.tokens[tokenIndex];
  if (IsOpening(c)) {
    int from = column + 1;
    for (;;) {
      for (int k = from; k < t.start + t.length; ++k)
        if (counter.Step(scanned.text[k])) return TextPoint{line, k};
      // Without `carried` the token ends on this line, and so does the search. Otherwise the first
      // token of the next line that has tokens is its continuation.
      if (!t.carried) return std::nullopt;
      // The token goes on; empty lines inside it hold no part of it.
      do {
        if (++line >= source.LineCount()) return std::nullopt;
        if (!scanned.ScanWithin(source, line, scanned.endState, budget)) return std::nullopt;
      } while (scanned.tokens.empty());
      t = scanned.tokens.front();
      from = t.start;
    }
  }
  // The mirror image: starts left of the bracket, and `continued` says that the token began on an
  // earlier line, where its part is the last token.
  int to = column - 1;
  for (;;) {
    for (int k = to; k >= t.start; --k)
      if (counter.Step(scanned.text[k])) return TextPoint{line, k};
    if (!t.continued) return std::nullopt;
    do {
      if (--line < 0) return std::nullopt;
      if (!scanned.ScanWithin(source, line, source.StartState(line), budget)) return std::nullopt;
    } while (scanned.tokens.empty());
    t = scanned.tokens.back();
    to = t.start + t.length - 1;
  }
}

std::optional<TextPoint> QuotePartner(SqlLineSource& source, ScannedLine& scanned, int line, const SqlToken& t,
                                      int column, char quote, ScanBudget& budget) {
  const SqlTokenKind kind = quote == '\'' ? SqlTokenKind::String : SqlTokenKind::QuotedString;
  // A quote character inside a comment, or inside a string of the other quote kind, gets no
  // partner here.
  if (t.kind != kind) return std::nullopt;
  const int last = t.start + t.length - 1;
  const bool opening = column == t.start && !t.continued;
  // A lone opening quote is first and last byte at once and must not pass as the closing one. A
  // one-byte token that continues a string from the line above can be the closing quote. For 'ab'
  // starting at column 5, last is 8, so 5 and 8 lead to each other.
  const bool closing = column == last && t.closed && !(opening && t.length == 1);
  if (opening) {
    if (t.closed) return TextPoint{line, last};
    if (!t.carried) return std::nullopt;  // a double-quoted string cut off by the line end
    const int count = source.LineCount();
    for (int l = line + 1; l < count; ++l) {
      if (!scanned.ScanWithin(source, l, scanned.endState, budget)) return std::nullopt;
      if (scanned.tokens.empty()) continue;
      const SqlToken& first = scanned.tokens.front();
      // A line lying wholly inside the string has a first token that is not closed, and the search
      // goes on past it.
      if (first.closed) return TextPoint{l, first.start + first.length - 1};
    }
    return std::nullopt;
  }
  if (closing) {
    if (!t.continued) return TextPoint{line, t.start};
    for (int l = line - 1; l >= 0; --l) {
      if (!scanned.ScanWithin(source, l, source.StartState(l), budget)) return std::nullopt;
      if (scanned.tokens.empty()) continue;
      const SqlToken& end = scanned.tokens.back();
      // The first token met going up that is not continued holds the opening quote, at its start.
      if (!end.continued) return TextPoint{l, end.start};
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsBracketChar(char c) noexcept {
  switch (c) {
    case '(': case ')': case '[': case ']': case '{': case '}': case '\'': case '"': return true;
    default: return false;
  }
}

namespace {

// The partner of the bracket at `at`, with the kind of the token both lie in.
std::optional<BracketPair> PairAt(SqlLineSource& source, TextPoint at, std::size_t maxOtherBytes) {
  if (at.line < 0 || at.line >= source.LineCount()) return std::nullopt;
  ScannedLine scanned;
  scanned.Scan(source, at.line, source.StartState(at.line));
  const int index = scanned.TokenAt(at.column);
  // No token covers the column. Passing this check also means the column lies within the text,
  // which the next line indexes.
  if (index < 0) return std::nullopt;
  const char c = scanned.text[at.column];
  if (!IsBracketChar(c)) return std::nullopt;
  // Copied because the searches rescan into `scanned`, while the kind is still needed for the
  // result.
  const SqlToken t = scanned.tokens[index];
  ScanBudget budget(maxOtherBytes);
  std::optional<TextPoint> partner;
  if (c == '\'' || c == '"') {
    partner = QuotePartner(source, scanned, at.line, t, at.column, c, budget);
  } else {
    switch (t.kind) {
      case SqlTokenKind::Symbol: partner = CodeBracketPartner(source, scanned, at.line, index, c, budget); break;
      case SqlTokenKind::Comment:
      case SqlTokenKind::String:
      case SqlTokenKind::QuotedString:
        partner = InTokenBracketPartner(source, scanned, at.line, index, at.column, c, budget);
        break;
      default: break;
    }
  }
  if (!partner) return std::nullopt;
  return BracketPair{at, *partner, t.kind};
}

}  // namespace

std::optional<TextPoint> FindBracketPartner(SqlLineSource& source, TextPoint at, std::size_t maxOtherBytes) {
  const auto pair = PairAt(source, at, maxOtherBytes);
  if (!pair) return std::nullopt;
  return pair->partner;
}

std::optional<BracketPair> FindBracketEmphasis(SqlLineSource& source, TextPoint caret, std::size_t maxOtherBytes) {
  if (caret.line < 0 || caret.line >= source.LineCount()) return std::nullopt;
  const std::string_view text = source.Line(caret.line);
  const int size = static_cast<int>(text.size());
  // The caret sits between bytes, so a column equal to the size is valid here: in f(x) a caret at
  // 4 looks at the closing bracket in column 3 and gets column 1 as partner.
  if (caret.column > 0 && caret.column <= size && IsBracketChar(text[caret.column - 1]))
    return PairAt(source, {caret.line, caret.column - 1}, maxOtherBytes);
  // At the line end there is no byte after the caret, hence the strict comparison.
  if (caret.column >= 0 && caret.column < size && IsBracketChar(text[caret.column]))
    return PairAt(source, {caret.line, caret.column}, maxOtherBytes);
  return std::nullopt;
}
