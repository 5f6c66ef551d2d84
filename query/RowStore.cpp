#include "RowStore.h"

#include "Exception.h"
#include "MemoryBudget.h"

#include "platform/PageMapping.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>


namespace {

constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// From this size on a region is mapped from the system: the allocator would
// keep it after freeing, since it raises its own mapping threshold as large
// blocks come and go.
constexpr std::size_t kMapFrom = std::size_t{64} << 10;
// A value of kLongLength bytes or more keeps that as its length and its real
// length in a 4-byte prefix in front of its bytes.
constexpr std::uint16_t kLongLength = 0xFFFF;

bool IsText(RowStore::Rep r) { return r == RowStore::Rep::Bytes || r == RowStore::Rep::Utf16; }

// The bytes one value takes in its row's area at `offset`, padding included.
std::size_t Advance(std::size_t offset, RowStore::Rep rep, std::size_t size) {
  if (size == 0) return offset;
  if (rep == RowStore::Rep::Utf16) offset += offset & 1;  // UTF-16 text starts 2-byte aligned
  return offset + size + (size >= kLongLength ? kPrefix : 0);
}

}  // namespace

RowStore::Rep RowStore::RepOf(TFieldType kind) {
  switch (kind) {
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftLargeint:
    case ftBoolean:
    case ftBCD:
      return Rep::Int;
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return Rep::Float;
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
      return Rep::Utf16;
    default:
      return Rep::Bytes;
  }
}

RowStore::RowStore(const std::vector<TFieldType>& kinds, std::size_t budget)
    : FNullBytes((kinds.size() + 7) / 8), FBudget(budget) {
  FReps.reserve(kinds.size());
  for (TFieldType k : kinds) {
    FReps.push_back(RepOf(k));
    FSlot.push_back(static_cast<int>(IsText(FReps.back()) ? FTexts++ : FNumbers++));
  }
  const std::size_t perRow = FNumbers * sizeof(std::uint64_t) + (FTexts > 0 ? sizeof(std::uint64_t) : 0) +
                             FTexts * sizeof(std::uint16_t) + FNullBytes;
  // Rows per block: the fewest, as a power of two, that fill a mapped region.
  FRowShift = 6;
  while (FRowShift < 16 && (std::size_t{1} << FRowShift) * perRow < kMapFrom) ++FRowShift;
  const std::size_t rows = std::size_t{1} << FRowShift;
  FAddressAt = rows * FNumbers * sizeof(std::uint64_t);
  FLengthAt = FAddressAt + (FTexts > 0 ? rows * sizeof(std::uint64_t) : 0);
  FNullAt = FLengthAt + rows * FTexts * sizeof(std::uint16_t);
  FBlockBytes = FNullAt + rows * FNullBytes;
}

RowStore::~RowStore() {
  for (const Region& r : FRegions) {
    if (r.size >= kMapFrom)
      platform::UnmapPages(r.at, r.size);
    else
      std::free(r.at);
  }
}

void* RowStore::Allocate(std::size_t size) {
  FRegions.reserve(FRegions.size() + 1);  // before the allocation: nothing can leak after it
  void* at;
  if (size >= kMapFrom) {
    at = platform::MapPages(size);
    if (at == nullptr) throw std::bad_alloc();
  } else {
    at = std::malloc(size);
    if (at == nullptr) throw std::bad_alloc();
  }
  FRegions.push_back({at, size});
  FAllocated += size;
  return at;
}

char* RowStore::StoreArea(std::size_t size) {
  // Areas start 2-byte aligned, so that the padding of UTF-16 text inside
  // them aligns it in memory too.
  const std::size_t skip = reinterpret_cast<std::uintptr_t>(FFree) & 1;
  char* at;
  if (skip + size <= FFreeLeft) {
    at = FFree + skip;
    FFree = at + size;
    FFreeLeft -= skip + size;
  } else if (size > FNextChunk / 4) {
    // A large area gets a region of its own; the current chunk keeps serving
    // small ones, so no space is wasted behind it.
    at = static_cast<char*>(Allocate(size));
  } else {
    at = static_cast<char*>(Allocate(FNextChunk));
    FFree = at + size;
    FFreeLeft = FNextChunk - size;
    if (FNextChunk < kMaxChunk) FNextChunk *= 2;
  }
  return at;
}

std::size_t RowStore::AreaSize(const TFieldValue* values) const {
  std::size_t size = 0;
  for (std::size_t c = 0; c < FReps.size(); ++c)
    if (IsText(FReps[c]) && !values[c].IsNull) size = Advance(size, FReps[c], values[c].Bytes.size());
  return size;
}

// An upper bound of what appending a row with texts of `area` bytes allocates.
std::size_t RowStore::GrowthFor(std::size_t area) const {
  std::size_t growth = kViewBytesPerRow;
  if (FBlocks.size() == static_cast<std::size_t>(FRowCount >> FRowShift)) growth += FBlockBytes;
  if (area + 1 > FFreeLeft) growth += std::max(area, FNextChunk);
  return growth;
}

void RowStore::AppendRow(const TFieldValue* values) {
  if (FRowCount == INT_MAX) throw EDatabaseError("Too many rows in the result");
  // The rows' share of the views is counted for the rows held so far as well.
  const std::size_t held = FAllocated + static_cast<std::size_t>(FRowCount) * kViewBytesPerRow;
  const std::size_t areaSize = AreaSize(values);
  const std::size_t growth = GrowthFor(areaSize);
  if (held > FBudget || growth > FBudget - held) throw EOutOfMemory(ResultTooLargeMessage(FRowCount));

  // An append that failed (out of memory for the area) may have added this
  // row's block already; a second one would shift every later row.
  if (FBlocks.size() == static_cast<std::size_t>(FRowCount >> FRowShift)) {
    FBlocks.reserve(FBlocks.size() + 1);
    FBlocks.push_back(static_cast<char*>(Allocate(FBlockBytes)));
  }
  char* area = areaSize > 0 ? StoreArea(areaSize) : nullptr;

  char* block = FBlocks.back();
  const std::size_t r = InBlock(FRowCount);
  auto* numbers = reinterpret_cast<std::uint64_t*>(block) + r * FNumbers;
  auto* lengths = reinterpret_cast<std::uint16_t*>(block + FLengthAt) + r * FTexts;
  std::uint8_t* nulls = reinterpret_cast<std::uint8_t*>(block + FNullAt) + r * FNullBytes;
  if (FTexts > 0) reinterpret_cast<char**>(block + FAddressAt)[r] = area;
  std::memset(nulls, 0, FNullBytes);
  std::size_t offset = 0;
  for (std::size_t c = 0; c < FReps.size(); ++c) {
    const TFieldValue& v = values[c];
    const auto slot = static_cast<std::size_t>(FSlot[c]);
    if (v.IsNull) {
      nulls[c / 8] = static_cast<std::uint8_t>(nulls[c / 8] | (1u << (c % 8)));
      if (IsText(FReps[c])) lengths[slot] = 0;
      else numbers[slot] = 0;
      continue;
    }
    switch (FReps[c]) {
      case Rep::Int:
        numbers[slot] = static_cast<std::uint64_t>(v.Int);
        break;
      case Rep::Float:
        std::memcpy(&numbers[slot], &v.Float, sizeof(std::uint64_t));
        break;
      case Rep::Bytes:
      case Rep::Utf16: {
        const std::size_t size = v.Bytes.size();
        const std::size_t next = Advance(offset, FReps[c], size);
        if (size > 0) {
          char* at = area + next - size;
          if (size >= kLongLength) {
            // SQLite caps a value below 2^31 bytes, so the prefix always holds the size.
            const auto prefix = static_cast<std::uint32_t>(size);
            std::memcpy(at - kPrefix, &prefix, kPrefix);
          }
          std::memcpy(at, v.Bytes.data(), size);
        }
        lengths[slot] = static_cast<std::uint16_t>(std::min<std::size_t>(size, kLongLength));
        offset = next;
        break;
      }
    }
  }
  ++FRowCount;
}

TFieldValue RowStore::Value(int row, int col) const {
  const char* block = BlockOf(row);
  const std::size_t r = InBlock(row);
  const auto c = static_cast<std::size_t>(col);
  const std::uint8_t* nulls = reinterpret_cast<const std::uint8_t*>(block + FNullAt) + r * FNullBytes;
  TFieldValue v;
  if (nulls[c / 8] & (1u << (c % 8))) return v;
  v.IsNull = false;
  const Rep rep = FReps[c];
  if (!IsText(rep)) {
    const std::uint64_t slot = reinterpret_cast<const std::uint64_t*>(block)[r * FNumbers + static_cast<std::size_t>(FSlot[c])];
    if (rep == Rep::Int)
      v.Int = static_cast<std::int64_t>(slot);
    else
      std::memcpy(&v.Float, &slot, sizeof slot);
    return v;
  }
  const char* area = reinterpret_cast<char* const*>(block + FAddressAt)[r];
  const auto* lengths = reinterpret_cast<const std::uint16_t*>(block + FLengthAt) + r * FTexts;
  // The value starts behind the texts of the columns before it.
  std::size_t offset = 0;
  const auto sizeAt = [&](std::size_t slot, std::size_t at) -> std::size_t {
    if (lengths[slot] != kLongLength) return lengths[slot];
    std::uint32_t prefix;
    std::memcpy(&prefix, area + at, kPrefix);  // `at` is where the prefix starts
    return prefix;
  };
  for (std::size_t k = 0; k < c; ++k) {
    if (!IsText(FReps[k]) || lengths[FSlot[k]] == 0) continue;
    std::size_t start = offset + (FReps[k] == Rep::Utf16 ? (offset & 1) : 0);
    offset = Advance(offset, FReps[k], sizeAt(static_cast<std::size_t>(FSlot[k]), start));
  }
  const auto slot = static_cast<std::size_t>(FSlot[c]);
  if (lengths[slot] == 0) return v;
  const std::size_t start = offset + (rep == Rep::Utf16 ? (offset & 1) : 0);
  const std::size_t size = sizeAt(slot, start);
  v.Bytes = std::string_view(area + start + (size >= kLongLength ? kPrefix : 0), size);
  return v;
}
