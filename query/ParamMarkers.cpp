/*
 * One pass over the text builds the output and the name list together. Quoted parts and comments
 * are tried first, so a colon or question mark inside them is never taken for a marker. Each
 * marker adds one entry to the names, repeats included, so entry n belongs to the n-th marker.
 */
#include "ParamMarkers.h"

#include "SqlSkip.h"

namespace {

// Any character not listed stays in the name: ":a.b" gives "a.b".
bool EndsMarkerName(char c) {
  switch (c) {
    case ' ': case '\r': case '\n': case '\t':
    case ',': case ';': case '(': case ')': case '=': case '+': case '-': case '*':
    case '/': case '\\': case '[': case ']': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

ParamMarkerScan ReplaceParamMarkers(std::string_view text) {
  ParamMarkerScan out;
  out.Sql.reserve(text.size());
  std::size_t i = 0;
  // Copies text[from, to) unchanged.
  auto copy = [&](std::size_t from, std::size_t to) { out.Sql.append(text.substr(from, to - from)); };

  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '`') {
      const std::size_t end = QuotedEnd(text, i);
      copy(i, end);
      i = end;
      continue;
    }
    // An end equal to i means no comment starts here, so a lone "-" or "/" falls through as
    // ordinary text.
    if (const std::size_t end = CommentEnd(text, i); end != i) {
      copy(i, end);
      i = end;
      continue;
    }
    if (c == '?') {
      out.Sql += '?';
      out.Names.emplace_back();
      ++i;
      continue;
    }
    if (c != ':') {
      out.Sql += c;
      ++i;
      continue;
    }

    // A colon: a marker, or left as it is.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (i + 1 >= text.size() || next == '=' || next == ' ') {
      out.Sql += ':';
      ++i;
      continue;
    }
    // Both colons are consumed at once; otherwise the second would start a marker, and "x::int"
    // would yield the name "int".
    if (next == ':') {
      out.Sql.append("::");
      i += 2;
      continue;
    }
    if (next == '"') {
      const std::size_t close = text.find('"', i + 2);
      if (close == std::string_view::npos || close == i + 2) {
        // No name in quotes: the quote is then an ordinary quoted part.
        out.Sql += ':';
        ++i;
        continue;
      }
      out.Names.emplace_back(text.substr(i + 2, close - (i + 2)));
      out.Sql += '?';
      i = close + 1;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && !EndsMarkerName(text[end])) ++end;
    if (end == i + 1) {
      out.Sql += ':';
      ++i;
      continue;
    }
    out.Names.emplace_back(text.substr(i + 1, end - (i + 1)));
    out.Sql += '?';
    i = end;
  }
  return out;
}
