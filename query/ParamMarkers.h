#pragma once

#include <string>
#include <string_view>
#include <vector>

// A text made ready for compiling: every parameter marker replaced by "?",
// and the markers' names in the order they appear.
struct ParamMarkerScan {
  std::string Sql;
  std::vector<std::string> Names;  // ":name" gives "name", ':"a b"' gives "a b", "?" gives ""
};

// Finds the parameter markers of `text`:
//  - ":name", the name running up to the next blank, CR, LF, tab, one of
//    , ; ( ) = + - * / \ [ ] | or the end of the text;
//  - ':"name"', the name being everything up to the next double quote;
//  - "?" (left as it is; a number after it stays too).
// Text in single quotes, double quotes and backticks and both kinds of
// comment ("--" to the end of the line, "/*" to "*/") are copied unchanged;
// an unterminated one runs to the end of the text. A colon followed by a
// colon ("::" is kept whole), an equals sign or a blank is no marker, and
// neither is a colon that is not followed by a name at all (":" at the end,
// ":(" or ':"' without its closing quote): those stay in the text for the
// engine to judge. Linear in the length of the text; never fails.
ParamMarkerScan ReplaceParamMarkers(std::string_view text);
