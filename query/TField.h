#pragma once

#include "FieldTypes.h"

#include <string>

class TDataSet;

// One result column of an open data set. Made at every opening and destroyed
// at every closing; a pointer to a field is valid only while its data set
// stays open.
class TField {
public:
  TField(TDataSet& dataSet, int index, TFieldDef def);

  const std::string& FieldName() const { return FDef.Name; }
  TFieldType DataType() const { return FDef.DataType; }
  int Size() const { return FDef.Size; }
  int Precision() const { return FDef.Precision; }
  int Index() const { return FIndex; }
  TDataSet& DataSet() const { return FDataSet; }

  // The title a view shows: the display label when one is set, else the name.
  const std::string& DisplayLabel() const { return FDisplayLabel.empty() ? FDef.Name : FDisplayLabel; }
  void SetDisplayLabel(std::string label) { FDisplayLabel = std::move(label); }
  // Characters, by kind: string kinds their size, ftBoolean 5, ftBCD its
  // precision (10 when 0), ftFMTBcd its precision + 1 (10 when 0), others 10.
  int DisplayWidth() const;
  // Numeric kinds are right-aligned, all others left-aligned.
  TAlignment Alignment() const;
  bool Visible() const { return true; }
  // The class name of the field kind, such as "TMemoField" or "TStringField".
  const char* ClassName() const;

  // The value in the current row; NULL when the data set has no current row.
  TFieldValue Value() const;
  bool IsNull() const { return Value().IsNull; }
  // The value in any fetched row (0-based), for views that read a window of rows.
  TFieldValue ValueAt(int row) const;

private:
  TDataSet& FDataSet;
  int FIndex;
  TFieldDef FDef;
  std::string FDisplayLabel;
};
