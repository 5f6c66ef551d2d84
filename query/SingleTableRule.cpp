#include "SingleTableRule.h"

#include "AsciiCase.h"
#include "SqlSkip.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What comes directly after a word.
enum class Follow { Blank, Comma, Paren, Quote, Comment, Word, End };

struct Word {
  std::string_view Text;
  bool Bare = true;   // neither parenthesised nor quoted
  bool Paren = false;
  Follow Next = Follow::End;
  bool EndsStatement = false;
};

class OutlineReader {
public:
  explicit OutlineReader(std::string_view s) : S(s) {}

  // The next word of the statement; nothing once the statement has ended.
  std::optional<Word> Next() {
    if (Ended) return std::nullopt;
    SkipFiller(true);
    if (P >= S.size() || S[P] == ';') {
      Ended = true;
      return std::nullopt;
    }
    Word w;
    const std::size_t start = P;
    const char c = S[P];
    if (c == '(') {
      P = SkipParenthesised(P);
      w.Bare = false;
      w.Paren = true;
    } else if (c == '"' || c == '`') {
      P = SkipQuoted(P);
      w.Bare = false;
    } else {
      while (P < S.size() && !EndsBareWord(P)) ++P;
    }
    w.Text = S.substr(start, P - start);
    w.Next = FollowAt(P);
    w.EndsStatement = w.Next == Follow::End || EndsAhead();
    if (w.EndsStatement) Ended = true;
    return w;
  }

private:
  bool CommentAt(std::size_t i) const {
    return i + 1 < S.size() && ((S[i] == '-' && S[i + 1] == '-') || (S[i] == '/' && S[i + 1] == '*'));
  }

  std::size_t SkipComment(std::size_t i) const { return CommentEnd(S, i); }
  std::size_t SkipQuoted(std::size_t open) const { return QuotedEnd(S, open); }

  // Past the ')' that closes the '(' at `open`, or the end of the text.
  std::size_t SkipParenthesised(std::size_t open) const {
    std::size_t depth = 0;
    std::size_t i = open;
    while (i < S.size()) {
      const char c = S[i];
      if (c == '\'' || c == '"' || c == '`') {
        i = SkipQuoted(i);
      } else if (CommentAt(i)) {
        i = SkipComment(i);
      } else {
        ++i;
        if (c == '(') {
          ++depth;
        } else if (c == ')' && --depth == 0) {
          return i;
        }
      }
    }
    return i;
  }

  bool EndsBareWord(std::size_t i) const {
    const char c = S[i];
    return IsBlank(c) || c == ',' || c == ';' || c == '(' || c == '"' || c == '`' || c == '\'' ||
           CommentAt(i);
  }

  Follow FollowAt(std::size_t i) const {
    if (i >= S.size() || S[i] == ';') return Follow::End;
    const char c = S[i];
    if (IsBlank(c)) return Follow::Blank;
    if (c == ',') return Follow::Comma;
    if (c == '(') return Follow::Paren;
    if (c == '"' || c == '`' || c == '\'') return Follow::Quote;
    if (CommentAt(i)) return Follow::Comment;
    return Follow::Word;
  }

  // Skips blanks, comments and single-quoted text (and commas when
  // `commas`); stops at anything else.
  std::size_t FillerEnd(std::size_t i, bool commas) const {
    while (i < S.size()) {
      const char c = S[i];
      if (IsBlank(c) || (commas && c == ',')) {
        ++i;
      } else if (c == '\'') {
        i = SkipQuoted(i);
      } else if (CommentAt(i)) {
        i = SkipComment(i);
      } else {
        break;
      }
    }
    return i;
  }

  void SkipFiller(bool commas) { P = FillerEnd(P, commas); }

  // Whether only filler stands between here and a semicolon or the end.
  // The filler is scanned again by the next call, so the reading stays linear.
  bool EndsAhead() const {
    const std::size_t i = FillerEnd(P, false);
    return i >= S.size() || S[i] == ';';
  }

  std::string_view S;
  std::size_t P = 0;
  bool Ended = false;
};

bool IsKeyword(const Word& w, std::string_view keyword) { return w.Bare && EqualsNoCase(w.Text, keyword); }

bool IsClauseAfterTable(const Word& w) {
  return IsKeyword(w, "GROUP") || IsKeyword(w, "ORDER") || IsKeyword(w, "LIMIT") || IsKeyword(w, "ROWS");
}

}  // namespace

std::optional<std::string> SingleTableName(std::string_view sql) {
  OutlineReader reader(sql);

  std::optional<Word> w = reader.Next();
  if (!w || !IsKeyword(*w, "SELECT")) return std::nullopt;

  do {
    w = reader.Next();
    if (!w) return std::nullopt;
  } while (!IsKeyword(*w, "FROM"));

  const std::optional<Word> table = reader.Next();
  if (!table || table->Paren) return std::nullopt;
  if (table->Next == Follow::Comma || table->Next == Follow::Paren || table->Next == Follow::Word)
    return std::nullopt;
  std::string name(table->Text);

  // Rule 3: up to and including the first WHERE/GROUP/ORDER/LIMIT/ROWS or the
  // statement's last word.
  for (;;) {
    w = reader.Next();
    if (!w) return name;
    if (IsKeyword(*w, "JOIN") || w->Paren || w->Next == Follow::Comma || w->Next == Follow::Paren)
      return std::nullopt;
    if (IsKeyword(*w, "WHERE")) break;
    if (IsClauseAfterTable(*w)) return name;
  }

  // Rule 4: no UNION in the WHERE part.
  for (;;) {
    w = reader.Next();
    if (!w || IsClauseAfterTable(*w)) return name;
    if (IsKeyword(*w, "UNION")) return std::nullopt;
  }
}
