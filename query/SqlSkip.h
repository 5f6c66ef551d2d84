#pragma once

#include <cstddef>
#include <string_view>

// The lexical parts that the text rules (parameter markers, the single-table
// outline) step over whole. Anything unterminated runs to the end of the text.

// Index just past the quoted part whose opening quote is at `open` (the
// closing quote, the same character, included).
inline std::size_t QuotedEnd(std::string_view s, std::size_t open) {
  const std::size_t close = s.find(s[open], open + 1);
  return close == std::string_view::npos ? s.size() : close + 1;
}

// Index just past the comment that starts at `i` ("--" up to the line break,
// which is not included; "/*" to "*/"), or `i` when none starts there.
inline std::size_t CommentEnd(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return i;
  if (s[i] == '-' && s[i + 1] == '-') {
    const std::size_t eol = s.find_first_of("\r\n", i + 2);
    return eol == std::string_view::npos ? s.size() : eol;
  }
  if (s[i] == '/' && s[i + 1] == '*') {
    const std::size_t close = s.find("*/", i + 2);
    return close == std::string_view::npos ? s.size() : close + 2;
  }
  return i;
}
