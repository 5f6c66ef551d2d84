/*
 * Describes one result column from its stored definition and reads its values through the owning
 * data set. No value is kept here: both value getters pass the column's index to
 * TDataSet::ValueAt, so their result follows the rows held there.
 */
#include "TField.h"

#include "TDataSet.h"

// The data set is kept by reference and must outlive the field; index must be the column's
// position in the row store.
TField::TField(TDataSet& dataSet, int index, TFieldDef def)
    : FDataSet(dataSet), FIndex(index), FDef(std::move(def)) {}

int TField::DisplayWidth() const {
  switch (FDef.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
      return FDef.Size;
    case ftBoolean:
      return 5;  // the longer of "True" and "False"
    case ftBCD:
      return FDef.Precision == 0 ? 10 : FDef.Precision;
    case ftFMTBcd:
      // One wider than ftBCD: precision 18 gives 19 here, 18 there.
      return FDef.Precision == 0 ? 10 : FDef.Precision + 1;
    default:
      return 10;
  }
}

TAlignment TField::Alignment() const {
  switch (FDef.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return taRightJustify;
    default:
      return taLeftJustify;
  }
}

const char* TField::ClassName() const {
  switch (FDef.DataType) {
    case ftString:
    case ftFixedChar:
      return "TStringField";
    case ftWideString:
    case ftFixedWideChar:
      return "TWideStringField";
    case ftSmallint:
      return "TSmallintField";
    case ftInteger:
      return "TIntegerField";
    case ftWord:
      return "TWordField";
    case ftLargeint:
      return "TLargeintField";
    case ftBoolean:
      return "TBooleanField";
    case ftFloat:
      return "TFloatField";
    case ftCurrency:
      return "TCurrencyField";
    case ftBCD:
      return "TBCDField";
    case ftFMTBcd:
      return "TFMTBCDField";
    case ftDate:
      return "TDateField";
    case ftTime:
      return "TTimeField";
    case ftDateTime:
      return "TDateTimeField";
    case ftBytes:
      return "TBytesField";
    case ftVarBytes:
      return "TVarBytesField";
    case ftBlob:
      return "TBlobField";
    case ftMemo:
      return "TMemoField";
    case ftWideMemo:
      return "TWideMemoField";
    case ftUnknown:
      break;
  }
  return "TField";
}

// RecNo is 1-based, so record 3 reads row 2; with no current row it is 0, and row -1 is out of
// range, which yields NULL.
TFieldValue TField::Value() const { return FDataSet.ValueAt(FDataSet.RecNo() - 1, FIndex); }

// Neither moves the current row nor fetches: a row not fetched yet reads as NULL.
TFieldValue TField::ValueAt(int row) const { return FDataSet.ValueAt(row, FIndex); }
