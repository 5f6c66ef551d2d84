#include "TextSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>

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

// Below this many byte comparisons in the worst case, a plain search costs
// less than preparing the two-way one: the short values of everyday tables.
constexpr std::size_t kPlainSearchWork = 2048;

bool PlainSearchPays(std::size_t n, std::size_t m) { return m <= n && (n - m + 1) * m <= kPlainSearchWork; }

std::size_t PlainFind(ByteSpan haystack, ByteSpan needle, std::size_t from) {
  // A loop of its own rather than memchr and memcmp: on values of some
  // dozen bytes their calls would cost more than the comparing.
  const unsigned char* y = haystack.data();
  const unsigned char* x = needle.data();
  const std::size_t m = needle.size();
  for (std::size_t j = from; j + m <= haystack.size(); ++j) {
    if (y[j] != x[0]) continue;
    std::size_t i = 1;
    while (i < m && y[j + i] == x[i]) ++i;
    if (i == m) return j;
  }
  return kNotFound;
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
  const std::size_t at = PlainSearchPays(haystack.size(), needle.size()) ? PlainFind(haystack, needle, 0)
                                                                          : SubstringSearch(needle).Find(haystack);
  if (at == kNotFound) return 0;
  if (!asText || at == 0) return at + 1;
  std::size_t places = 1;  // the first byte, whatever it is
  for (std::size_t i = 1; i < at; ++i) places += IsContinuation(haystack[i]) ? 0 : 1;
  return places + 1;
}

bool ReplaceAll(ByteSpan text, ByteSpan pattern, ByteSpan replacement, ByteSink& out) noexcept {
  const bool plain = PlainSearchPays(text.size(), pattern.size());
  const SubstringSearch search(plain ? ByteSpan() : pattern);
  const std::size_t m = pattern.size();
  std::size_t done = 0;
  while (true) {
    // A match right after the one before is common (runs of one pattern)
    // and cheaper to see than to search for; the look costs at most the
    // pattern's length once per match, so the whole stays linear.
    std::size_t at = done;
    if (plain)
      at = PlainFind(text, pattern, done);
    else if (text.size() - done < m || std::memcmp(text.data() + done, pattern.data(), m) != 0)
      at = search.Find(text, done);
    if (at == kNotFound) break;
    if (!out.Append(text.subspan(done, at - done)) || !out.Append(replacement)) return false;
    done = at + m;
  }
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

// What the one-by-one comparisons may read in all before the tables are
// built: a few passes over the set, so that a set used at a handful of
// places never pays for them, and the tables are never later than they pay.
constexpr std::size_t kScanPasses = 8;
constexpr std::size_t kScanSlack = 4096;
constexpr std::size_t kSmallSet = 16;

// Long characters of up to this many bytes (every valid one) are found by
// their bytes read as one number; longer ones through a sorted table.
constexpr std::size_t kPacked = 8;
constexpr std::uint16_t kLonger = 1u << 15;  // in a lead's length mask
// How far ahead of trimming, in bytes of the text, the memory of its next
// look-ups is asked for: its slots, and the set's bytes they point to.
constexpr std::size_t kSlotsAhead = 512;
constexpr std::size_t kBytesAhead = 256;
constexpr std::size_t kCachedBytes = std::size_t{8} << 20;

std::uint64_t Pack(const unsigned char* bytes, std::size_t length) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < length; ++i) packed |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return packed;
}

// A seed of the process's own, so that no set can be made to crowd one
// place of the table on purpose.
std::uint64_t HashSeed() {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  return seed;
}

std::size_t Slot(std::uint64_t packed, std::uint64_t seed, std::size_t mask) {
  std::uint64_t h = (packed ^ seed) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
}

}  // namespace

TrimSet::TrimSet(ByteSpan characters, ScratchMemory& memory) noexcept : FMemory(memory) {
  const void* nul = characters.empty() ? nullptr : std::memchr(characters.data(), 0, characters.size());
  FSet = nul == nullptr ? characters
                        : characters.first(static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                                                     characters.data()));
  // A set of a few bytes is read as it is: filling the table would cost
  // more than every look-up in it (trim() with its one blank, most of all).
  FSmall = FSet.size() <= kSmallSet;
  if (!FSmall) std::fill(std::begin(FSingle), std::end(FSingle), kNone);
  for (std::size_t at = 0; at < FSet.size();) {
    const std::size_t length = CharacterLength(FSet, at);
    if (length == 1) {
      if (!FSmall && FSingle[FSet[at]] == kNone) FSingle[FSet[at]] = static_cast<std::uint32_t>(at);
    } else {
      ++FLongCount;
      if (length > kPacked) ++FLongerCount;
    }
    ++FCount;
    at += length;
  }
  FScanBudget = kScanPasses * FSet.size() + kScanSlack;
}

std::uint32_t TrimSet::Single(unsigned char byte) const noexcept {
  if (!FSmall) return FSingle[byte];
  for (std::size_t at = 0; at < FSet.size();) {
    const std::size_t length = CharacterLength(FSet, at);
    if (length == 1 && FSet[at] == byte) return static_cast<std::uint32_t>(at);
    at += length;
  }
  return kNone;
}

TrimSet::~TrimSet() {
  if (FHash != nullptr) FMemory.Release(FHash);
  if (FTable != nullptr) FMemory.Release(FTable);
  if (FChain != nullptr) FMemory.Release(FChain);
}

int TrimSet::Key(std::uint32_t offset, std::size_t t) const noexcept {
  // Valid where bytes 1 .. t-1 of the character are known to be there.
  if (t == 0) return FSet[offset];
  const std::size_t at = offset + t;
  return at < FSet.size() && IsContinuation(FSet[at]) ? FSet[at] : -1;
}

bool TrimSet::UseTables(std::size_t scanCost) noexcept {
  if (FBuilt) return true;
  if (scanCost <= FScanBudget) {
    FScanBudget -= scanCost;
    return false;
  }
  return true;
}

bool TrimSet::BuildTables() noexcept {
  if (FBuilt) return true;
  // What an earlier attempt got before memory ran out goes back first.
  for (std::uint32_t** table : {&FHash, &FTable})
    if (*table != nullptr) FMemory.Release(std::exchange(*table, nullptr));
  const std::size_t packedCount = FLongCount - FLongerCount;
  // At most three quarters full, so that a look-up probes few places.
  std::size_t slots = 1;
  while (slots < packedCount + packedCount / 3 + 1) slots *= 2;
  FHash = static_cast<std::uint32_t*>(FMemory.Allocate(slots * sizeof(std::uint32_t)));
  if (FHash == nullptr) return false;
  std::fill(FHash, FHash + slots, kNone);
  FHashMask = slots - 1;
  FSeed = HashSeed();
  if (FLongerCount > 0) {
    FTable = static_cast<std::uint32_t*>(FMemory.Allocate(FLongerCount * sizeof(std::uint32_t)));
    if (FTable == nullptr) return false;
  }
  std::fill(std::begin(FLengths), std::end(FLengths), std::uint16_t{0});
  std::size_t n = 0;
  for (std::size_t at = 0; at < FSet.size();) {
    const std::size_t length = CharacterLength(FSet, at);
    if (length > kPacked) {
      FTable[n++] = static_cast<std::uint32_t>(at);
      FLengths[FSet[at] - 0xC0] |= kLonger;
    } else if (length > 1) {
      // The first of equal characters only: a later one can never win.
      const std::uint64_t packed = Pack(FSet.data() + at, length);
      std::size_t slot = Slot(packed, FSeed, FHashMask);
      while (FHash[slot] != kNone && PackedAt(FHash[slot]) != packed) slot = (slot + 1) & FHashMask;
      if (FHash[slot] == kNone) FHash[slot] = static_cast<std::uint32_t>(at);
      FLengths[FSet[at] - 0xC0] |= static_cast<std::uint16_t>(1u << length);
    }
    at += length;
  }
  // By content, a character before its longer extensions; equal ones by
  // offset, so the first of a range is the earliest of its content.
  std::sort(FTable, FTable + n, [this](std::uint32_t a, std::uint32_t b) {
    for (std::size_t t = 0;; ++t) {
      const int ka = Key(a, t), kb = Key(b, t);
      if (ka != kb) return ka < kb;
      if (ka < 0) return a < b;
    }
  });
  // Tables that stay in the processor's caches are read at once; asking for
  // their memory ahead would only cost the hashing twice more.
  FPrefetch = slots * sizeof(std::uint32_t) + FSet.size() > kCachedBytes;
  FBuilt = true;
  return true;
}

std::uint64_t TrimSet::PackedAt(std::uint32_t offset) const noexcept {
  return Pack(FSet.data() + offset, CharacterLength(FSet, offset));
}

std::uint32_t TrimSet::FindPacked(ByteSpan character) const noexcept {
  if ((FLengths[character[0] - 0xC0] & (1u << character.size())) == 0) return kNone;
  const std::uint64_t packed = Pack(character.data(), character.size());
  for (std::size_t slot = Slot(packed, FSeed, FHashMask); FHash[slot] != kNone; slot = (slot + 1) & FHashMask)
    if (PackedAt(FHash[slot]) == packed) return FHash[slot];
  return kNone;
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
void TrimSet::WalkLonger(ByteSpan text, OnMatch onMatch) const noexcept {
  // Every character of the sorted table that `text` starts with, shortest
  // first: the range of those that share the first t bytes narrows one byte
  // at a time, and one equal to those t bytes is the range's first.
  if (text.size() <= kPacked || (FLengths[text[0] - 0xC0] & kLonger) == 0) return;
  std::size_t lo = 0, hi = FLongerCount;
  Narrow(lo, hi, 0, text[0]);
  for (std::size_t t = 1; lo < hi; ++t) {
    if (t > kPacked && Key(FTable[lo], t) < 0) onMatch(Match{FTable[lo], t});
    if (t >= text.size() || !IsContinuation(text[t])) return;
    Narrow(lo, hi, t, text[t]);
  }
}

TrimSet::Match TrimSet::FirstPrefix(ByteSpan text, std::uint32_t before, bool& failed) noexcept {
  Match best{kNone, 0};
  if (!UseTables(FSet.size())) {
    for (std::size_t at = 0; at < FSet.size() && at < before;) {
      const std::size_t length = CharacterLength(FSet, at);
      if (length > 1 && length <= text.size() && std::memcmp(FSet.data() + at, text.data(), length) == 0)
        return Match{static_cast<std::uint32_t>(at), length};
      at += length;
    }
    return best;
  }
  if (!BuildTables()) {
    failed = true;
    return best;
  }
  for (std::size_t t = 2; t <= kPacked && t <= text.size(); ++t) {
    const std::uint32_t offset = FindPacked(text.first(t));
    if (offset < best.Offset) best = Match{offset, t};
  }
  WalkLonger(text, [&](Match m) {
    if (m.Offset < best.Offset) best = m;
  });
  return best;
}

void TrimSet::Prefetch(ByteSpan character, bool content) const noexcept {
  const std::uint16_t lengths = FLengths[character[0] - 0xC0];
  for (std::size_t t = 2; t <= kPacked && t <= character.size(); ++t) {
    if ((lengths & (1u << t)) == 0) continue;
    const std::uint32_t* slot = FHash + Slot(Pack(character.data(), t), FSeed, FHashMask);
    if (!content)
      __builtin_prefetch(slot);
    else if (*slot != kNone)
      __builtin_prefetch(FSet.data() + *slot);
  }
}

bool TrimSet::TrimLeft(ByteSpan& rest) noexcept {
  std::size_t at = 0;
  // The character of the text whose long matches were looked up last: runs
  // of the same character are common, and each is looked up once.
  ByteSpan cached;
  Match cachedMatch{kNone, 0};
  // The places trimming will look up next are known before it gets there
  // (the character starts of the text), so with the tables in use their
  // memory is asked for ahead: first the table's slots, then the set's
  // bytes those point to. A large set's look-ups wait on memory otherwise.
  std::size_t slotsAhead = 0, bytesAhead = 0;
  auto prefetch = [&](std::size_t& cursor, std::size_t distance, bool content) {
    if (!FPrefetch) return;
    cursor = std::max(cursor, at);
    for (; cursor < rest.size() && cursor < at + distance; cursor += CharacterLength(rest, cursor))
      if (rest[cursor] >= 0xC0) Prefetch(rest.subspan(cursor, CharacterLength(rest, cursor)), content);
  };
  while (at < rest.size()) {
    const unsigned char lead = rest[at];
    Match best{Single(lead), 1};
    if (lead >= 0xC0 && FLongCount > 0) {
      prefetch(slotsAhead, kSlotsAhead, false);
      prefetch(bytesAhead, kBytesAhead, true);
      const ByteSpan character = rest.subspan(at, CharacterLength(rest, at));
      if (cached.size() != character.size() ||
          std::memcmp(cached.data(), character.data(), character.size()) != 0) {
        bool failed = false;
        cachedMatch = FirstPrefix(character, best.Offset, failed);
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
  // The character at the end from its lead byte `tail` on. Those of the
  // sorted table equal to its first bytes are gathered once, shortest first,
  // and used from the top as the end moves back over its bytes.
  std::size_t tail = kNotFound;
  bool tailIsLead = false;  // else nothing long can end before the end passes `tail`
  std::size_t chainSize = 0;
  bool chainReady = false;
  // As in TrimLeft, the memory of the next look-ups asked for ahead: those
  // of the characters before the end, from their lead bytes on.
  std::size_t slotsBehind = end, bytesBehind = end;
  auto prefetch = [&](std::size_t& cursor, std::size_t distance, bool content) {
    if (!FPrefetch) return;
    cursor = std::min(cursor, end);
    while (cursor > 0 && cursor + distance > end) {
      std::size_t lead = cursor - 1;
      while (lead > 0 && IsContinuation(rest[lead])) --lead;
      if (rest[lead] >= 0xC0 && cursor - lead > 1) Prefetch(rest.subspan(lead, cursor - lead), content);
      cursor = lead;
    }
  };
  while (end > 0) {
    const unsigned char last = rest[end - 1];
    Match best{Single(last), 1};
    if (IsContinuation(last) && FLongCount > 0) {
      prefetch(slotsBehind, kSlotsAhead, false);
      prefetch(bytesBehind, kBytesAhead, true);
      if (tail == kNotFound || tail >= end) {
        tail = end - 1;
        while (tail > 0 && IsContinuation(rest[tail])) --tail;
        tailIsLead = rest[tail] >= 0xC0;
        chainReady = false;
      }
      if (tailIsLead) {
        const ByteSpan character = rest.subspan(tail, end - tail);
        Match found{kNone, 0};
        if (!UseTables(FSet.size())) {
          for (std::size_t at = 0; at < FSet.size() && at < best.Offset;) {
            const std::size_t length = CharacterLength(FSet, at);
            if (length == character.size() && std::memcmp(FSet.data() + at, character.data(), length) == 0) {
              found = Match{static_cast<std::uint32_t>(at), length};
              break;
            }
            at += length;
          }
        } else if (!BuildTables()) {
          return false;
        } else if (character.size() <= kPacked) {
          found = Match{FindPacked(character), character.size()};
        } else {
          if (!chainReady) {
            if (!ReserveChain()) return false;
            chainSize = 0;
            WalkLonger(character, [&](Match m) { FChain[chainSize++] = m; });
            chainReady = true;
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
  // The characters that are all prefixes of one another have distinct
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
