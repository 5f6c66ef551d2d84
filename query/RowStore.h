#pragma once

#include "FieldTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The fetched rows of one result, held compactly: every value takes one
// 8-byte slot in its row (an integer, a double's bits, or a pointer into a
// byte arena), NULLs are a bitmap, and variable-length values are copied into
// chunks that never move, so views handed out stay valid until the store dies.
// Rows are kept in blocks of a fixed row count: appending never copies earlier
// rows.
class RowStore {
public:
  // How a column's values are held; decided by its field kind.
  enum class Rep : std::uint8_t { Int, Float, Bytes };
  static Rep RepOf(TFieldType kind);

  explicit RowStore(const std::vector<TFieldType>& kinds);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int ColumnCount() const { return static_cast<int>(FReps.size()); }
  int RowCount() const { return FRowCount; }

  // Appends one row from `values` (ColumnCount() of them, in column order);
  // each value is read through the member its column's kind uses. Bytes are
  // copied. Throws EDatabaseError when the row count would leave the signed
  // 32-bit range, appending nothing.
  void AppendRow(const TFieldValue* values);

  // The value of column `col` in row `row` (both 0-based and in range).
  TFieldValue Value(int row, int col) const;

  // Bytes allocated for rows, bitmaps and the arena (capacity, not payload).
  std::size_t AllocatedBytes() const;

private:
  static constexpr int kRowsPerBlock = 256;
  struct Block {
    std::unique_ptr<std::uint64_t[]> slots;  // kRowsPerBlock * columns
    std::unique_ptr<std::uint8_t[]> nulls;   // kRowsPerBlock * bitmap bytes
  };

  // Copies `size` bytes behind a 4-byte length prefix; returns the prefix.
  const char* StoreBytes(const char* data, std::size_t size);

  std::vector<Rep> FReps;
  std::size_t FNullBytes;  // bitmap bytes per row
  int FRowCount = 0;
  std::vector<Block> FBlocks;

  std::vector<std::unique_ptr<char[]>> FChunks;
  std::size_t FAllocated = 0;
  char* FFree = nullptr;        // next free byte of the current chunk
  std::size_t FFreeLeft = 0;    // bytes left in it
  std::size_t FNextChunk = 4096;
};
