#include "TextSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

ByteSpan Span(const std::string& s) { return {reinterpret_cast<const unsigned char*>(s.data()), s.size()}; }

// Every place the needle occurs, found by repeated searches from one past
// the match before, against the standard library's plain search.
TEST(SubstringSearch, FindsEveryOccurrenceLikeAPlainSearch) {
  std::mt19937 random(42);
  const std::vector<std::string> units = {"a", "b", "ab", "aab", "aba", "abaab", "\xFF", std::string(1, '\0')};
  for (int i = 0; i < 3000; ++i) {
    std::string haystack, needle;
    const std::string& unit = units[random() % units.size()];
    for (int n = static_cast<int>(random() % 40); n > 0; --n) haystack += random() % 4 == 0 ? units[random() % 3] : unit;
    for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) needle += random() % 5 == 0 ? units[random() % 3] : unit;
    const SubstringSearch search(Span(needle));
    std::vector<std::size_t> found, expected;
    for (std::size_t at = 0; (at = search.Find(Span(haystack), at)) != kNotFound; ++at) found.push_back(at);
    for (auto it = haystack.begin();
         (it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end(); ++it)
      expected.push_back(static_cast<std::size_t>(it - haystack.begin()));
    ASSERT_EQ(found, expected) << "needle \"" << needle << "\" in \"" << haystack << "\"";
  }
}

TEST(SubstringSearch, HandlesTheEdgesOfTheHaystack) {
  struct Case {
    std::string Haystack, Needle;
    std::size_t From, Expected;
  };
  const Case cases[] = {
      {"abc", "", 0, 0},      {"abc", "", 3, 3},       {"abc", "", 4, kNotFound}, {"", "a", 0, kNotFound},
      {"abc", "abc", 0, 0},   {"abc", "abc", 1, kNotFound}, {"abc", "c", 2, 2},   {"abc", "bc", 2, kNotFound},
      {"aaab", "aab", 0, 1},  {"abab", "ab", 1, 2},    {"ab", "abc", 0, kNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SubstringSearch(Span(c.Needle)).Find(Span(c.Haystack), c.From), c.Expected)
        << c.Needle << " in " << c.Haystack << " from " << c.From;
}

// Scratch memory from the C heap that counts what is out and can refuse.
class CountingMemory final : public ScratchMemory {
public:
  explicit CountingMemory(bool refuse) : FRefuse(refuse) {}
  void* Allocate(std::size_t bytes) noexcept override {
    if (FRefuse) return nullptr;
    ++Allocated;
    return std::malloc(bytes);
  }
  void Release(void* block) noexcept override {
    ++Released;
    std::free(block);
  }
  int Allocated = 0, Released = 0;

private:
  bool FRefuse;
};

// A long run of a set's long characters needs the set's table: without
// memory the trim says so, with memory it gives the whole run back and
// returns what it took.
TEST(TrimSet, ReportsMissingMemoryAndGivesBackWhatItTook) {
  std::string set, text;
  for (int i = 0; i < 40; ++i) set += std::string("\xC3") + static_cast<char>(0x80 + i);
  for (int i = 0; i < 20000; ++i) text += std::string("\xC3") + static_cast<char>(0x80 + i % 40);
  text += "x";
  for (TrimSides sides : {TrimSides::Left, TrimSides::Right}) {
    const std::string input = sides == TrimSides::Left ? text : "x" + text.substr(0, text.size() - 1);
    {
      CountingMemory none(true);
      ByteSpan rest;
      EXPECT_FALSE(TrimSet(Span(set), none).Trim(Span(input), sides, rest));
      // A short text is served by comparing one by one, which needs nothing.
      const std::string shortInput = sides == TrimSides::Left ? "\xC3\x80x" : "x\xC3\x80";
      ASSERT_TRUE(TrimSet(Span(set), none).Trim(Span(shortInput), sides, rest));
      EXPECT_EQ(std::string(rest.begin(), rest.end()), "x");
    }
    CountingMemory some(false);
    {
      TrimSet trimSet(Span(set), some);
      EXPECT_EQ(trimSet.Count(), 40u);
      ByteSpan rest;
      ASSERT_TRUE(trimSet.Trim(Span(input), sides, rest));
      EXPECT_EQ(std::string(rest.begin(), rest.end()), "x");
    }
    EXPECT_GT(some.Allocated, 0);
    EXPECT_EQ(some.Released, some.Allocated);
  }
}

}  // namespace
