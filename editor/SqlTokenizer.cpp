#include "SqlTokenizer.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::array<std::string_view, 373> kReservedWords = {
    "absolute", "action", "add", "after", "alias", "all", "allocate", "alter", "and", "any", "are",
    "arith_overflow", "as", "asc", "assertion", "async", "at", "authorization", "avg", "before",
    "begin", "between", "bit", "bit_length", "boolean", "both", "breadth", "break", "browse",
    "bulk", "by", "call", "cascade", "cascaded", "case", "cast", "catalog", "char", "char_convert",
    "char_length", "character", "character_length", "check", "checkpoint", "close", "clustered",
    "coalesce", "collate", "collation", "column", "commit", "completion", "compute", "confirm",
    "connect", "connection", "constraint", "constraints", "continue", "controlrow", "convert",
    "corresponding", "count", "create", "cross", "current", "current_date", "current_time",
    "current_timestamp", "current_user", "cursor", "cycle", "data", "database", "date", "day",
    "dbcc", "deallocate", "dec", "decimal", "declare", "default", "deferrable", "deferred",
    "delete", "depth", "desc", "describe", "descriptor", "diagnostics", "dictionary", "dis",
    "disconnect", "distinct", "domain", "double", "drop", "dummy", "dump", "each", "else", "elseif",
    "en", "end", "endtran", "equals", "errlvl", "errordata", "errorexit", "escape", "except",
    "exception", "exclusive", "exec", "execute", "exists", "exit", "exp_row_size", "external",
    "extract", "false", "fetch", "fillfactor", "first", "float", "for", "foreign", "found", "from",
    "full", "general", "get", "global", "go", "goto", "grant", "group", "having", "holdlock",
    "hour", "identity", "identity_gap", "identity_insert", "identity_start", "if", "ignore",
    "immediate", "in", "index", "indicator", "initially", "inner", "input", "insensitive", "insert",
    "install", "int", "integer", "intersect", "interval", "into", "is", "isolation", "jar", "join",
    "key", "kill", "language", "last", "leading", "leave", "left", "less", "level", "like", "limit",
    "lineno", "load", "local", "lock", "loop", "lower", "match", "max", "max_rows_per_page", "min",
    "minute", "mirror", "mirrorexit", "modify", "module", "month", "names", "national", "natural",
    "nchar", "new", "next", "no", "noholdlock", "nonclustered", "none", "not", "null", "nullif",
    "numeric", "numeric_truncation", "object", "octet_length", "of", "off", "offsets", "oid", "old",
    "on", "once", "online", "only", "open", "operation", "operators", "option", "or", "order",
    "others", "outer", "output", "over", "overlaps", "pad", "parameters", "partial", "partition",
    "pendant", "perm", "permanent", "plan", "position", "precision", "preorder", "prepare",
    "preserve", "primary", "print", "prior", "private", "privileges", "proc", "procedure",
    "processexit", "protected", "proxy_table", "public", "quiesce", "raiserror", "read", "readpast",
    "readtext", "real", "reconfigure", "recursive", "ref", "reference", "referencing", "relative",
    "remove", "reorg", "replace", "replication", "reservepagegap", "resignal", "restrict", "return",
    "returns", "revoke", "right", "role", "rollback", "routine", "row", "rowcount", "rows", "rule",
    "save", "savepoint", "schema", "scroll", "search", "second", "section", "select", "sensitive",
    "sequence", "session_user", "set", "setuser", "shared", "shutdown", "signal", "similar", "size",
    "smallint", "some", "space", "sql", "sqlcode", "sqlerror", "sqlexception", "sqlstate",
    "statistics", "stripe", "structure", "substring", "sum", "syb_identity", "syb_restree",
    "system_user", "table", "temp", "temporary", "test", "textsize", "then", "there", "time",
    "timestamp", "timezone_hour", "timezone_minute", "to", "trailing", "tran", "transaction",
    "translate", "translation", "trigger", "trim", "true", "truncate", "tsequal", "type", "under",
    "union", "unique", "unknown", "unpartition", "update", "upper", "usage", "use", "user",
    "user_option", "using", "value", "values", "varchar", "variable", "varying", "view", "virtual",
    "visible", "wait", "waitfor", "when", "whenever", "where", "while", "with", "without", "work",
    "write", "writetext", "year", "zone",
};
// Order is by byte value, so '_' comes before the letters and "char_convert" before "character".
// The lookup does not depend on it, but SqlReservedWords promises it. An array size larger than
// the number of words fails here too, because the empty views left at the end sort before "zone".
static_assert(std::is_sorted(kReservedWords.begin(), kReservedWords.end()), "the list is kept sorted");

// This sizes the buffer in IsSqlReservedWord. A longer word added to the list without raising it
// would be refused before the lookup.
constexpr std::size_t kLongestReservedWord = 18;  // numeric_truncation

constexpr bool IsLetter(unsigned char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }
// '#' and '$' continue a word but cannot begin one: "tmp#1" is one identifier, while "#tmp" gives
// a symbol and then an identifier. Bytes from 0x80 up are not word characters, so an accented
// letter splits a word.
constexpr bool IsWordChar(unsigned char c) noexcept {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '#' || c == '$';
}
// Rule 8: a blank or any control character.
constexpr bool IsWhite(unsigned char c) noexcept { return c <= 0x20 || c == 0x7F; }

class LineScanner {
public:
  LineScanner(std::string_view line, std::vector<SqlToken>& tokens) : FLine(line), FTokens(tokens) {}

  // First finishes what the previous line left open, then scans from i. Each branch of the loop
  // pushes a token starting at i and moves i to its end, which is at least one byte further on;
  // that keeps the tokens free of gaps and the loop finite.
  SqlLineState Run(SqlLineState state) {
    std::size_t i = 0;
    if (state == SqlLineState::BlockComment) {
      const std::size_t close = FLine.find("*/");
      if (close == std::string_view::npos) return Unfinished(0, SqlTokenKind::Comment, true, state);
      Push(0, close + 2, SqlTokenKind::Comment, true, false, true);
      i = close + 2;
    } else if (state == SqlLineState::String) {
      const std::size_t close = FLine.find('\'');
      if (close == std::string_view::npos) return Unfinished(0, SqlTokenKind::String, true, state);
      Push(0, close + 1, SqlTokenKind::String, true, false, true);
      i = close + 1;
    }
    while (i < FLine.size()) {
      const auto c = static_cast<unsigned char>(FLine[i]);
      // At the last byte next is 0, which matches no second character of a delimiter, so a lone
      // '-' or '/' there becomes a symbol.
      const unsigned char next = i + 1 < FLine.size() ? static_cast<unsigned char>(FLine[i + 1]) : 0;
      if (c == '-' && next == '-') {
        Push(i, FLine.size(), SqlTokenKind::Comment);
        return SqlLineState::Normal;
      }
      if (c == '/' && next == '*') {
        const std::size_t close = FLine.find("*/", i + 2);
        if (close == std::string_view::npos)
          return Unfinished(i, SqlTokenKind::Comment, false, SqlLineState::BlockComment);
        Push(i, close + 2, SqlTokenKind::Comment, false, false, true);
        i = close + 2;
      } else if (c == '\'') {
        // A doubled quote needs no special case. 'it''s' gives two adjacent String tokens, 'it'
        // and 's', which look like one, and the state at the line end comes out the same.
        const std::size_t close = FLine.find('\'', i + 1);
        if (close == std::string_view::npos) return Unfinished(i, SqlTokenKind::String, false, SqlLineState::String);
        Push(i, close + 1, SqlTokenKind::String, false, false, true);
        i = close + 1;
      } else if (c == '"') {
        i = QuotedString(i);
      } else if (IsLetter(c) || c == '_') {
        const std::size_t end = WordEnd(i + 1);
        Push(i, end, IsSqlReservedWord(FLine.substr(i, end - i)) ? SqlTokenKind::ReservedWord : SqlTokenKind::Identifier);
        i = end;
      } else if (c == '@') {
        // The '@' counts as a token even with no word behind it. "@@rowcount" therefore gives two
        // Variable tokens, "@" and "@rowcount".
        const std::size_t end = WordEnd(i + 1);
        Push(i, end, SqlTokenKind::Variable);
        i = end;
      } else if (IsDigit(c)) {
        const std::size_t end = NumberEnd(i);
        Push(i, end, SqlTokenKind::Number);
        i = end;
      } else if (IsWhite(c)) {
        std::size_t end = i + 1;
        while (end < FLine.size() && IsWhite(static_cast<unsigned char>(FLine[end]))) ++end;
        Push(i, end, SqlTokenKind::Space);
        i = end;
      } else {
        // One character: an ASCII byte, or a UTF-8 lead byte with its continuation bytes.
        std::size_t end = i + 1;
        // A three-byte character such as the euro sign gives one token of length 3. Only
        // continuation bytes are taken, four bytes in all at most, so a cut-off sequence does not
        // swallow the ASCII after it; a stray continuation byte is a symbol by itself.
        if (c >= 0xC0)
          while (end < FLine.size() && end < i + 4 && (static_cast<unsigned char>(FLine[end]) & 0xC0) == 0x80) ++end;
        Push(i, end, SqlTokenKind::Symbol);
        i = end;
      }
    }
    return SqlLineState::Normal;
  }

private:
  void Push(std::size_t start, std::size_t end, SqlTokenKind kind, bool continued = false, bool carried = false,
            bool closed = false) {
    FTokens.push_back({static_cast<int>(start), static_cast<int>(end - start), kind, continued, carried, closed});
  }

  // A comment or string that runs past the line end.
  SqlLineState Unfinished(std::size_t start, SqlTokenKind kind, bool continued, SqlLineState carry) {
    // Only an empty line inside an open comment or string fails this test; pushing there would
    // make a token of length 0.
    if (start < FLine.size()) Push(start, FLine.size(), kind, continued, true, false);
    return carry;
  }

  // Rule 4: the first double quote that is neither doubled by the next
  // character nor preceded by a backslash ends the string; else the line end.
  std::size_t QuotedString(std::size_t open) {
    for (std::size_t j = open + 1; j < FLine.size(); ++j) {
      if (FLine[j] != '"') continue;
      const bool doubled = j + 1 < FLine.size() && FLine[j + 1] == '"';
      // In "a\"b" the quote at index 3 follows a backslash and is passed over, so the string ends
      // at index 5. Since j starts behind the opening quote, j - 1 stays inside the token.
      if (!doubled && FLine[j - 1] != '\\') {
        Push(open, j + 1, SqlTokenKind::QuotedString, false, false, true);
        return j + 1;
      }
    }
    // Unlike a single-quoted string this one is not carried over: Run finds itself at the line end
    // and returns Normal.
    Push(open, FLine.size(), SqlTokenKind::QuotedString);
    return FLine.size();
  }

  std::size_t WordEnd(std::size_t from) const {
    while (from < FLine.size() && IsWordChar(static_cast<unsigned char>(FLine[from]))) ++from;
    return from;
  }

  std::size_t DigitsEnd(std::size_t from) const {
    while (from < FLine.size() && IsDigit(static_cast<unsigned char>(FLine[from]))) ++from;
    return from;
  }

  // Rule 7: digits, a point not followed by a second point with its digits,
  // then an exponent letter with an optional sign and digits.
  std::size_t NumberEnd(std::size_t from) const {
    std::size_t j = DigitsEnd(from);
    // "1.5" is one number and "7." keeps its point, but "1..5" stops after the 1, leaving two
    // symbols and the number 5.
    if (j < FLine.size() && FLine[j] == '.' && !(j + 1 < FLine.size() && FLine[j + 1] == '.')) j = DigitsEnd(j + 1);
    if (j < FLine.size() && (FLine[j] == 'e' || FLine[j] == 'E')) {
      ++j;
      if (j < FLine.size() && (FLine[j] == '+' || FLine[j] == '-')) ++j;
      j = DigitsEnd(j);
    }
    return j;
  }

  // Both members borrow from the caller, so a scanner may live no longer than the call that made
  // it.
  std::string_view FLine;
  std::vector<SqlToken>& FTokens;
};

}  // namespace

SqlLineState TokenizeSqlLine(std::string_view line, SqlLineState start, std::vector<SqlToken>& tokens) {
  return LineScanner(line, tokens).Run(start);
}

namespace {

// Lookup by an open-addressing table of the words, four times as many slots
// as words, so that most words are found or refused with one comparison.
class ReservedWordTable {
public:
  ReservedWordTable() {
    for (std::string_view w : kReservedWords) {
      std::size_t i = Hash(w) & kMask;
      while (!FSlots[i].empty()) i = (i + 1) & kMask;
      FSlots[i] = w;
    }
  }

  bool Contains(std::string_view lower) const noexcept {
    for (std::size_t i = Hash(lower) & kMask;; i = (i + 1) & kMask) {
      // Words are never removed and were placed along this same path, so the first free slot
      // proves that the word is absent.
      if (FSlots[i].empty()) return false;
      if (FSlots[i] == lower) return true;
    }
  }

private:
  // The mask replaces a division only while kSlots is a power of two. There must also be more
  // slots than words, or the search for an absent word would never meet a free slot and end.
  static constexpr std::size_t kSlots = 2048, kMask = kSlots - 1;
  static std::size_t Hash(std::string_view s) noexcept {
    std::uint32_t h = 2166136261u;  // FNV-1a
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed. The product
    // is meant to wrap at 32 bits.
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
  }
  std::array<std::string_view, kSlots> FSlots{};
};

}  // namespace

bool IsSqlReservedWord(std::string_view word) noexcept {
  // The length test has to come before the copy, as it is what keeps the writes within the buffer.
  if (word.empty() || word.size() > kLongestReservedWord) return false;
  char lower[kLongestReservedWord];
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    // Only ASCII letters are folded, whatever the locale; digits, '_' and other bytes pass through
    // as they are.
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Built by the first call that gets this far; the language makes that initialisation
  // thread-safe, and afterwards the table is only read. Its views point into string literals,
  // which outlive it.
  static const ReservedWordTable table;
  return table.Contains(std::string_view(lower, word.size()));
}

// The size is part of the returned type, so adding a word means changing 373 here, in the header
// and at the array.
const std::array<std::string_view, 373>& SqlReservedWords() noexcept { return kReservedWords; }
