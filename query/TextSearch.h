#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The rules of the engine's instr(), replace() and trim() on plain bytes,
// each in time linear in its arguments (n log n for trim characters longer
// than 8 bytes) and with little extra memory, so that no single call can
// keep the engine busy for long. The results are the engine's own, byte for byte; the glue that
// registers them (BoundedFunctions.h) reads the values as the engine does.
//
// A "character" here is the engine's: a byte below 0xC0 alone, or a byte of
// 0xC0 and above with every continuation byte (0x80..0xBF) that follows it,
// however many. Invalid UTF-8 is taken as it comes.

using ByteSpan = std::span<const unsigned char>;

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Substring search after Crochemore and Perrin ("two-way"): linear time in
// the worst case, constant extra memory. The needle's bytes must outlive the
// object. An empty needle is found at once.
class SubstringSearch {
public:
  explicit SubstringSearch(ByteSpan needle) noexcept;

  // The first position at or after `from` where the needle occurs in
  // `haystack`, or kNotFound. Calls with increasing `from`, each after the
  // match before, cost together time linear in the haystack.
  std::size_t Find(ByteSpan haystack, std::size_t from = 0) const noexcept;

private:
  ByteSpan FNeedle;
  std::ptrdiff_t FSplit = 0;   // the last index of the left part of the critical factorization, -1 for none
  std::ptrdiff_t FPeriod = 1;  // the needle's period when FPeriodic, else a safe shift
  bool FPeriodic = false;
};

// instr()'s answer: one more than the number of places before the first
// place where `needle` occurs in `haystack`, or 0 when it does not; an empty
// needle gives 1. With `asText` the places are the character starts (and the
// first byte, whatever it is), so a needle that starts with a continuation
// byte can only be found at the very beginning; else every byte is a place.
std::size_t InstrPosition(ByteSpan haystack, ByteSpan needle, bool asText) noexcept;

// Where ReplaceAll writes its result.
class ByteSink {
public:
  // Appends `bytes`; false stops the replacement (no room left, or the
  // result would be too long).
  virtual bool Append(ByteSpan bytes) noexcept = 0;

protected:
  ~ByteSink() = default;
};

// `text` with every occurrence of `pattern` replaced by `replacement`, the
// occurrences taken from left to right without overlapping, byte by byte.
// `pattern` must not be empty. False when the sink stopped it.
bool ReplaceAll(ByteSpan text, ByteSpan pattern, ByteSpan replacement, ByteSink& out) noexcept;

// Memory a trim set may take for a large set (the engine's allocator in the
// program, so that its heap limit counts it).
class ScratchMemory {
public:
  // Null when there is none.
  virtual void* Allocate(std::size_t bytes) noexcept = 0;
  virtual void Release(void* block) noexcept = 0;

protected:
  ~ScratchMemory() = default;
};

enum class TrimSides { Left = 1, Right = 2, Both = 3 };

// The characters trim() removes, in the order they were given: the text up
// to its first NUL byte, split into the engine's characters. Where several
// of them fit at a place (invalid UTF-8 can make one a prefix of another, or
// a stray continuation byte the end of another), the first given wins.
//
// Single bytes are looked up in a table; longer characters are compared with
// the set one by one while that costs little in all, else put once into a
// hash table (those of up to 8 bytes, every valid one among them) and a
// sorted table (longer ones), about 4 to 11 bytes per character taken from
// `memory`, which is given back when the object goes. Both bytes and
// `memory` must outlive the object.
class TrimSet {
public:
  TrimSet(ByteSpan characters, ScratchMemory& memory) noexcept;
  ~TrimSet();
  TrimSet(const TrimSet&) = delete;
  TrimSet& operator=(const TrimSet&) = delete;

  // The number of characters, as the engine counts them.
  std::size_t Count() const noexcept { return FCount; }

  // What is left of `text` with the characters taken from the sides asked
  // for, the left side first: a part of `text`. False when memory ran out.
  bool Trim(ByteSpan text, TrimSides sides, ByteSpan& rest) noexcept;

private:
  struct Match {
    std::uint32_t Offset;  // in the set: the earlier, the stronger
    std::size_t Length;
  };
  // The offset of the first one-byte character `byte`, or none.
  std::uint32_t Single(unsigned char byte) const noexcept;
  bool TrimLeft(ByteSpan& rest) noexcept;
  bool TrimRight(ByteSpan& rest) noexcept;
  // The earliest long character that `text` (one character of the text)
  // starts with, looked for before `before` only; `failed` when memory ran out.
  Match FirstPrefix(ByteSpan text, std::uint32_t before, bool& failed) noexcept;
  // Whether the tables are to be used from now on, or the set read one by
  // one once more for `scanCost` bytes.
  bool UseTables(std::size_t scanCost) noexcept;
  bool BuildTables() noexcept;
  bool ReserveChain() noexcept;
  std::uint64_t PackedAt(std::uint32_t offset) const noexcept;
  // The offset of the earliest long character of at most 8 bytes equal to
  // `character`, or none.
  std::uint32_t FindPacked(ByteSpan character) const noexcept;
  // Asks for the memory the look-up of `character` in the hash table reads:
  // its slots, or with `content` the set's bytes they point to.
  void Prefetch(ByteSpan character, bool content) const noexcept;
  // The characters longer than 8 bytes that `text` starts with, shortest first.
  template <typename OnMatch>
  void WalkLonger(ByteSpan text, OnMatch onMatch) const noexcept;
  // Byte `t` of the character at `offset`, or -1 past its end.
  int Key(std::uint32_t offset, std::size_t t) const noexcept;
  // [lo, hi) of the sorted table, whose characters share their first t
  // bytes, cut down to those whose byte t is `byte`.
  void Narrow(std::size_t& lo, std::size_t& hi, std::size_t t, unsigned char byte) const noexcept;

  ByteSpan FSet;  // up to the first NUL
  ScratchMemory& FMemory;
  std::size_t FCount = 0;
  std::size_t FLongCount = 0;     // characters of two bytes and more
  std::size_t FLongerCount = 0;   // of them, those longer than 8 bytes
  std::size_t FScanBudget = 0;    // bytes the one-by-one comparisons may still read
  bool FBuilt = false;
  bool FPrefetch = false;  // the tables are too large for the caches: see TrimLeft
  std::uint32_t* FHash = nullptr;  // offsets of the long characters of up to 8 bytes, by their bytes' hash
  std::size_t FHashMask = 0;
  std::uint64_t FSeed = 0;
  std::uint32_t* FTable = nullptr;  // offsets of the longer ones, by content, then offset
  Match* FChain = nullptr;          // see TrimRight
  std::uint16_t FLengths[64];       // per lead byte 0xC0.. : bit n when a character of n bytes starts with it
  bool FSmall = false;              // a few bytes, read as they are instead of FSingle
  std::uint32_t FSingle[256];       // the first offset of each one-byte character, or none
};
