#include "RowStore.h"

#include "Exception.h"

#include <climits>
#include <cstring>

namespace {

constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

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
    default:
      return Rep::Bytes;
  }
}

RowStore::RowStore(const std::vector<TFieldType>& kinds) : FNullBytes((kinds.size() + 7) / 8) {
  FReps.reserve(kinds.size());
  for (TFieldType k : kinds) FReps.push_back(RepOf(k));
}

RowStore::~RowStore() = default;

const char* RowStore::StoreBytes(const char* data, std::size_t size) {
  // SQLite caps a value below 2^31 bytes, so the prefix always holds the size.
  const std::size_t need = kPrefix + size;
  // Keep every entry 4-byte aligned so that UTF-16 text is aligned for readers.
  const std::size_t padded = (need + 3) & ~std::size_t{3};
  char* at;
  if (padded <= FFreeLeft) {
    at = FFree;
    FFree += padded;
    FFreeLeft -= padded;
  } else if (padded > FNextChunk / 4) {
    // A large value gets a chunk of its own; the current chunk keeps serving
    // small ones, so no space is wasted behind it.
    FChunks.push_back(std::make_unique<char[]>(padded));
    FAllocated += padded;
    at = FChunks.back().get();
  } else {
    FChunks.push_back(std::make_unique<char[]>(FNextChunk));
    FAllocated += FNextChunk;
    at = FChunks.back().get();
    FFree = at + padded;
    FFreeLeft = FNextChunk - padded;
    if (FNextChunk < kMaxChunk) FNextChunk *= 2;
  }
  const auto prefix = static_cast<std::uint32_t>(size);
  std::memcpy(at, &prefix, kPrefix);
  if (size > 0) std::memcpy(at + kPrefix, data, size);
  return at;
}

void RowStore::AppendRow(const TFieldValue* values) {
  if (FRowCount == INT_MAX) throw EDatabaseError("Too many rows in the result");
  const std::size_t cols = FReps.size();
  const int inBlock = FRowCount % kRowsPerBlock;
  // An append that failed (out of memory in StoreBytes) may have added this
  // row's block already; a second one would shift every later row.
  if (FBlocks.size() == static_cast<std::size_t>(FRowCount / kRowsPerBlock)) {
    Block b;
    b.slots = std::make_unique<std::uint64_t[]>(kRowsPerBlock * cols);
    b.nulls = std::make_unique<std::uint8_t[]>(kRowsPerBlock * FNullBytes);
    FAllocated += kRowsPerBlock * (cols * sizeof(std::uint64_t) + FNullBytes);
    FBlocks.push_back(std::move(b));
  }
  Block& b = FBlocks.back();
  std::uint64_t* slots = b.slots.get() + static_cast<std::size_t>(inBlock) * cols;
  std::uint8_t* nulls = b.nulls.get() + static_cast<std::size_t>(inBlock) * FNullBytes;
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
        case Rep::Bytes: {
          const char* p = v.Bytes.empty() ? nullptr : StoreBytes(v.Bytes.data(), v.Bytes.size());
          slot = reinterpret_cast<std::uintptr_t>(p);
          break;
        }
      }
    }
    slots[c] = slot;
  }
  ++FRowCount;
}

TFieldValue RowStore::Value(int row, int col) const {
  const std::size_t cols = FReps.size();
  const Block& b = FBlocks[static_cast<std::size_t>(row / kRowsPerBlock)];
  const auto inBlock = static_cast<std::size_t>(row % kRowsPerBlock);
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
      if (slot != 0) {
        const char* p = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(slot));
        std::uint32_t size;
        std::memcpy(&size, p, kPrefix);
        v.Bytes = std::string_view(p + kPrefix, size);
      }
      break;
  }
  return v;
}

std::size_t RowStore::AllocatedBytes() const { return FAllocated; }
