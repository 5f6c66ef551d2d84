/*
 * Runs the bracket search over lines held in memory and compares the pairs it finds with tables of
 * expected positions. One table places a caret, asks which pair to emphasise, then searches again
 * from the partner to see that it leads back. The other starts at a bracket or quote with a byte
 * bound and expects the search to succeed or give up. Both build a fresh line source for each row,
 * so the record of states asked for starts anew. Positions are zero-based pairs of line and byte
 * column.
 */
#include "BracketMatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines in memory; the start states come from scanning from the top, and the
// source records how far up the rules asked for them.
class Lines final : public SqlLineSource {
public:
  explicit Lines(std::vector<std::string> lines) : FLines(std::move(lines)) {
    SqlLineState state = SqlLineState::Normal;
    for (const std::string& l : FLines) {
      FStates.push_back(state);
      std::vector<SqlToken> tokens;
      state = TokenizeSqlLine(l, state, tokens);
    }
  }
  int LineCount() override { return static_cast<int>(FLines.size()); }
  // at() throws for a line outside the text, so a search that runs off either end fails the test.
  // The view points into FLines, which does not change after construction.
  std::string_view Line(int line) override { return FLines.at(static_cast<std::size_t>(line)); }
  SqlLineState StartState(int line) override {
    highestStateAsked = std::max(highestStateAsked, line);
    return FStates.at(static_cast<std::size_t>(line));
  }
  // Stays -1 until a state is asked for, so the upper limit checked in the Emphasis test also
  // holds for a search that asks for none.
  int highestStateAsked = -1;

private:
  std::vector<std::string> FLines;
  std::vector<SqlLineState> FStates;
};

// The caret column counts the bytes to its left, while bracket and partner name the byte itself.
// In "(a)" a caret at column 1 therefore has byte 0 before it and byte 1 after it. Rows with found
// set to false leave both positions empty, and the test returns before comparing them.
struct EmphasisCase {
  const char* name;
  std::vector<std::string> lines;
  TextPoint caret;
  bool found;
  TextPoint bracket, partner;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const EmphasisCase& c, std::ostream* os) { *os << c.name; }

class Emphasis : public testing::TestWithParam<EmphasisCase> {};

TEST_P(Emphasis, FindsThePairNextToTheCaret) {
  const EmphasisCase& c = GetParam();
  Lines source(c.lines);
  const auto pair = FindBracketEmphasis(source, c.caret);
  // An ASSERT rather than an EXPECT, since the lines after it dereference the optional.
  ASSERT_EQ(pair.has_value(), c.found);
  if (!c.found) return;
  EXPECT_EQ(pair->bracket, c.bracket);
  EXPECT_EQ(pair->partner, c.partner);
  // Pairing is symmetric: from the partner the bracket is found again.
  const auto back = FindBracketPartner(source, c.partner);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, c.bracket);
  // States are asked for no line below the one the search starts in.
  EXPECT_LE(source.highestStateAsked, std::max(c.caret.line, c.partner.line));
}

// Example: in "(a)(b)" a caret at column 3 stands between ")" and "("; the one before it wins,
// giving byte 2 with partner byte 0. The row names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, Emphasis,
    testing::Values(
        // The ")" before the caret has no partner; the "(" after it is not looked at.
        EmphasisCase{"closing_then_opening", {")("}, {0, 1}, false, {}, {}},
        EmphasisCase{"before_caret_first", {"(a)(b)"}, {0, 3}, true, {0, 2}, {0, 0}},
        EmphasisCase{"after_caret_when_before_is_no_bracket", {"x(a)"}, {0, 1}, true, {0, 1}, {0, 3}},
        EmphasisCase{"caret_at_line_start", {"(a)"}, {0, 0}, true, {0, 0}, {0, 2}},
        EmphasisCase{"nested_outer", {"(a(b)c)"}, {0, 1}, true, {0, 0}, {0, 6}},
        EmphasisCase{"nested_inner", {"(a(b)c)"}, {0, 5}, true, {0, 4}, {0, 2}},
        EmphasisCase{"other_kinds_not_counted", {"([)]"}, {0, 1}, true, {0, 0}, {0, 2}},
        EmphasisCase{"square_and_curly", {"[{x}]"}, {0, 2}, true, {0, 1}, {0, 3}},
        EmphasisCase{"unmatched_opening", {"(abc"}, {0, 1}, false, {}, {}},
        EmphasisCase{"over_lines", {"select (", "  x,", "  y)"}, {0, 8}, true, {0, 7}, {2, 3}},
        EmphasisCase{"over_lines_backward", {"(", "", ")"}, {2, 1}, true, {2, 0}, {0, 0}},
        EmphasisCase{"code_skips_comment", {"( -- )", ")"}, {0, 1}, true, {0, 0}, {1, 0}},
        EmphasisCase{"code_skips_string", {"(')' )"}, {0, 1}, true, {0, 0}, {0, 5}},
        EmphasisCase{"inside_comment", {"-- f(x) )"}, {0, 5}, true, {0, 4}, {0, 6}},
        EmphasisCase{"comment_does_not_reach_code", {"/* ( */ )"}, {0, 4}, false, {}, {}},
        EmphasisCase{"inside_block_comment_over_lines", {"/* (", "x ) */ )"}, {0, 4}, true, {0, 3}, {1, 2}},
        EmphasisCase{"inside_string_over_lines", {"'[", "", "]'"}, {2, 1}, true, {2, 0}, {0, 1}},
        EmphasisCase{"single_quotes", {"x = 'abc'"}, {0, 5}, true, {0, 4}, {0, 8}},
        EmphasisCase{"closing_single_quote", {"'abc'"}, {0, 5}, true, {0, 4}, {0, 0}},
        EmphasisCase{"empty_string", {"''"}, {0, 1}, true, {0, 0}, {0, 1}},
        EmphasisCase{"single_quotes_over_lines", {"x = 'a", "", "b' y"}, {0, 5}, true, {0, 4}, {2, 1}},
        EmphasisCase{"double_quotes", {"\"ab\""}, {0, 0}, true, {0, 0}, {0, 3}},
        EmphasisCase{"double_quote_cut_off_by_line_end", {"\"ab", "c\""}, {0, 1}, false, {}, {}},
        EmphasisCase{"doubled_quote_in_the_middle", {"\"a\"\"b\""}, {0, 3}, false, {}, {}},
        EmphasisCase{"doubled_quote_that_closes", {"\"a\"\"b\""}, {0, 4}, true, {0, 3}, {0, 0}},
        EmphasisCase{"quote_in_comment", {"-- 'x'"}, {0, 4}, false, {}, {}},
        EmphasisCase{"single_quote_inside_double", {"\"it's\""}, {0, 4}, false, {}, {}},
        EmphasisCase{"unterminated_single_quote", {"'abc"}, {0, 1}, false, {}, {}},
        EmphasisCase{"no_bracket", {"select 1"}, {0, 3}, false, {}, {}}),
    [](const testing::TestParamInfo<EmphasisCase>& row) { return std::string(row.param.name); });

// A bounded search reads the bracket's own line whole and of the others at
// most `reach` bytes, each line counted with its line break; past that it
// gives up. Each bound is tried as just enough and as one byte short.
struct ReachCase {
  const char* name;
  std::vector<std::string> lines;
  TextPoint bracket;
  // Counts only lines other than the bracket's own. From "(" over "abc" to ")" that is 3+1 for
  // "abc" and 1+1 for ")", so 6 is just enough and 5 gives up. Backward the sum is the same, with
  // the line of "(" in place of the line of ")".
  std::size_t reach;
  bool found;
  TextPoint partner;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class Reach : public testing::TestWithParam<ReachCase> {};

TEST_P(Reach, GivesUpPastTheBound) {
  const ReachCase& c = GetParam();
  Lines source(c.lines);
  const auto partner = FindBracketPartner(source, c.bracket, c.reach);
  ASSERT_EQ(partner.has_value(), c.found);
  if (c.found) {
    EXPECT_EQ(*partner, c.partner);
  }
  // Without a bound the partner is always there.
  EXPECT_TRUE(FindBracketPartner(source, c.bracket).has_value());
  // One column to the right puts the bracket directly before the caret, the side looked at first,
  // so the emphasis search must succeed or give up under the same bound as the partner search.
  const auto emphasis = FindBracketEmphasis(source, {c.bracket.line, c.bracket.column + 1}, c.reach);
  EXPECT_EQ(emphasis.has_value(), c.found);
}

INSTANTIATE_TEST_SUITE_P(
    BracketPartner, Reach,
    testing::Values(ReachCase{"same_line_needs_none", {"(a b)"}, {0, 0}, 0, true, {0, 4}},
                    ReachCase{"forward_just_enough", {"(", "abc", ")"}, {0, 0}, 6, true, {2, 0}},
                    ReachCase{"forward_one_short", {"(", "abc", ")"}, {0, 0}, 5, false, {}},
                    ReachCase{"backward_just_enough", {"(", "abc", ")"}, {2, 0}, 6, true, {0, 0}},
                    ReachCase{"backward_one_short", {"(", "abc", ")"}, {2, 0}, 5, false, {}},
                    ReachCase{"in_a_comment_just_enough", {"/* (", "x )*/"}, {0, 3}, 6, true, {1, 2}},
                    ReachCase{"in_a_comment_one_short", {"/* (", "x )*/"}, {0, 3}, 5, false, {}},
                    ReachCase{"string_just_enough", {"'a", "b'"}, {0, 0}, 3, true, {1, 1}},
                    ReachCase{"string_one_short", {"'a", "b'"}, {0, 0}, 2, false, {}},
                    ReachCase{"string_backward_one_short", {"'a", "b'"}, {1, 1}, 2, false, {}}),
    [](const testing::TestParamInfo<ReachCase>& row) { return std::string(row.param.name); });

TEST(BracketPartner, OnlyBracketCharacters) {
  Lines source({"a(b)"});
  EXPECT_FALSE(FindBracketPartner(source, {0, 0}).has_value());
  EXPECT_FALSE(FindBracketPartner(source, {0, 9}).has_value());
  EXPECT_FALSE(FindBracketPartner(source, {3, 0}).has_value());
  // An empty optional compares unequal to a value, so a missing partner fails here without a
  // separate check.
  EXPECT_EQ(FindBracketPartner(source, {0, 1}), (TextPoint{0, 3}));
  // Looping over a std::string leaves out the terminating NUL that a loop over the bare literal
  // would also visit.
  for (char c : std::string("()[]{}'\"")) EXPECT_TRUE(IsBracketChar(c)) << c;
  for (char c : std::string("<>`a ")) EXPECT_FALSE(IsBracketChar(c)) << c;
}

}  // namespace
