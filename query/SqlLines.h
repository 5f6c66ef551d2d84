#pragma once

#include <string>
#include <vector>

// A query's text as its lines: split at CR, LF or CR LF (a final line break
// makes no empty last line), and joined again with CR LF.
std::vector<std::string> SplitSqlLines(const std::string& text);
std::string JoinSqlLines(const std::vector<std::string>& lines);
