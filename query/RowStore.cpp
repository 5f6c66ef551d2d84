#include "RowStore.h"

#include "Exception.h"
#include "MemoryBudget.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// From this size on a region is mapped from the system: the allocator would
// keep it after freeing, since it raises its own mapping threshold as large
// blocks come and go.
constexpr std::size_t kMapFrom = std::size_t{64} << 10;
// Rows per block: the fewest, as a power of two, that fill a mapped region.
constexpr std::size_t kBlockTarget = kMapFrom;
// A slot of a variable-length value: its address in the low 48 bits, its
// length in the high 16. A value of kLongLength bytes or more (or an address
// beyond 48 bits) is stored behind a 4-byte length prefix, tagged kLongLength.
constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t kLongLength = 0xFFFF;

int RowShiftFor(std::size_t columns, std::size_t nullBytes) {
  const std::size_t perRow = columns * sizeof(std::uint64_t) + nullBytes;
  int shift = 6;
  while (shift < 16 && (std::size_t{1} << shift) * perRow < kBlockTarget) ++shift;
  return shift;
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
  for (TFieldType k : kinds) FReps.push_back(RepOf(k));
  FRowShift = RowShiftFor(FReps.size(), FNullBytes);
}

RowStore::~RowStore() {
  for (const Region& r : FRegions) {
    if (r.size >= kMapFrom)
      munmap(r.at, r.size);
    else
      std::free(r.at);
  }
#if defined(__GLIBC__)
  // The small regions went back to the allocator; give its free pages back
  // to the system too, once a result was big enough for it to matter.
  if (FAllocated >= (std::size_t{16} << 20)) malloc_trim(0);
#endif
}

void* RowStore::Allocate(std::size_t size) {
  FRegions.reserve(FRegions.size() + 1);  // before the allocation: nothing can leak after it
  void* at;
  if (size >= kMapFrom) {
    at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
  } else {
    at = std::malloc(size);
    if (at == nullptr) throw std::bad_alloc();
  }
  FRegions.push_back({at, size});
  FAllocated += size;
  return at;
}

std::uint64_t RowStore::StoreBytes(const char* data, std::size_t size, std::size_t align) {
  // SQLite caps a value below 2^31 bytes, so the prefix always holds the size.
  const bool isLong = size >= kLongLength;
  const std::size_t need = size + (isLong ? kPrefix : 0);
  if (isLong) align = kPrefix;
  const std::size_t skip = (align - reinterpret_cast<std::uintptr_t>(FFree) % align) % align;
  char* at;
  if (skip + need <= FFreeLeft) {
    at = FFree + skip;
    FFree = at + need;
    FFreeLeft -= skip + need;
  } else if (need > FNextChunk / 4) {
    // A large value gets a region of its own; the current chunk keeps serving
    // small ones, so no space is wasted behind it.
    at = static_cast<char*>(Allocate(need));
  } else {
    at = static_cast<char*>(Allocate(FNextChunk));
    FFree = at + need;
    FFreeLeft = FNextChunk - need;
    if (FNextChunk < kMaxChunk) FNextChunk *= 2;
  }
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(at));
  // Linux hands out user addresses below 2^48 unless asked for higher ones,
  // which nothing in this program does; were one higher, the slot could not
  // hold it, and the row fails like any allocation that cannot be served.
  if ((address & ~kAddressMask) != 0) throw std::bad_alloc();
  if (isLong) {
    const auto prefix = static_cast<std::uint32_t>(size);
    std::memcpy(at, &prefix, kPrefix);
    std::memcpy(at + kPrefix, data, size);
    return address | (kLongLength << 48);
  }
  if (size > 0) std::memcpy(at, data, size);
  return address | (static_cast<std::uint64_t>(size) << 48);
}

// An upper bound of what appending `values` allocates.
std::size_t RowStore::GrowthFor(const TFieldValue* values) const {
  std::size_t growth = kViewBytesPerRow;
  if (FBlocks.size() == static_cast<std::size_t>(FRowCount >> FRowShift))
    growth += (std::size_t{1} << FRowShift) * (FReps.size() * sizeof(std::uint64_t) + FNullBytes);
  for (std::size_t c = 0; c < FReps.size(); ++c) {
    const TFieldValue& v = values[c];
    if (v.IsNull || v.Bytes.empty() || (FReps[c] != Rep::Bytes && FReps[c] != Rep::Utf16)) continue;
    const std::size_t need = v.Bytes.size() + kPrefix + 1;
    // Served from the current chunk, or a new chunk or region of its own.
    growth += need <= FFreeLeft ? 0 : std::max(need, FNextChunk);
  }
  return growth;
}

void RowStore::AppendRow(const TFieldValue* values) {
  if (FRowCount == INT_MAX) throw EDatabaseError("Too many rows in the result");
  // The rows' share of the views is counted for the rows held so far as well.
  const std::size_t held = FAllocated + static_cast<std::size_t>(FRowCount) * kViewBytesPerRow;
  const std::size_t growth = GrowthFor(values);
  if (held > FBudget || growth > FBudget - held) throw EOutOfMemory(ResultTooLargeMessage(FRowCount));

  const std::size_t cols = FReps.size();
  const std::size_t perBlock = std::size_t{1} << FRowShift;
  const auto inBlock = static_cast<std::size_t>(FRowCount) & (perBlock - 1);
  // An append that failed (out of memory in StoreBytes) may have added this
  // row's block already; a second one would shift every later row.
  if (FBlocks.size() == static_cast<std::size_t>(FRowCount >> FRowShift)) {
    FBlocks.reserve(FBlocks.size() + 1);
    const std::size_t slotBytes = perBlock * cols * sizeof(std::uint64_t);
    auto* memory = static_cast<char*>(Allocate(slotBytes + perBlock * FNullBytes));
    FBlocks.push_back({reinterpret_cast<std::uint64_t*>(memory), reinterpret_cast<std::uint8_t*>(memory + slotBytes)});
  }
  Block& b = FBlocks.back();
  std::uint64_t* slots = b.slots + inBlock * cols;
  std::uint8_t* nulls = b.nulls + inBlock * FNullBytes;
  std::memset(nulls, 0, FNullBytes);
  for (std::size_t c = 0; c < cols; ++c) {
    const TFieldValue& v = values[c];
    std::uint64_t slot = 0;
    if (v.IsNull) {
      nulls[c / 8] = static_cast<std::uint8_t>(nulls[c / 8] | (1u << (c % 8)));
    } else {
      switch (FReps[c]) {
        case Rep::Int:
          slot = static_cast<std::uint64_t>(v.Int);
          break;
        case Rep::Float:
          std::memcpy(&slot, &v.Float, sizeof slot);
          break;
        case Rep::Bytes:
        case Rep::Utf16:
          // UTF-16 text starts 2-byte aligned for its readers.
          if (!v.Bytes.empty()) slot = StoreBytes(v.Bytes.data(), v.Bytes.size(), FReps[c] == Rep::Utf16 ? 2 : 1);
          break;
      }
    }
    slots[c] = slot;
  }
  ++FRowCount;
}

TFieldValue RowStore::Value(int row, int col) const {
  const std::size_t cols = FReps.size();
  const auto r = static_cast<std::size_t>(row);
  const Block& b = FBlocks[r >> FRowShift];
  const std::size_t inBlock = r & ((std::size_t{1} << FRowShift) - 1);
  const auto c = static_cast<std::size_t>(col);
  TFieldValue v;
  if (b.nulls[inBlock * FNullBytes + c / 8] & (1u << (c % 8))) return v;
  v.IsNull = false;
  const std::uint64_t slot = b.slots[inBlock * cols + c];
  switch (FReps[c]) {
    case Rep::Int:
      v.Int = static_cast<std::int64_t>(slot);
      break;
    case Rep::Float:
      std::memcpy(&v.Float, &slot, sizeof slot);
      break;
    case Rep::Bytes:
    case Rep::Utf16:
      if (slot != 0) {
        const char* p = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(slot & kAddressMask));
        std::size_t size = slot >> 48;
        if (size == kLongLength) {
          std::uint32_t prefix;
          std::memcpy(&prefix, p, kPrefix);
          size = prefix;
          p += kPrefix;
        }
        v.Bytes = std::string_view(p, size);
      }
      break;
  }
  return v;
}
