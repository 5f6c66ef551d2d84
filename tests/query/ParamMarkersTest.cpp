/*
 * Runs ReplaceParamMarkers over a table of SQL texts and compares both halves of its result, the
 * rewritten SQL and the list of marker names. Each table row becomes its own test through the
 * parameterised fixture, so a failure names the row. Together the rows fix where a name ends,
 * which colons are no markers, and which quotes and comments are copied unread. A separate test
 * feeds in a text of over a megabyte.
 */
#include "ParamMarkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MarkerCase {
  const char* Name;
  // A std::string with an explicit length, because one row holds NUL bytes that a plain C string
  // would cut off.
  std::string Text;
  std::string Sql;
  // One entry per marker in text order, empty for a `?`: "? :x" gives "" and "x". In `?3` the
  // digit stays in the SQL and gives no name.
  std::vector<std::string> Names;
};
// googletest finds this by argument-dependent lookup and shows the row's name instead of dumping
// the struct's bytes.
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.Name; }

class ParamMarkers : public testing::TestWithParam<MarkerCase> {};

TEST_P(ParamMarkers, ReplacesMarkersAndListsTheirNames) {
  const MarkerCase& c = GetParam();
  const ParamMarkerScan scan = ReplaceParamMarkers(c.Text);
  EXPECT_EQ(scan.Sql, c.Sql);
  EXPECT_EQ(scan.Names, c.Names);
}

using V = std::vector<std::string>;

// Each name ending: blank, CR, LF, tab and every listed character.
const MarkerCase kCases[] = {
    {"Empty", "", "", {}},
    {"NoMarkers", "SELECT * FROM land", "SELECT * FROM land", {}},
    {"NamedAtEnd", "WHERE a = :name", "WHERE a = ?", V{"name"}},
    {"NameEndsAtBlank", ":a b", "? b", V{"a"}},
    {"NameEndsAtCr", ":a\rb", "?\rb", V{"a"}},
    {"NameEndsAtLf", ":a\nb", "?\nb", V{"a"}},
    {"NameEndsAtTab", ":a\tb", "?\tb", V{"a"}},
    {"NameEndsAtEveryListedCharacter", ":a,:b;:c(:d):e=:f+:g-:h*:i/:j\\:k[:l]:m|",
     "?,?;?(?)?=?+?-?*?/?\\?[?]?|", V{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}},
    {"OtherCharactersBelongToTheName", ":a.b%c'd x", "? x", V{"a.b%c'd"}},
    {"Utf8Name", ":größe)", "?)", V{"größe"}},
    {"QuotedName", "x = :\"a b\" AND y", "x = ? AND y", V{"a b"}},
    {"QuotedNameSpansSeparators", ":\"a;--(b\"", "?", V{"a;--(b"}},
    {"QuestionMarks", "VALUES (?, ?3)", "VALUES (?, ?3)", V{"", ""}},
    {"MixedInOrder", "? :x :\"y\" ?", "? ? ? ?", V{"", "x", "y", ""}},
    {"DoubleColonIsNoMarker", "x::int", "x::int", {}},
    {"DoubleColonThenMarker", ":::a", "::?", V{"a"}},
    {"ColonEqualsIsNoMarker", "a := 1", "a := 1", {}},
    {"ColonBlankIsNoMarker", "a : b", "a : b", {}},
    {"ColonWithoutNameIsNoMarker", ":( :\t: ", ":( :\t: ", {}},
    {"ColonAtEnd", "SELECT :", "SELECT :", {}},
    {"EmptyQuotedNameIsNoMarker", ":\"\"", ":\"\"", {}},
    {"UnterminatedQuotedNameIsNoMarker", "x = :\"abc", "x = :\"abc", {}},
    {"SingleQuotesSkipped", "':a ?' :b", "':a ?' ?", V{"b"}},
    {"DoubledSingleQuotesSkipped", "'it'':s' :b", "'it'':s' ?", V{"b"}},
    {"DoubleQuotesSkipped", "\":a?\" :b", "\":a?\" ?", V{"b"}},
    {"BackticksSkipped", "`:a?` :b", "`:a?` ?", V{"b"}},
    {"QuotesOfOtherKindsInsideAQuote", "'\":a`' ?", "'\":a`' ?", V{""}},
    {"LineCommentSkippedToLf", "-- :a ?\n:b", "-- :a ?\n?", V{"b"}},
    {"LineCommentSkippedToCr", "-- :a\r:b", "-- :a\r?", V{"b"}},
    {"BlockCommentSkipped", "/* :a\n? */ :b", "/* :a\n? */ ?", V{"b"}},
    {"MarkerNameStopsAtCommentStart", ":a--c :x\n:b", "?--c :x\n?", V{"a", "b"}},
    {"SingleDashAndSlashAreNoComment", "1 - :a / :b", "1 - ? / ?", V{"a", "b"}},
    {"UnterminatedSingleQuoteRunsToEnd", "'abc :a ?", "'abc :a ?", {}},
    {"UnterminatedBacktickRunsToEnd", "`abc :a", "`abc :a", {}},
    {"UnterminatedBlockCommentRunsToEnd", "/* :a ?", "/* :a ?", {}},
    {"LineCommentAtEnd", "x -- ?", "x -- ?", {}},
    {"LoneSlashAndDashAtEnd", "?/-", "?/-", V{""}},
    {"NulIsAnOrdinaryCharacter", std::string("?\0:a\0", 5), std::string("?\0?", 3), V{"", std::string("a\0", 2)}},
};

// The row's name becomes the last part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParamMarkers, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(ParamMarkersLarge, MegabyteOfMarkersAndAnUnterminatedQuote) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += ":p" + std::to_string(i % 10) + ",";
  // The quote never closes, so the colons after it must come through unchanged and add no names.
  text += "'";
  text.append(1 << 20, ':');
  const ParamMarkerScan scan = ReplaceParamMarkers(text);
  // Repeated names are kept: ten distinct ones give 100000 entries. Stops here on a mismatch,
  // since the next check indexes the last entry.
  ASSERT_EQ(scan.Names.size(), 100000u);
  EXPECT_EQ(scan.Names[99999], "p9");
  // Each marker such as `:p7` shrinks from three bytes to one, hence two bytes less per marker.
  EXPECT_EQ(scan.Sql.size(), text.size() - 100000u * 2);
}

}  // namespace
