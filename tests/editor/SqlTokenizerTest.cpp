/*
 * Checks how SQL lines are cut into tokens for colouring and which words count as reserved. The
 * table rows turn a line's tokens into a mask with one letter per byte, so the expected result can
 * be read beside the text. The state returned for one line is passed in with the next, which is
 * how block comments and single-quoted strings run over line ends. A mask shows kinds only, so two
 * further tests look at the borders between tokens and at the flags for parts of a token. The
 * remaining tests take the reserved word list itself, then lookups of words in it and close to it.
 */
#include "SqlTokenizer.h"
#include "TokenLetters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using State = SqlLineState;


// One letter per byte for the token that covers it; the tokens must cover
// the line without gap or overlap.
std::string Mask(const std::string& line, const std::vector<SqlToken>& tokens) {
  std::string mask;
  for (const SqlToken& t : tokens) {
    // The mask is as long as the bytes covered so far, so its size is the offset at which the next
    // token has to start.
    EXPECT_EQ(t.start, static_cast<int>(mask.size())) << "gap or overlap in \"" << line << '"';
    EXPECT_GT(t.length, 0);
    mask.append(static_cast<std::size_t>(t.length), KindLetter(t.kind));
  }
  // The loop alone would accept a token list that stops early. An empty line with no tokens
  // passes, since both sizes are 0.
  EXPECT_EQ(mask.size(), line.size()) << "tokens do not reach the end of \"" << line << '"';
  return mask;
}

// One row of the table: masks[i] belongs to lines[i]. endStates is either empty, which skips the
// state check, or has one entry per line, because it is read with the same index.
struct ColouringCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> masks;
  std::vector<State> endStates;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ColouringCase. Failures then show the row's name in place of its raw bytes.
void PrintTo(const ColouringCase& c, std::ostream* os) { *os << c.name; }

class Colouring : public testing::TestWithParam<ColouringCase> {};

TEST_P(Colouring, MarksEveryByteAndCarriesTheState) {
  const ColouringCase& c = GetParam();
  ASSERT_EQ(c.lines.size(), c.masks.size());
  State state = State::Normal;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    std::vector<SqlToken> tokens;
    // The state is overwritten with the result, so a row's lines depend on their order: in
    // block_comment_carried, "select" is masked CCCCCC only because the line before it returned B.
    state = TokenizeSqlLine(c.lines[i], state, tokens);
    EXPECT_EQ(Mask(c.lines[i], tokens), c.masks[i]) << "line " << i;
    if (!c.endStates.empty()) {
      EXPECT_EQ(state, c.endStates[i]) << "line " << i;
    }
  }
}

// These are end states, not mask letters: S means that the line stopped inside a single-quoted
// string, B inside a block comment. An open double-quoted token needs neither, as it ends with its
// line and leaves N.
const State N = State::Normal, B = State::BlockComment, S = State::String;

// K reserved word, I identifier, C comment, S string, Q double-quoted,
// V variable, N number, _ white space, P symbol.
INSTANTIATE_TEST_SUITE_P(
    Rules, Colouring,
    testing::Values(
        ColouringCase{"lower_case_reserved", {"select"}, {"KKKKKK"}, {N}},
        ColouringCase{"upper_case_reserved", {"SELECT"}, {"KKKKKK"}, {N}},
        ColouringCase{"mixed_case_reserved", {"SeLeCt"}, {"KKKKKK"}, {N}},
        ColouringCase{"longer_word_plain", {"selected select1 my_select"}, {"IIIIIIII_IIIIIII_IIIIIIIII"}, {N}},
        ColouringCase{"line_comment", {"-- select"}, {"CCCCCCCCC"}, {N}},
        ColouringCase{"line_comment_after_code", {"select--x"}, {"KKKKKKCCC"}, {N}},
        ColouringCase{"block_comment_on_one_line", {"/* select */ from"}, {"CCCCCCCCCCCC_KKKK"}, {N}},
        ColouringCase{"slash_star_slash_does_not_close", {"/*/ select"}, {"CCCCCCCCCC"}, {B}},
        ColouringCase{"single_quoted", {"'select' x"}, {"SSSSSSSS_I"}, {N}},
        ColouringCase{"comment_marks_inside_string", {"'--' /*"}, {"SSSS_CC"}, {B}},
        ColouringCase{"variable", {"@select @ @@x"}, {"VVVVVVV_V_VVV"}, {N}},
        ColouringCase{"digit_then_word", {"1select"}, {"NKKKKKK"}, {N}},
        ColouringCase{"number_forms", {"1.5e+3x 12.e 3e 1..2"}, {"NNNNNNI_NNNN_NN_NPPN"}, {N}},
        ColouringCase{"word_characters", {"a#$_1 #a $b _x"}, {"IIIII_PI_PI_II"}, {N}},
        ColouringCase{"control_characters_are_space", {"\tselect\x7f"}, {"_KKKKKK_"}, {N}},
        ColouringCase{"other_characters_are_symbols", {"(a),\\`\xc3\xa4;"}, {"PIPPPPPPP"}, {N}},
        ColouringCase{"block_comment_carried",
                      {"select /* a", "select", "", "b */ select"},
                      {"KKKKKK_CCCC", "CCCCCC", "", "CCCC_KKKKKK"},
                      {B, B, B, N}},
        ColouringCase{"block_comment_closed_at_line_start", {"/* x", "*/select"}, {"CCCC", "CCKKKKKK"}, {B, N}},
        ColouringCase{"string_carried", {"x 'a", "select", "b' select"}, {"I_SS", "SSSSSS", "SS_KKKKKK"}, {S, S, N}},
        ColouringCase{"string_closed_then_opened", {"'a''b", "c'"}, {"SSSSS", "SS"}, {S, N}},
        ColouringCase{"double_quoted_ends_at_line_end", {"\"select", "select"}, {"QQQQQQQ", "KKKKKK"}, {N, N}},
        ColouringCase{"double_quote_after_backslash", {"\"a\\\"b\" select"}, {"QQQQQQ_KKKKKK"}, {N}},
        ColouringCase{"empty_double_quoted", {"\"\" select"}, {"QQ_KKKKKK"}, {N}},
        // The first quote of a doubled pair does not end the string; the
        // second one is not followed by a quote and does.
        ColouringCase{"doubled_double_quote", {"\"a\"\"select\""}, {"QQQQKKKKKKQ"}, {N}}),
    [](const testing::TestParamInfo<ColouringCase>& row) { return std::string(row.param.name); });

// One string over three lines: continued marks a part that began on an earlier line, carried one
// that goes on to the next, closed one that holds the end quote. The middle part is both continued
// and carried.
TEST(SqlTokenizer, PartsOfTokensOverLinesAreFlagged) {
  std::vector<SqlToken> first, middle, last;
  EXPECT_EQ(TokenizeSqlLine("x 'a", State::Normal, first), State::String);
  EXPECT_EQ(TokenizeSqlLine("b", State::String, middle), State::String);
  EXPECT_EQ(TokenizeSqlLine("c' y", State::String, last), State::Normal);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_FALSE(first[2].continued);
  EXPECT_TRUE(first[2].carried);
  EXPECT_FALSE(first[2].closed);
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_TRUE(middle[0].continued);
  EXPECT_TRUE(middle[0].carried);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_TRUE(last[0].continued);
  EXPECT_FALSE(last[0].carried);
  EXPECT_TRUE(last[0].closed);
  // The length counts this line's bytes only: c and the quote.
  EXPECT_EQ(last[0].length, 2);
}

TEST(SqlTokenizer, AdjacentStringsAreSeparateTokens) {
  std::vector<SqlToken> tokens;
  // Gives six tokens: 'it', 's', the space, "a"", b and a last quote. A doubled single quote ends
  // one string and starts the next, which a mask cannot show because both parts read S.
  TokenizeSqlLine("'it''s' \"a\"\"b\"", State::Normal, tokens);
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].length, 4);  // 'it'
  EXPECT_EQ(tokens[1].length, 3);  // 's'
  EXPECT_TRUE(tokens[1].closed);
  EXPECT_EQ(tokens[3].kind, SqlTokenKind::QuotedString);
  EXPECT_EQ(tokens[3].length, 4);  // "a""
  EXPECT_TRUE(tokens[3].closed);
  EXPECT_EQ(tokens[4].kind, SqlTokenKind::Identifier);
  EXPECT_EQ(tokens[5].kind, SqlTokenKind::QuotedString);
  EXPECT_FALSE(tokens[5].closed);  // a lone quote at the line end
}

TEST(SqlReservedWords, HoldsExactlyTheListedWords) {
  const auto& words = SqlReservedWords();
  EXPECT_EQ(words.size(), 373u);
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  // Comparing neighbours finds every duplicate only because the list is sorted, as checked just
  // before.
  EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end()) << "duplicate word";
  for (std::string_view w : words) {
    EXPECT_TRUE(std::none_of(w.begin(), w.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
        << w;
    std::string upper(w);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The list holds lower case only, so finding the upper-case form as well shows that the lookup
    // ignores case.
    EXPECT_TRUE(IsSqlReservedWord(w)) << w;
    EXPECT_TRUE(IsSqlReservedWord(upper)) << upper;
  }
  EXPECT_EQ(words.front(), "absolute");
  EXPECT_EQ(words.back(), "zone");
}

TEST(SqlReservedWords, MembersAndNonMembers) {
  for (const char* w : {"select", "from", "where", "max_rows_per_page", "numeric_truncation", "syb_identity",
                        "dis", "en", "jar", "controlrow", "errlvl", "Limit", "nullif", "Coalesce"})
    EXPECT_TRUE(IsSqlReservedWord(w)) << w;
  // Near misses: "selec" and "selected" lie on either side of a real word, while "absolut" sorts
  // before the first entry and "zones" after the last, which tries both ends of the list.
  for (const char* w : {"", "selected", "selec", "text", "sqlite", "zones", "autoincrement", "glob", "regexp",
                        "numeric_truncationx", "absolut", "z"})
    EXPECT_FALSE(IsSqlReservedWord(w)) << w;
}

}  // namespace
