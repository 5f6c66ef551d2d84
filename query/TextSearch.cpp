#include "TextSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The start of the maximal suffix of `x` under the byte order (or its
// reverse) less one, and that suffix's period.
std::ptrdiff_t MaximalSuffix(const unsigned char* x, std::ptrdiff_t m, bool reversed, std::ptrdiff_t& period) {
  std::ptrdiff_t ms = -1, j = 0, k = 1;
  period = 1;
  while (j + k < m) {
    const unsigned char a = x[j + k], b = x[ms + k];
    if (reversed ? a > b : a < b) {
      j += k;
      k = 1;
      period = j - ms;
    } else if (a == b) {
      if (k != period) {
        ++k;
      } else {
        j += period;
        k = 1;
      }
    } else {
      ms = j++;
      k = period = 1;
    }
  }
  return ms;
}

}  // namespace

SubstringSearch::SubstringSearch(ByteSpan needle) noexcept : FNeedle(needle) {
  const auto m = static_cast<std::ptrdiff_t>(needle.size());
  if (m == 0) return;
  std::ptrdiff_t p1 = 1, p2 = 1;
  const std::ptrdiff_t s1 = MaximalSuffix(needle.data(), m, false, p1);
  const std::ptrdiff_t s2 = MaximalSuffix(needle.data(), m, true, p2);
  FSplit = std::max(s1, s2);
  FPeriod = s1 >= s2 ? p1 : p2;
  FPeriodic = FPeriod + FSplit + 1 <= m &&
              std::memcmp(needle.data(), needle.data() + FPeriod, static_cast<std::size_t>(FSplit + 1)) == 0;
  if (!FPeriodic) FPeriod = std::max(FSplit + 1, m - FSplit - 1) + 1;
}

std::size_t SubstringSearch::Find(ByteSpan haystack, std::size_t from) const noexcept {
  const auto m = static_cast<std::ptrdiff_t>(FNeedle.size());
  const auto n = static_cast<std::ptrdiff_t>(haystack.size());
  if (from > haystack.size()) return kNotFound;
  if (m == 0) return from;
  if (m > n - static_cast<std::ptrdiff_t>(from)) return kNotFound;
  const unsigned char* x = FNeedle.data();
  const unsigned char* y = haystack.data();
  const std::ptrdiff_t ell = FSplit, last = n - m;
  const unsigned char pivot = x[ell + 1];
  std::ptrdiff_t j = static_cast<std::ptrdiff_t>(from);
  std::ptrdiff_t memory = -1;  // the needle's prefix already known to match after a shift by the period
  while (j <= last) {
    // Where the right part's first byte cannot match, the window moves by
    // one: memchr finds the next place it can at the machine's best speed.
    if (memory < 0 && y[j + ell + 1] != pivot) {
      const void* next = std::memchr(y + j + ell + 2, pivot, static_cast<std::size_t>(last - j));
      if (next == nullptr) return kNotFound;
      j = static_cast<const unsigned char*>(next) - y - ell - 1;
    }
    std::ptrdiff_t i = std::max(ell, memory) + 1;
    while (i < m && x[i] == y[i + j]) ++i;
    if (i < m) {
      j += i - ell;
      memory = -1;
      continue;
    }
    const std::ptrdiff_t floor = FPeriodic ? memory : -1;
    i = ell;
    while (i > floor && x[i] == y[i + j]) --i;
    if (i <= floor) return static_cast<std::size_t>(j);
    j += FPeriod;
    memory = FPeriodic ? m - FPeriod - 1 : -1;
  }
  return kNotFound;
}

std::size_t InstrPosition(ByteSpan haystack, ByteSpan needle, bool asText) noexcept {
  if (needle.empty()) return 1;
  if (needle.size() > haystack.size()) return 0;
  // Only the first byte of the text is a place that can start with a
  // continuation byte: every other place starts a character.
  if (asText && IsContinuation(needle[0]))
    return std::memcmp(haystack.data(), needle.data(), needle.size()) == 0 ? 1 : 0;
  const std::size_t at = SubstringSearch(needle).Find(haystack);
  if (at == kNotFound) return 0;
  if (!asText || at == 0) return at + 1;
  std::size_t places = 1;  // the first byte, whatever it is
  for (std::size_t i = 1; i < at; ++i) places += IsContinuation(haystack[i]) ? 0 : 1;
  return places + 1;
}

bool ReplaceAll(ByteSpan text, ByteSpan pattern, ByteSpan replacement, ByteSink& out) noexcept {
  const SubstringSearch search(pattern);
  std::size_t done = 0;
  for (std::size_t at; (at = search.Find(text, done)) != kNotFound; done = at + pattern.size())
    if (!out.Append(text.subspan(done, at - done)) || !out.Append(replacement)) return false;
  return out.Append(text.subspan(done));
}

// ---------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

// The length of the character that starts at `at`.
std::size_t CharacterLength(ByteSpan text, std::size_t at) {
  std::size_t end = at + 1;
  if (text[at] >= 0xC0)
    while (end < text.size() && IsContinuation(text[end])) ++end;
  return end - at;
}

// What the one-by-one comparisons may read in all before the sorted table
// is built: a few passes over the set, so that a set used at a handful of
// places never pays for sorting, and the table is never later than it pays.
constexpr std::size_t kScanPasses = 8;
constexpr std::size_t kScanSlack = 4096;

}  // namespace

TrimSet::TrimSet(ByteSpan characters, ScratchMemory& memory) noexcept : FMemory(memory) {
  const void* nul = characters.empty() ? nullptr : std::memchr(characters.data(), 0, characters.size());
  FSet = nul == nullptr ? characters
                        : characters.first(static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                                                     characters.data()));
  std::fill(std::begin(FSingle), std::end(FSingle), kNone);
  for (std::size_t at = 0; at < FSet.size();) {
    const std::size_t length = CharacterLength(FSet, at);
    if (length == 1) {
      if (FSingle[FSet[at]] == kNone) FSingle[FSet[at]] = static_cast<std::uint32_t>(at);
    } else {
      ++FLongCount;
    }
    ++FCount;
    at += length;
  }
  FScanBudget = kScanPasses * FSet.size() + kScanSlack;
}

TrimSet::~TrimSet() {
  if (FTable != nullptr) FMemory.Release(FTable);
  if (FChain != nullptr) FMemory.Release(FChain);
}

int TrimSet::Key(std::uint32_t offset, std::size_t t) const noexcept {
  // Valid where bytes 1 .. t-1 of the character are known to be there.
  if (t == 0) return FSet[offset];
  const std::size_t at = offset + t;
  return at < FSet.size() && IsContinuation(FSet[at]) ? FSet[at] : -1;
}

bool TrimSet::UseTable(std::size_t scanCost) noexcept {
  if (FTable != nullptr) return true;
  if (scanCost <= FScanBudget) {
    FScanBudget -= scanCost;
    return false;
  }
  return true;
}

bool TrimSet::BuildTable() noexcept {
  if (FTable != nullptr) return true;
  auto* table = static_cast<std::uint32_t*>(FMemory.Allocate(FLongCount * sizeof(std::uint32_t)));
  if (table == nullptr) return false;
  std::size_t n = 0;
  for (std::size_t at = 0; at < FSet.size();) {
    const std::size_t length = CharacterLength(FSet, at);
    if (length > 1) table[n++] = static_cast<std::uint32_t>(at);
    at += length;
  }
  // By content, a character before its longer extensions; equal ones by
  // offset, so the first of a range is the earliest of its content.
  std::sort(table, table + n, [this](std::uint32_t a, std::uint32_t b) {
    for (std::size_t t = 0;; ++t) {
      const int ka = Key(a, t), kb = Key(b, t);
      if (ka != kb) return ka < kb;
      if (ka < 0) return a < b;
    }
  });
  FTable = table;
  return true;
}

void TrimSet::Narrow(std::size_t& lo, std::size_t& hi, std::size_t t, unsigned char byte) const noexcept {
  const int key = byte;
  std::uint32_t* const begin = FTable + lo;
  std::uint32_t* const end = FTable + hi;
  std::uint32_t* const first =
      std::lower_bound(begin, end, key, [&](std::uint32_t offset, int k) { return Key(offset, t) < k; });
  std::uint32_t* const last =
      std::upper_bound(first, end, key, [&](int k, std::uint32_t offset) { return k < Key(offset, t); });
  lo = static_cast<std::size_t>(first - FTable);
  hi = static_cast<std::size_t>(last - FTable);
}

template <typename OnMatch>
void TrimSet::WalkTable(ByteSpan text, OnMatch onMatch) const noexcept {
  // Every long character that `text` starts with, shortest first: the range
  // of those that share the first t bytes narrows one byte at a time, and
  // one equal to those t bytes is the range's first.
  std::size_t lo = 0, hi = FLongCount;
  Narrow(lo, hi, 0, text[0]);
  for (std::size_t t = 1; lo < hi; ++t) {
    if (t > 1 && Key(FTable[lo], t) < 0) onMatch(Match{FTable[lo], t});
    if (t >= text.size() || !IsContinuation(text[t])) return;
    Narrow(lo, hi, t, text[t]);
  }
}

TrimSet::Match TrimSet::FirstPrefix(ByteSpan text, std::uint32_t before, bool& failed) noexcept {
  Match best{kNone, 0};
  if (!UseTable(FSet.size())) {
    for (std::size_t at = 0; at < FSet.size() && at < before;) {
      const std::size_t length = CharacterLength(FSet, at);
      if (length > 1 && length <= text.size() && std::memcmp(FSet.data() + at, text.data(), length) == 0)
        return Match{static_cast<std::uint32_t>(at), length};
      at += length;
    }
    return best;
  }
  if (!BuildTable()) {
    failed = true;
    return best;
  }
  WalkTable(text, [&](Match m) {
    if (m.Offset < best.Offset) best = m;
  });
  return best;
}

bool TrimSet::TrimLeft(ByteSpan& rest) noexcept {
  std::size_t at = 0;
  // The character of the text whose long matches were looked up last: runs
  // of the same character are common, and each is looked up once.
  ByteSpan cached;
  Match cachedMatch{kNone, 0};
  while (at < rest.size()) {
    const unsigned char lead = rest[at];
    Match best{FSingle[lead], 1};
    if (lead >= 0xC0 && FLongCount > 0) {
      const ByteSpan character = rest.subspan(at, CharacterLength(rest, at));
      if (cached.size() != character.size() ||
          std::memcmp(cached.data(), character.data(), character.size()) != 0) {
        bool failed = false;
        cachedMatch = FirstPrefix(character, FSingle[lead], failed);
        if (failed) return false;
        cached = character;
      }
      if (cachedMatch.Offset < best.Offset) best = cachedMatch;
    }
    if (best.Offset == kNone) break;
    at += best.Length;
  }
  rest = rest.subspan(at);
  return true;
}

bool TrimSet::TrimRight(ByteSpan& rest) noexcept {
  std::size_t end = rest.size();
  // The character at the end from its lead byte `tail` on: the long
  // characters equal to its first bytes are gathered once, shortest first,
  // and used from the top as the end moves back over its bytes.
  std::size_t tail = kNotFound;
  bool tailIsLead = false;  // else nothing long can end before the end passes `tail`
  std::size_t chainSize = 0;
  bool chainFromTable = false;
  while (end > 0) {
    const unsigned char last = rest[end - 1];
    Match best{FSingle[last], 1};
    if (IsContinuation(last) && FLongCount > 0) {
      if (tail == kNotFound || tail >= end) {
        tail = end - 1;
        while (tail > 0 && IsContinuation(rest[tail])) --tail;
        tailIsLead = rest[tail] >= 0xC0;
        chainFromTable = false;
        chainSize = 0;
      }
      if (tailIsLead) {
        const ByteSpan character = rest.subspan(tail, end - tail);
        Match found{kNone, 0};
        if (!chainFromTable && !UseTable(FSet.size())) {
          for (std::size_t at = 0; at < FSet.size() && at < best.Offset;) {
            const std::size_t length = CharacterLength(FSet, at);
            if (length == character.size() && std::memcmp(FSet.data() + at, character.data(), length) == 0) {
              found = Match{static_cast<std::uint32_t>(at), length};
              break;
            }
            at += length;
          }
        } else {
          if (!chainFromTable) {
            if (!BuildTable() || !ReserveChain()) return false;
            chainSize = 0;
            WalkTable(character, [&](Match m) { FChain[chainSize++] = m; });
            chainFromTable = true;
          }
          while (chainSize > 0 && FChain[chainSize - 1].Length > character.size()) --chainSize;
          if (chainSize > 0 && FChain[chainSize - 1].Length == character.size()) found = FChain[chainSize - 1];
        }
        if (found.Offset < best.Offset) best = found;
      }
    }
    if (best.Offset == kNone) break;
    end -= best.Length;
  }
  rest = rest.first(end);
  return true;
}

bool TrimSet::ReserveChain() noexcept {
  if (FChain != nullptr) return true;
  // The long characters that are all prefixes of one another have distinct
  // lengths of at least two bytes each, so no more of them fit in the set
  // than k with 2 + 3 + ... + (k + 1) <= its size.
  const auto bound = static_cast<std::size_t>(std::sqrt(2.0 * static_cast<double>(FSet.size()))) + 2;
  FChain = static_cast<Match*>(FMemory.Allocate(bound * sizeof(Match)));
  return FChain != nullptr;
}

bool TrimSet::Trim(ByteSpan text, TrimSides sides, ByteSpan& rest) noexcept {
  rest = text;
  if (FCount == 0) return true;
  if ((static_cast<int>(sides) & static_cast<int>(TrimSides::Left)) != 0 && !TrimLeft(rest)) return false;
  if ((static_cast<int>(sides) & static_cast<int>(TrimSides::Right)) != 0 && !TrimRight(rest)) return false;
  return true;
}
