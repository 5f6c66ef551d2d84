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
static_assert(kMapFrom >= kReleaseRecordSize, "a released block carries its hand-over record");
// A value of kLongLength bytes or more keeps that as its length and its real
// length in a 4-byte prefix in front of its bytes.
constexpr std::uint16_t kLongLength = 0xFFFF;

// Room for one more element, doubling the capacity when full: growing by one
// each time copied the whole list at every append, quadratic in the rows.
template <typename T>
void ReserveOneMore(std::vector<T>& list) {
  if (list.size() == list.capacity()) list.reserve(std::max<std::size_t>(16, 2 * list.capacity()));
}

void* Map(std::size_t size) { return platform::MapPages(size); }

void Unmap(void* at, std::size_t size) noexcept { platform::UnmapPages(at, size); }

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
    if (IsText(FReps.back())) FTextReps.push_back(FReps.back());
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

RowStore::RowStore(const std::vector<TFieldType>& kinds, std::size_t budget, std::unique_ptr<RowSpace> space)
    : RowStore(kinds, budget) {
  FSpace = std::move(space);
  FBase = reinterpret_cast<std::uintptr_t>(FSpace->Base());
}

std::unique_ptr<RowStore> RowStore::View(const std::vector<TFieldType>& kinds, std::unique_ptr<RowSpace> space,
                                         const std::vector<std::uint64_t>& blockOffsets, int rows) {
  auto store = std::make_unique<RowStore>(kinds, 0, std::move(space));
  const std::size_t size = store->FSpace->Size();
  if (rows < 0 || blockOffsets.size() < ((static_cast<std::size_t>(rows) + (std::size_t{1} << store->FRowShift) - 1) >> store->FRowShift))
    throw EDatabaseError("The rows of the result are incomplete");
  store->FBlocks.reserve(blockOffsets.size());
  for (const std::uint64_t at : blockOffsets) {
    // The engine is a process of its own: nothing it says may make this one
    // read outside the space.
    if (at > size || size - at < store->FBlockBytes || at % alignof(std::uint64_t) != 0)
      throw EDatabaseError("The rows of the result are damaged");
    store->FBlocks.push_back(const_cast<char*>(store->FSpace->Base()) + at);
  }
  store->FLimit = store->FBase + size;
  store->FPublished = rows;
  return store;
}

std::vector<std::uint64_t> RowStore::BlockOffsets() const {
  std::vector<std::uint64_t> offsets;
  offsets.reserve(FBlocks.size());
  for (const char* block : FBlocks) offsets.push_back(reinterpret_cast<std::uintptr_t>(block) - FBase);
  return offsets;
}

RowStore::~RowStore() {
  // The small regions go to the allocator here; the mapped ones, nearly all
  // of a large store, are handed on in the same list, which needs nothing
  // allocated (a destructor must not fail).
  std::size_t mapped = 0;
  for (const ReleasedBlock& r : FRegions) {
    if (r.Size >= kMapFrom)
      FRegions[mapped++] = r;
    else
      std::free(r.At);
  }
  FRegions.resize(mapped);
  ReleaseInBackground(std::move(FRegions), Unmap);
}

void* RowStore::Allocate(std::size_t size) {
  if (FPublished >= 0) throw EDatabaseError("A view of rows cannot be appended to");
  if (FSpace) {
    char* at = FSpace->Allocate(size);
    FAllocated += size;
    return at;
  }
  ReserveOneMore(FRegions);  // before the allocation: nothing can leak after it
  void* at;
  if (size >= kMapFrom) {
    PrepareBackgroundRelease();  // now, so that dropping the store allocates nothing
    at = Map(size);
    // The address space of a store dropped a moment ago may still be on its
    // way back to the system.
    if (at == nullptr) {
      AwaitBackgroundRelease();
      at = Map(size);
    }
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

inline void RowStore::CheckBudget(std::size_t growth) const {
  // The rows' share of the views is counted for the rows held so far as well.
  const std::size_t held = FAllocated + static_cast<std::size_t>(FRowCount) * kViewBytesPerRow;
  if (held > FBudget || growth > FBudget - held) [[unlikely]]
    FailBudget();
}

void RowStore::FailBudget() const { throw EOutOfMemory(ResultTooLargeMessage(FRowCount)); }

RowStore::RowSlots RowStore::BeginRow() {
  if (FRowCount == INT_MAX) throw EDatabaseError("Too many rows in the result");
  // A row begun and left (its loading failed) may have added this row's
  // block already; a second one would shift every later row.
  const bool newBlock = FBlocks.size() == static_cast<std::size_t>(FRowCount >> FRowShift);
  CheckBudget(kViewBytesPerRow + (newBlock ? FBlockBytes : 0));
  if (newBlock) {
    ReserveOneMore(FBlocks);
    FBlocks.push_back(static_cast<char*>(Allocate(FBlockBytes)));
  }
  char* block = BlockOf(FRowCount);
  const std::size_t r = InBlock(FRowCount);
  std::uint8_t* nulls = reinterpret_cast<std::uint8_t*>(block + FNullAt) + r * FNullBytes;
  std::memset(nulls, 0, FNullBytes);
  return {reinterpret_cast<std::uint64_t*>(block) + r * FNumbers, nulls};
}

void RowStore::CommitRow(const std::string_view* texts) {
  if (FTexts > 0) {
    std::size_t areaSize = 0;
    for (std::size_t t = 0; t < FTexts; ++t) areaSize = Advance(areaSize, FTextReps[t], texts[t].size());
    // An upper bound of what the texts allocate.
    if (areaSize + 1 > FFreeLeft) CheckBudget(kViewBytesPerRow + std::max(areaSize, FNextChunk));
    char* area = areaSize > 0 ? StoreArea(areaSize) : nullptr;

    char* block = BlockOf(FRowCount);
    const std::size_t r = InBlock(FRowCount);
    reinterpret_cast<std::uint64_t*>(block + FAddressAt)[r] =
        area != nullptr ? reinterpret_cast<std::uintptr_t>(area) - FBase : 0;
    auto* lengths = reinterpret_cast<std::uint16_t*>(block + FLengthAt) + r * FTexts;
    std::size_t offset = 0;
    for (std::size_t t = 0; t < FTexts; ++t) {
      const std::size_t size = texts[t].size();
      const std::size_t next = Advance(offset, FTextReps[t], size);
      if (size > 0) {
        char* at = area + next - size;
        if (size >= kLongLength) {
          // SQLite caps a value below 2^31 bytes, so the prefix always holds the size.
          const auto prefix = static_cast<std::uint32_t>(size);
          std::memcpy(at - kPrefix, &prefix, kPrefix);
        }
        std::memcpy(at, texts[t].data(), size);
      }
      lengths[t] = static_cast<std::uint16_t>(std::min<std::size_t>(size, kLongLength));
      offset = next;
    }
  } else {
    CheckBudget(kViewBytesPerRow);
  }
  ++FRowCount;
}

void RowStore::AppendRow(const TFieldValue* values) {
  // Raw room on the stack: clearing 32 views per row only to overwrite them
  // cost a third of the loading.
  constexpr std::size_t kLocal = 32;
  alignas(std::string_view) unsigned char local[kLocal * sizeof(std::string_view)];
  std::vector<std::string_view> heap;
  auto* texts = reinterpret_cast<std::string_view*>(local);
  if (FTexts > kLocal) {
    heap.resize(FTexts);
    texts = heap.data();
  }
  const RowSlots row = BeginRow();
  for (std::size_t c = 0; c < FReps.size(); ++c) {
    const TFieldValue& v = values[c];
    const auto slot = static_cast<std::size_t>(FSlot[c]);
    if (v.IsNull) {
      SetNull(row, static_cast<int>(c));
      if (IsText(FReps[c])) new (&texts[slot]) std::string_view();
      else row.Numbers[slot] = 0;
      continue;
    }
    switch (FReps[c]) {
      case Rep::Int:
        row.Numbers[slot] = static_cast<std::uint64_t>(v.Int);
        break;
      case Rep::Float:
        std::memcpy(&row.Numbers[slot], &v.Float, sizeof(std::uint64_t));
        break;
      case Rep::Bytes:
      case Rep::Utf16:
        new (&texts[slot]) std::string_view(v.Bytes);
        break;
    }
  }
  CommitRow(texts);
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
  const std::uintptr_t areaAt = FBase + reinterpret_cast<const std::uint64_t*>(block + FAddressAt)[r];
  const char* area = reinterpret_cast<const char*>(areaAt);
  const auto* lengths = reinterpret_cast<const std::uint16_t*>(block + FLengthAt) + r * FTexts;
  // The value starts behind the texts of the columns before it.
  std::size_t offset = 0;
  const auto sizeAt = [&](std::size_t slot, std::size_t at) -> std::size_t {
    if (lengths[slot] != kLongLength) return lengths[slot];
    if (FPublished >= 0 && (areaAt >= FLimit || FLimit - areaAt < at + kPrefix)) return 0;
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
  const std::size_t skip = size >= kLongLength ? kPrefix : 0;
  // A view's text must lie inside its space; one that does not reads as NULL.
  if (FPublished >= 0 && (areaAt >= FLimit || FLimit - areaAt < start + skip + size)) return TFieldValue{};
  v.Bytes = std::string_view(area + start + skip, size);
  return v;
}
