// Feeds arbitrary bytes, split into lines at LF, to the bracket rules. For
// every bracket character (up to a bound, to keep each input quick) it
// checks that a partner found
//  - lies inside the text on a character that pairs with it ("(" with ")",
//    a quote with the same quote), after an opening and before a closing one;
//  - has the first bracket as its own partner;
// and, for carets around it, that the emphasis picks the character before
// the caret first and reports the same partner.
#include "BracketMatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Lines : public SqlLineSource {
public:
  explicit Lines(std::string_view text) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t lf = text.find('\n', from);
      FLines.push_back(text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
      if (lf == std::string_view::npos) break;
      from = lf + 1;
    }
    std::vector<SqlToken> tokens;
    SqlLineState state = SqlLineState::Normal;
    for (std::string_view line : FLines) {
      FStates.push_back(state);
      tokens.clear();
      state = TokenizeSqlLine(line, state, tokens);
    }
  }
  int LineCount() override { return static_cast<int>(FLines.size()); }
  std::string_view Line(int line) override {
    Check(line >= 0 && line < LineCount());
    return FLines[static_cast<std::size_t>(line)];
  }
  SqlLineState StartState(int line) override {
    Check(line >= 0 && line < LineCount());
    return FStates[static_cast<std::size_t>(line)];
  }

private:
  std::vector<std::string_view> FLines;
  std::vector<SqlLineState> FStates;
};

char Partner(char c) {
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

bool Before(TextPoint a, TextPoint b) { return a.line < b.line || (a.line == b.line && a.column < b.column); }

char At(Lines& lines, TextPoint p) {
  Check(p.line >= 0 && p.line < lines.LineCount());
  const std::string_view line = lines.Line(p.line);
  Check(p.column >= 0 && p.column < static_cast<int>(line.size()));
  return line[static_cast<std::size_t>(p.column)];
}

void CheckEmphasis(Lines& lines, TextPoint caret) {
  const auto pair = FindBracketEmphasis(lines, caret);
  const std::string_view line = lines.Line(caret.line);
  const int size = static_cast<int>(line.size());
  const bool before = caret.column > 0 && caret.column <= size && IsBracketChar(line[caret.column - 1]);
  const bool after = caret.column >= 0 && caret.column < size && IsBracketChar(line[caret.column]);
  if (!pair) {
    if (before) Check(!FindBracketPartner(lines, {caret.line, caret.column - 1}));
    else if (after) Check(!FindBracketPartner(lines, caret));
    return;
  }
  Check(before || after);
  Check(pair->bracket == (before ? TextPoint{caret.line, caret.column - 1} : caret));
  const auto partner = FindBracketPartner(lines, pair->bracket);
  Check(partner && *partner == pair->partner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Lines lines(text);
  int probes = 0;
  for (int l = 0; l < lines.LineCount() && probes < 16; ++l) {
    const std::string_view line = lines.Line(l);
    for (int c = 0; c < static_cast<int>(line.size()) && probes < 16; ++c) {
      const char ch = line[static_cast<std::size_t>(c)];
      if (!IsBracketChar(ch)) continue;
      ++probes;
      const TextPoint at{l, c};
      const auto partner = FindBracketPartner(lines, at);
      if (partner) {
        Check(!(*partner == at));
        Check(At(lines, *partner) == Partner(ch));
        if (ch == '(' || ch == '[' || ch == '{') Check(Before(at, *partner));
        if (ch == ')' || ch == ']' || ch == '}') Check(Before(*partner, at));
        const auto back = FindBracketPartner(lines, *partner);
        Check(back && *back == at);
      }
      CheckEmphasis(lines, at);
      CheckEmphasis(lines, {l, c + 1});
    }
  }
  // Places outside the text have no partner.
  Check(!FindBracketPartner(lines, {-1, 0}));
  Check(!FindBracketPartner(lines, {lines.LineCount(), 0}));
  Check(!FindBracketEmphasis(lines, {lines.LineCount(), 0}));
  return 0;
}
