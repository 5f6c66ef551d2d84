/*
 * Checks how SingleTableName picks the one table that a plain SELECT reads from, by comparing its
 * answer for many short statements with the expected one. The statements stand in one table,
 * grouped by the rule they exercise, and each entry becomes a separate test that runs through the
 * same comparing body. Neighbouring entries often differ in a single detail, such as a blank
 * before a comma, so a failure points at that detail. A last test outside the table feeds in very
 * deep nesting and very long texts. No database is opened, so the statements need not be valid
 * SQL, and some are not.
 */
#include "SingleTableRule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Table is the name exactly as the statement writes it, with quotes and schema kept. No value
// means that the statement has no single table, which is not the same as an empty name.
struct OutlineCase {
  const char* Name;
  std::string Sql;
  std::optional<std::string> Table;
};
// GoogleTest finds this through the type of its argument, so it has to stay in the namespace of
// OutlineCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.Name; }

// Empty because the cases need no set-up; it ties the parameter type to TEST_P.
class SingleTableRule : public testing::TestWithParam<OutlineCase> {};

TEST_P(SingleTableRule, FindsTheTableOfAPlainRead) {
  const OutlineCase& c = GetParam();
  // Both sides are optional, so a wrong name, a name where none is due and a missing name all fail
  // here.
  EXPECT_EQ(SingleTableName(c.Sql), c.Table) << c.Sql;
}

// Default-constructed and therefore without a value; kCases copies it wherever no table is
// expected.
const std::optional<std::string> None;

// Each Name must be unique and made of letters, digits or underscores, because it becomes part of
// a test name. The expected answers follow the text, not SQL's meaning. In "FROM land l, fluss f"
// the word l is directly followed by a comma, so there is no single table; in "FROM land , fluss"
// a blank parts name and comma, so the answer is land. UNION rules the table out only in the WHERE
// part: after GROUP or ORDER, inside parentheses or in a following statement it changes nothing.
const OutlineCase kCases[] = {
    // Rule 1: the first word.
    {"Plain", "SELECT * FROM land", "land"},
    {"KeywordsIgnoreCase", "select * from land", "land"},
    {"MixedCase", "SeLeCt name FrOm land WhErE 1", "land"},
    {"LeadingBlanksAndComments", " \r\n\t-- c\n/* c */ SELECT * FROM land", "land"},
    {"LeadingSingleQuotedTextIsSkipped", "'x' SELECT * FROM land", "land"},
    {"WithIsNoSingleTableRead", "WITH x AS (SELECT 1) SELECT * FROM land", None},
    {"OtherFirstWord", "PRAGMA table_info(land)", None},
    {"DeleteIsNoRead", "DELETE FROM land", None},
    {"ParenthesisedFirstWord", "(SELECT * FROM land)", None},
    {"SelectGluedToStar", "SELECT*FROM land", None},
    {"QuotedSelectIsNoKeyword", "\"SELECT\" * FROM land", None},
    {"Empty", "", None},
    {"OnlyComment", "-- SELECT * FROM land", None},

    // Rule 2: the word after FROM and what directly follows it.
    {"NoFrom", "SELECT 1", None},
    {"FromEndsTheText", "SELECT * FROM", None},
    {"FromEndsTheStatement", "SELECT * FROM; SELECT * FROM land", None},
    {"FromAfterTheStatementIsNotRead", "SELECT 1; SELECT * FROM land", None},
    {"QuotedFromIsNoKeyword", "SELECT 1 \"FROM\" land", None},
    {"FromInsideParenthesesIsNotTheKeyword", "SELECT (SELECT 1 FROM a) FROM land", "land"},
    {"NameThenSemicolon", "SELECT * FROM land; DELETE FROM land", "land"},
    {"NameThenBlankThenSemicolon", "SELECT * FROM land ; SELECT * FROM a JOIN b", "land"},
    {"NameThenLineBreak", "SELECT * FROM land\r\nWHERE 1", "land"},
    {"NameThenTab", "SELECT * FROM land\tWHERE 1", "land"},
    {"NameThenLineComment", "SELECT * FROM land-- c", "land"},
    {"NameThenBlockComment", "SELECT * FROM land/* c */WHERE 1", "land"},
    {"NameThenSingleQuotes", "SELECT * FROM land'x'", "land"},
    {"NameThenDoubleQuotes", "SELECT * FROM land\"l\"", "land"},
    {"NameThenBacktick", "SELECT * FROM land`l`", "land"},
    {"NameThenComma", "SELECT * FROM land,fluss", None},
    {"NameThenParenthesis", "SELECT * FROM land(1)", None},
    {"DoubleQuotedNameKeepsItsQuotes", "SELECT * FROM \"my land\" WHERE 1", "\"my land\""},
    {"BacktickNameKeepsItsQuotes", "SELECT * FROM `my land`", "`my land`"},
    {"QuotedNameThenComma", "SELECT * FROM \"a\",b", None},
    {"QuotedNameGluedToAWord", "SELECT * FROM \"a\"b", None},
    {"SchemaQualifiedNameAsWritten", "SELECT * FROM main.land", "main.land"},
    {"BracketsAreNoQuotes", "SELECT * FROM [my land]", "[my"},
    {"SubSelectIsNoTable", "SELECT * FROM (SELECT * FROM land) x", None},
    {"TableAfterComments", "SELECT * FROM /* c */ -- d\n land", "land"},

    // Rule 3: the words after the name up to WHERE, GROUP, ORDER, LIMIT, ROWS or the end.
    {"Alias", "SELECT * FROM land l WHERE l.x = 1", "land"},
    {"AsAlias", "SELECT * FROM land AS l", "land"},
    {"Join", "SELECT * FROM land JOIN fluss ON 1", None},
    {"LeftJoinLowerCase", "SELECT * FROM land l left join fluss f on 1", None},
    {"QuotedJoinIsNoKeyword", "SELECT * FROM land \"JOIN\"", "land"},
    {"AliasThenComma", "SELECT * FROM land l, fluss f", None},
    {"BlankBeforeCommaIsNotDirectlyFollowed", "SELECT * FROM land , fluss", "land"},
    {"WordThenParenthesis", "SELECT * FROM land INDEXED BY i(x)", None},
    {"ParenthesisedWord", "SELECT * FROM land NATURAL (x)", None},
    {"WhereFollowedByParenthesis", "SELECT * FROM land WHERE(x = 1)", None},
    {"JoinAfterWhereIsNotLookedAt", "SELECT * FROM land WHERE a IN (SELECT b FROM x JOIN y), 1", "land"},
    {"GroupEndsTheCheck", "SELECT a FROM land GROUP BY a, b", "land"},
    {"OrderEndsTheCheck", "SELECT a FROM land ORDER BY f(a), b", "land"},
    {"LimitEndsTheCheck", "SELECT a FROM land LIMIT (1), 2", "land"},
    {"RowsEndsTheCheck", "SELECT a FROM land ROWS x(", "land"},
    {"CheckEndsWithTheStatement", "SELECT * FROM land x; SELECT 1 FROM a JOIN b", "land"},
    {"StatementEndsAfterAComment", "SELECT * FROM land x /* c */; SELECT 1 FROM a, b", "land"},
    {"UnionWithoutWhereIsAllowed", "SELECT a FROM land UNION SELECT a FROM fluss", "land"},

    // Rule 4: UNION in the WHERE part.
    {"UnionAfterWhere", "SELECT a FROM land WHERE a = 1 UNION SELECT a FROM fluss", None},
    {"UnionAfterWhereLowerCase", "SELECT a FROM land where a = 1 union select a from fluss", None},
    {"UnionAfterGroupIsAllowed", "SELECT a FROM land WHERE a = 1 GROUP BY a UNION SELECT 1", "land"},
    {"UnionAfterOrderIsAllowed", "SELECT a FROM land WHERE 1 ORDER BY a UNION SELECT 1", "land"},
    {"UnionInParenthesesIsNotSeen", "SELECT a FROM land WHERE a IN (SELECT 1 UNION SELECT 2)", "land"},
    {"UnionInNextStatementIsNotSeen", "SELECT a FROM land WHERE a = 1; SELECT 1 UNION SELECT 2", "land"},
    {"QuotedUnionIsNoKeyword", "SELECT a FROM land WHERE a = 'UNION' OR \"UNION\"", "land"},

    // Quotes, comments and parentheses hide what is in them.
    {"FromInsideSingleQuotes", "SELECT 'x FROM a' FROM land", "land"},
    {"FromInsideDoubleQuotes", "SELECT \"x FROM a\" FROM land", "land"},
    {"FromInsideBackticks", "SELECT `x FROM a` FROM land", "land"},
    {"FromInsideLineComment", "SELECT 1 -- FROM a\nFROM land", "land"},
    {"FromInsideBlockComment", "SELECT 1 /* FROM a */ FROM land", "land"},
    {"NestedParentheses", "SELECT f((1), (g((2)))) FROM land", "land"},
    {"ParenthesisInsideQuotesInsideParentheses", "SELECT f(')', \")\", `)`) FROM land", "land"},
    {"ParenthesisInsideCommentInsideParentheses", "SELECT f(1 /* ) */, 2 -- )\n) FROM land", "land"},
    {"CountStar", "SELECT count(*) FROM land", "land"},

    // Unterminated parts run to the end of the text.
    {"UnterminatedSingleQuote", "SELECT 'x FROM land", None},
    {"UnterminatedDoubleQuoteName", "SELECT * FROM \"land", "\"land"},
    {"UnterminatedBlockComment", "SELECT * FROM land /* WHERE", "land"},
    {"UnterminatedParenthesis", "SELECT f( FROM land", None},
    {"UnterminatedParenthesisAfterName", "SELECT * FROM land x(", None},
};

// The lambda replaces GoogleTest's running index with the case name, so that one case can be
// picked by name in a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, SingleTableRule, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// No recursion and no quadratic rescanning: these must simply finish.
TEST(SingleTableRuleLarge, DeepNestingAndAMegabyteOfText) {
  // Deep enough that a function calling itself once per parenthesis would be likely to exhaust the
  // stack.
  const int depth = 100000;
  // Balanced: 100000 opening parentheses, the digit 1 and as many closing ones.
  const std::string nested = std::string(depth, '(') + "1" + std::string(depth, ')');
  // The whole nest has to be passed over as one part before FROM is recognised.
  EXPECT_EQ(SingleTableName("SELECT " + nested + " FROM land"), "land");
  // After WHERE a parenthesis is harmless, unlike in the next check, where it follows the alias x
  // and rules the table out.
  EXPECT_EQ(SingleTableName("SELECT * FROM land WHERE " + nested), "land");
  EXPECT_EQ(SingleTableName("SELECT * FROM land x " + nested), std::nullopt);
  // Nothing closes the parentheses, so they run to the end of the text and no FROM is found.
  EXPECT_EQ(SingleTableName("SELECT " + std::string(depth, '(')), std::nullopt);

  // Each round adds 12 bytes holding a word, a comment and a quoted text, so all three kinds of
  // skipping are repeated. Starting from 7 bytes, 87381 rounds bring the text to 1048579 bytes,
  // just past one megabyte.
  std::string words = "SELECT ";
  while (words.size() < (1u << 20)) words += "a /* */ 'q' ";
  // The text ends in a blank, which keeps FROM a word of its own.
  EXPECT_EQ(SingleTableName(words + "FROM land"), "land");
  // UNION is the last word, so the WHERE part must be read to its very end to find it.
  EXPECT_EQ(SingleTableName("SELECT * FROM land WHERE " + words + " UNION"), std::nullopt);
  // The blanks lie between the name and JOIN: stopping early would wrongly report land.
  EXPECT_EQ(SingleTableName("SELECT * FROM land" + std::string(1 << 20, ' ') + "JOIN"), std::nullopt);
  // The long name must come back whole, with both of its quotes.
  EXPECT_EQ(SingleTableName("SELECT * FROM \"" + std::string(1 << 20, 'x') + "\""),
            "\"" + std::string(1 << 20, 'x') + "\"");
}

}  // namespace
