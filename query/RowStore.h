#pragma once

#include "BackgroundRelease.h"
#include "FieldTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Where a store keeps its rows when they are to be read by another process
// too: one region of memory that both map. Inside it the store keeps every
// address as an offset from the region's start, so that the rows read the
// same wherever the region is mapped.
class RowSpace {
public:
  virtual ~RowSpace() = default;
  // `size` zeroed bytes, 8-byte aligned; throws std::bad_alloc when the
  // region is full or the system has no memory for it.
  virtual char* Allocate(std::size_t size) = 0;
  virtual const char* Base() const = 0;
  virtual std::size_t Size() const = 0;
};

// The fetched rows of one result, held compactly: a number takes one 8-byte
// slot in its row (an integer or a double's bits); the variable-length values
// of a row are copied one after another into one piece of a byte arena, the
// row keeping its address and a 2-byte length per value; NULLs are a bitmap.
// Arena chunks never move, so views handed out stay valid until the store
// dies. Rows are kept in blocks of a fixed row count: appending never copies
// earlier rows. Blocks and chunks of some size are mapped from the system
// directly, so that the memory goes back to it when the store dies instead of
// staying with the allocator; they go back on the releasing thread (see
// BackgroundRelease.h), so that dropping a store of any size is quick.
class RowStore {
public:
  // How a column's values are held; decided by its field kind.
  enum class Rep : std::uint8_t { Int, Float, Bytes, Utf16 };
  static Rep RepOf(TFieldType kind);

  // `budget`: the bytes the store may hold, the rows' share of the bound
  // views counted in (see AppendRow).
  explicit RowStore(const std::vector<TFieldType>& kinds, std::size_t budget = SIZE_MAX);
  // The same, its memory taken from `space` (which it owns) instead of the
  // heap and the system.
  RowStore(const std::vector<TFieldType>& kinds, std::size_t budget, std::unique_ptr<RowSpace> space);
  // A store that reads the rows another process wrote into `space`: `rows`
  // rows in the blocks at `blockOffsets`, as BlockOffsets() of the writing
  // store gave them for the same kinds. It holds no row until Reveal makes
  // them visible, one at a time, as a fetch would; it cannot be appended to.
  // Throws EDatabaseError when the layout does not fit the space.
  static std::unique_ptr<RowStore> View(const std::vector<TFieldType>& kinds, std::unique_ptr<RowSpace> space,
                                        const std::vector<std::uint64_t>& blockOffsets, int rows);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int ColumnCount() const { return static_cast<int>(FReps.size()); }
  int RowCount() const { return FRowCount; }

  // Appends one row from `values` (ColumnCount() of them, in column order);
  // each value is read through the member its column's kind uses. Bytes are
  // copied. Throws EDatabaseError when the row count would leave the signed
  // 32-bit range, and EOutOfMemory with ResultTooLargeMessage when holding
  // the row would pass the budget; nothing is appended then.
  void AppendRow(const TFieldValue* values);

  // The same in two steps, for a loader that reads each value straight into
  // its place. BeginRow makes room for the next row and returns its number
  // slots and its NULL bitmap, all bits clear; the caller stores each number
  // at Numbers[SlotOf(col)] (an integer or a double's bits), marks each NULL
  // with SetNull, and passes every text column's bytes to CommitRow at
  // texts[SlotOf(col)] (empty for NULL), which copies them and appends the
  // row. A row begun and not committed is not appended: the next BeginRow
  // starts it afresh. Both throw as AppendRow does, and nothing is appended.
  struct RowSlots {
    std::uint64_t* Numbers;
    std::uint8_t* Nulls;
  };
  RowSlots BeginRow();
  void CommitRow(const std::string_view* texts);
  int SlotOf(int col) const { return FSlot[static_cast<std::size_t>(col)]; }
  bool IsTextColumn(int col) const { return FReps[static_cast<std::size_t>(col)] >= Rep::Bytes; }
  static void SetNull(const RowSlots& row, int col) {
    row.Nulls[col / 8] = static_cast<std::uint8_t>(row.Nulls[col / 8] | (1u << (col % 8)));
  }

  // The value of column `col` in row `row` (both 0-based and in range).
  TFieldValue Value(int row, int col) const;

  // A view's next row becomes visible; false when all of them are.
  bool Reveal() {
    if (FRowCount >= FPublished) return false;
    ++FRowCount;
    return true;
  }
  // Where each block of rows starts, from the start of the space.
  std::vector<std::uint64_t> BlockOffsets() const;
  RowSpace* Space() const { return FSpace.get(); }

  // Bytes allocated for rows, bitmaps and the arena (capacity, not payload).
  std::size_t AllocatedBytes() const { return FAllocated; }

  // What a view bound to the result keeps per row besides the row itself
  // (the grid's row header keeps 8 bytes a row); counted against the budget
  // so that showing a result that fits cannot exhaust the memory.
  static constexpr std::size_t kViewBytesPerRow = 16;

private:
  void* Allocate(std::size_t size);
  char* StoreArea(std::size_t size);
  void CheckBudget(std::size_t growth) const;
  [[noreturn]] void FailBudget() const;  // apart, so that the check itself stays small
  // The parts of row `row`'s block.
  char* BlockOf(int row) const { return FBlocks[static_cast<std::size_t>(row) >> FRowShift]; }
  std::size_t InBlock(int row) const { return static_cast<std::size_t>(row) & ((std::size_t{1} << FRowShift) - 1); }

  std::vector<Rep> FReps;
  std::vector<int> FSlot;  // per column: its index among the numbers or among the texts
  std::vector<Rep> FTextReps;  // per text slot
  std::size_t FNumbers = 0, FTexts = 0;
  std::size_t FNullBytes;  // bitmap bytes per row
  int FRowShift;           // log2 of the rows per block
  // Offsets of a block's parts: numbers, row text addresses, lengths, bitmaps.
  std::size_t FAddressAt = 0, FLengthAt = 0, FNullAt = 0, FBlockBytes = 0;
  int FRowCount = 0;
  std::vector<char*> FBlocks;
  std::vector<ReleasedBlock> FRegions;  // every allocation, freed at the end
  std::size_t FAllocated = 0;
  std::size_t FBudget;
  char* FFree = nullptr;      // next free byte of the current chunk
  std::size_t FFreeLeft = 0;  // bytes left in it
  std::size_t FNextChunk = 4096;
  std::unique_ptr<RowSpace> FSpace;
  std::uintptr_t FBase = 0;   // what the rows' text offsets count from: 0 on the heap
  std::uintptr_t FLimit = UINTPTR_MAX;  // the end of a view's space
  int FPublished = -1;        // a view's rows; -1 for a store that is written
};
