/*
 * Splitting text and rejoining it turns each line break into CR LF and drops a final one.
 */
#include "SqlLines.h"

std::vector<std::string> SplitSqlLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text, start, i - start);
    // Without this step, the LF of a CR LF pair would add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // After "a\n" start equals the size, 2, so no empty line follows.
  if (start < text.size()) lines.emplace_back(text, start);
  return lines;
}

std::string JoinSqlLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}
