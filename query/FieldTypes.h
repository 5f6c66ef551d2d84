#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kind of a result column.
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftBlob,
  ftMemo,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A field's kind and size, decided from the column's declared type.
struct TFieldDef {
  std::string Name;        // unique within the result (case-insensitive)
  TFieldType DataType = ftUnknown;
  int Size = 0;            // bytes/characters for strings and bytes, scale for ftBCD
  int Precision = 0;       // ftBCD and ftFMTBcd
};

// One loaded value, as the row store hands it out. Which member carries the
// value depends on the field's kind:
//  - Int:   ftSmallint, ftWord, ftInteger, ftLargeint (the stored 64-bit
//           integer whole, whatever the kind's nominal width), ftBoolean
//           (0/1), ftBCD (the fixed-point value times 10000)
//  - Float: ftFloat, ftCurrency, ftDate, ftTime, ftDateTime (day count since
//           30 December 1899, time of day as fraction)
//  - Bytes: ftString, ftFixedChar, ftMemo (UTF-8); ftWideString,
//           ftFixedWideChar, ftWideMemo (UTF-16, native byte order);
//           ftBlob, ftBytes, ftVarBytes (raw); ftFMTBcd (the decimal as text)
// Bytes of a non-NULL value may be empty. Text is not validated: it may hold
// NUL bytes, invalid UTF-8 or a character cut at the field's size, so a view
// must convert leniently. UTF-16 text starts 2-byte aligned.
// The view into Bytes stays valid while the query stays open.
struct TFieldValue {
  bool IsNull = true;
  std::int64_t Int = 0;
  double Float = 0.0;
  std::string_view Bytes;
};
