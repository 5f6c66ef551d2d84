// Feeds arbitrary bytes, split into lines at LF, to the bracket rules, and
// compares every bracket's partner (up to a bound of brackets, to keep each
// input quick) with a reference model written from the rule, not from the
// search: the text is cut into its contexts (the statement, and each comment
// or string token as a whole, across lines), and in each context every
// opening bracket is matched with a stack per kind, as nesting pairs them; a
// quote pairs only as the two ends of a closed string token. For carets
// around each bracket it also checks that the emphasis picks the character
// before the caret first and reports the same partner.
#include "BracketMatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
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

// The rule's bracket characters; an opening bracket and its closing one
// stand side by side.
constexpr std::string_view kPairs = "()[]{}";
constexpr std::string_view kQuotes = "'\"";

// What the rule says each bracket's partner is, for the whole text.
class Model {
public:
  explicit Model(Lines& lines) {
    struct Place {
      TextPoint at;
      char c;
    };
    // The characters of each context in text order: [0] the statement, then
    // one per comment or string token.
    std::vector<std::vector<Place>> contexts(1);
    std::vector<SqlToken> tokens;
    int open = -1;  // the context of a token carried into the next line
    for (int l = 0; l < lines.LineCount(); ++l) {
      const std::string_view line = lines.Line(l);
      tokens.clear();
      TokenizeSqlLine(line, lines.StartState(l), tokens);
      for (const SqlToken& t : tokens) {
        const bool inToken = t.kind == SqlTokenKind::Comment || t.kind == SqlTokenKind::String ||
                             t.kind == SqlTokenKind::QuotedString;
        int context = 0;
        if (inToken) {
          if (!t.continued || open < 0) {
            contexts.emplace_back();
            open = static_cast<int>(contexts.size()) - 1;
          }
          context = open;
          if (!t.carried) open = -1;
        } else if (t.kind != SqlTokenKind::Symbol) {
          continue;
        }
        for (int k = t.start; k < t.start + t.length; ++k)
          contexts[static_cast<std::size_t>(context)].push_back({{l, k}, line[static_cast<std::size_t>(k)]});
        if (inToken && (t.kind == SqlTokenKind::String || t.kind == SqlTokenKind::QuotedString)) {
          if (!t.continued) FStringStart = {l, t.start};
          if (t.closed && !t.carried) {
            const TextPoint end{l, t.start + t.length - 1};
            if (!(end == FStringStart)) Pair(FStringStart, end);
          }
        }
      }
    }
    for (const std::vector<Place>& context : contexts)
      for (std::size_t kind = 0; kind < kPairs.size(); kind += 2) {
        std::vector<TextPoint> opened;
        for (const Place& p : context) {
          if (p.c == kPairs[kind]) {
            opened.push_back(p.at);
          } else if (p.c == kPairs[kind + 1] && !opened.empty()) {
            Pair(opened.back(), p.at);
            opened.pop_back();
          }
        }
      }
  }

  std::optional<TextPoint> PartnerOf(TextPoint at) const {
    for (const auto& [a, b] : FPairs) {
      if (a == at) return b;
      if (b == at) return a;
    }
    return std::nullopt;
  }

private:
  void Pair(TextPoint a, TextPoint b) { FPairs.emplace_back(a, b); }
  std::vector<std::pair<TextPoint, TextPoint>> FPairs;
  TextPoint FStringStart;
};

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
  static const bool kBracketsAsTheRuleSays = [] {
    for (int c = 0; c < 256; ++c) {
      const char ch = static_cast<char>(c);
      const bool listed = kPairs.find(ch) != std::string_view::npos || kQuotes.find(ch) != std::string_view::npos;
      Check(IsBracketChar(ch) == listed);
    }
    return true;
  }();
  (void)kBracketsAsTheRuleSays;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Lines lines(text);
  const Model model(lines);
  int probes = 0;
  for (int l = 0; l < lines.LineCount() && probes < 16; ++l) {
    const std::string_view line = lines.Line(l);
    for (int c = 0; c < static_cast<int>(line.size()) && probes < 16; ++c) {
      const char ch = line[static_cast<std::size_t>(c)];
      if (kPairs.find(ch) == std::string_view::npos && kQuotes.find(ch) == std::string_view::npos) continue;
      ++probes;
      const TextPoint at{l, c};
      Check(FindBracketPartner(lines, at) == model.PartnerOf(at));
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
