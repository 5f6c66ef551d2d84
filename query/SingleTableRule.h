#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads the outline of the first statement of `sql` word by word and tells
// whether it is a plain read of one table, and which.
//
// Words are separated by blanks, tabs, CR and LF, by commas, and by a
// semicolon or the end of the text, either of which ends the statement. A
// parenthesised part (nesting counted; quotes and comments inside it do not
// count their parentheses) and a part in double quotes or backticks (quotes
// included) are each one word. Single-quoted text and comments ("--" to the
// end of the line, "/*" to "*/") are skipped like blanks. Anything left
// unterminated runs to the end of the text. Keywords are compared ignoring
// ASCII case and only as bare words ("FROM" in quotes is no keyword).
//
// The statement reads a single table when
//  1. its first word is SELECT;
//  2. the first word after the first FROM is directly followed by a blank, a
//     tab, a line break, a comment, a quoted part of any kind, a semicolon or
//     the end of the text (not by a comma, a parenthesised part or another
//     word), and is no parenthesised part itself (a sub-select is no table);
//     that word, exactly as written (quotes kept), is the table's name;
//  3. none of the words after the name, up to and including the first that
//     is WHERE, GROUP, ORDER, LIMIT or ROWS or that ends the statement, is
//     JOIN, is directly followed by a comma, or is or is directly followed by
//     a parenthesised part;
//  4. when that word is WHERE, no UNION follows it before the next GROUP,
//     ORDER, LIMIT, ROWS or the end of the statement.
// Returns the name, or nothing when the statement is no such read.
// Iterative and linear in the length of the text; never fails.
std::optional<std::string> SingleTableName(std::string_view sql);
