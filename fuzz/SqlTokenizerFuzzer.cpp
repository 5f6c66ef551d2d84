// Feeds arbitrary bytes, split into lines at LF, to the editor's SQL
// tokenizer: every line once from each of the three line states, and the
// text as a whole with the state carried from line to line. For every input:
//  - the tokens cover the line in order without gap or overlap, each at
//    least one byte; an empty line yields none and keeps its state;
//  - only the first token continues an earlier line, and it does exactly
//    when the line starts inside a comment or string, as that kind;
//  - only the last token is carried on, and exactly when the returned state
//    is not Normal, as the kind that state names;
//  - each token's text fits its kind, and the reserved-word lookup agrees
//    with a plain search of the word list.
#include "SqlTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsWhite(unsigned char c) { return c <= 0x20 || c == 0x7F; }

bool InWordList(std::string_view word) {
  std::string lower(word);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto& words = SqlReservedWords();
  return std::binary_search(words.begin(), words.end(), std::string_view(lower));
}

SqlTokenKind CarriedKind(SqlLineState state) {
  return state == SqlLineState::BlockComment ? SqlTokenKind::Comment : SqlTokenKind::String;
}

SqlLineState CheckLine(std::string_view line, SqlLineState start) {
  std::vector<SqlToken> tokens;
  const SqlLineState end = TokenizeSqlLine(line, start, tokens);
  if (line.empty()) {
    Check(tokens.empty());
    Check(end == start);
    return end;
  }
  Check(!tokens.empty());
  int at = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const SqlToken& t = tokens[i];
    Check(t.start == at);
    Check(t.length >= 1);
    at += t.length;
    Check(at <= static_cast<int>(line.size()));
    const std::string_view text = line.substr(static_cast<std::size_t>(t.start), static_cast<std::size_t>(t.length));
    Check(static_cast<int>(t.kind) < kSqlTokenKindCount);

    Check(t.continued == (i == 0 && start != SqlLineState::Normal));
    if (t.continued) Check(t.kind == CarriedKind(start));
    Check(!t.carried || i + 1 == tokens.size());
    if (t.closed) {
      Check(!t.carried);
      Check(t.kind == SqlTokenKind::Comment || t.kind == SqlTokenKind::String ||
            t.kind == SqlTokenKind::QuotedString);
    }

    const auto first = static_cast<unsigned char>(text.front());
    switch (t.kind) {
      case SqlTokenKind::Space:
        for (char c : text) Check(IsWhite(static_cast<unsigned char>(c)));
        break;
      case SqlTokenKind::Comment:
        if (!t.continued) Check(text.starts_with("--") || text.starts_with("/*"));
        if (t.closed) Check(text.ends_with("*/") && (t.continued || text.size() >= 4));
        break;
      case SqlTokenKind::String:
        if (!t.continued) Check(first == '\'');
        if (t.closed) Check(text.back() == '\'' && (t.continued || text.size() >= 2));
        // A single-quoted string ends at its first quote after the opening one.
        Check(text.substr(t.continued ? 0 : 1, text.size() - (t.continued ? 0 : 1) - (t.closed ? 1 : 0))
                  .find('\'') == std::string_view::npos);
        break;
      case SqlTokenKind::QuotedString:
        Check(first == '"');
        Check(!t.carried);
        break;
      case SqlTokenKind::ReservedWord:
        Check(InWordList(text));
        Check(IsSqlReservedWord(text));
        break;
      case SqlTokenKind::Identifier:
        Check((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_');
        Check(!InWordList(text));
        Check(!IsSqlReservedWord(text));
        break;
      case SqlTokenKind::Variable:
        Check(first == '@');
        break;
      case SqlTokenKind::Number:
        Check(first >= '0' && first <= '9');
        break;
      case SqlTokenKind::Symbol:
        Check(text.size() <= 4);
        Check(!IsWhite(first));
        break;
    }
  }
  Check(at == static_cast<int>(line.size()));
  const SqlToken& last = tokens.back();
  Check(last.carried == (end != SqlLineState::Normal));
  if (last.carried) Check(last.kind == CarriedKind(end));
  return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the state the first line starts in.
  const auto firstState = static_cast<SqlLineState>(data[0] % 3);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', from);
    lines.push_back(text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
    if (lf == std::string_view::npos) break;
    from = lf + 1;
  }

  SqlLineState state = firstState;
  for (std::string_view line : lines) {
    for (int s = 0; s < 3; ++s) CheckLine(line, static_cast<SqlLineState>(s));
    state = CheckLine(line, state);
  }
  return 0;
}
