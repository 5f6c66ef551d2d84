#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The SQL colouring's token classes. The values are also the editor's style
// numbers, so they must stay small and dense.
enum class SqlTokenKind : std::uint8_t {
  Space = 0,     // blanks and control characters
  Comment,       // "--" to the line end, or "/* ... */"
  ReservedWord,  // a word from SqlReservedWords(), any letter case
  Identifier,    // any other word
  String,        // single-quoted, may span lines
  QuotedString,  // double-quoted, ends at the line end at the latest
  Variable,      // "@" and the word characters after it
  Number,
  Symbol,        // any other single character (one UTF-8 sequence)
};
inline constexpr int kSqlTokenKindCount = 9;

// What an unfinished token carries from the end of one line into the next.
enum class SqlLineState : std::uint8_t { Normal = 0, BlockComment = 1, String = 2 };

// One token, or the part of a token that lies on one line.
struct SqlToken {
  int start = 0;   // byte offset in the line
  int length = 0;  // in bytes, at least 1
  SqlTokenKind kind = SqlTokenKind::Space;
  bool continued = false;  // the part of a token that began on an earlier line
  bool carried = false;    // the token goes on in the next line
  bool closed = false;     // block comments and strings: the closing delimiter lies in this part
};

// Scans one line (UTF-8 bytes, without its line break) that begins in state
// `start`, appends its tokens to `tokens` in order, and returns the state at
// the line's end. The tokens cover the line without gap or overlap; an empty
// line yields no token and keeps the state.
SqlLineState TokenizeSqlLine(std::string_view line, SqlLineState start, std::vector<SqlToken>& tokens);

// True when `word` equals one of the reserved words, ignoring ASCII case.
bool IsSqlReservedWord(std::string_view word) noexcept;

// The reserved words, lower case, sorted by byte value.
const std::array<std::string_view, 373>& SqlReservedWords() noexcept;
