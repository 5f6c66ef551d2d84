#include "RowStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A row begun and left (its loading failed halfway) leaves no trace: not in
// the count, not in the NULL bits, not as a second block where it began one.
TEST(RowStore, RowBegunAndLeftIsNotAppended) {
  RowStore store({ftLargeint, ftString, ftFloat});
  std::vector<std::string> names;
  constexpr int kRows = 10000;  // across several blocks
  for (int r = 0; r < kRows; ++r) {
    if (r % 1000 == 0 || r == 4096 || r == 8192) {
      const RowStore::RowSlots left = store.BeginRow();
      for (int c = 0; c < 3; ++c) RowStore::SetNull(left, c);
      left.Numbers[store.SlotOf(0)] = 999;
    }
    const RowStore::RowSlots row = store.BeginRow();
    row.Numbers[store.SlotOf(0)] = static_cast<std::uint64_t>(r);
    const double half = r / 2.0;
    std::memcpy(&row.Numbers[store.SlotOf(2)], &half, sizeof half);
    names.push_back("n" + std::to_string(r));
    const std::string_view texts[] = {names.back()};
    store.CommitRow(texts);
  }
  ASSERT_EQ(store.RowCount(), kRows);
  for (int r = 0; r < kRows; ++r) {
    ASSERT_FALSE(store.Value(r, 0).IsNull) << r;
    ASSERT_EQ(store.Value(r, 0).Int, r);
    ASSERT_EQ(store.Value(r, 1).Bytes, names[static_cast<std::size_t>(r)]);
    ASSERT_EQ(store.Value(r, 2).Float, r / 2.0);
  }
}

// Texts of one row side by side: empty, odd lengths before UTF-16 ones
// (which start 2-byte aligned), and lengths around the 2-byte length's end,
// past which the length moves into a prefix.
TEST(RowStore, TextsOfEveryLengthReadBackBesideEachOther) {
  const struct {
    TFieldType kind;
    std::size_t length;  // bytes
    bool null;
  } columns[] = {
      {ftString, 1, false},      {ftWideString, 2, false},  {ftMemo, 0, false},      {ftWideMemo, 6, false},
      {ftMemo, 3, false},        {ftMemo, 65534, false},    {ftBlob, 65535, false},  {ftWideMemo, 0, true},
      {ftMemo, 65537, false},    {ftWideMemo, 70000, false}, {ftLargeint, 0, false}, {ftBlob, 5, false},
  };
  std::vector<TFieldType> kinds;
  std::vector<std::string> bytes;
  std::vector<TFieldValue> values;
  for (const auto& c : columns) {
    kinds.push_back(c.kind);
    bytes.push_back(std::string(c.length, static_cast<char>('a' + bytes.size())));
  }
  for (std::size_t i = 0; i < std::size(columns); ++i) {
    TFieldValue v;
    v.IsNull = columns[i].null;
    if (columns[i].kind == ftLargeint)
      v.Int = -42;
    else
      v.Bytes = bytes[i];
    values.push_back(v);
  }
  RowStore store(kinds);
  store.AppendRow(values.data());
  store.AppendRow(values.data());
  for (int row = 0; row < 2; ++row) {
    for (std::size_t i = 0; i < std::size(columns); ++i) {
      const TFieldValue v = store.Value(row, static_cast<int>(i));
      ASSERT_EQ(v.IsNull, columns[i].null) << i;
      if (columns[i].null) continue;
      if (columns[i].kind == ftLargeint) {
        EXPECT_EQ(v.Int, -42);
        continue;
      }
      EXPECT_EQ(v.Bytes, bytes[i]) << "column " << i;
      if (RowStore::RepOf(columns[i].kind) == RowStore::Rep::Utf16 && !v.Bytes.empty()) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.Bytes.data()) % 2, 0u) << "column " << i;
      }
    }
  }
}

}  // namespace
