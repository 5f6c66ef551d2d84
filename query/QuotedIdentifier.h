#pragma once

#include <string>
#include <string_view>

// A name as an SQL identifier in double quotes, inner quotes doubled, so that
// keywords, blanks and quotes in it stay part of the name.
inline std::string QuotedIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}
