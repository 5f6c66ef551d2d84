#pragma once

#include "FieldTypes.h"
#include "TField.h"

#include <memory>
#include <string>
#include <vector>

class TDataSource;
class RowStore;

enum TDataSetState { dsInactive, dsBrowse };

// A result table in memory: typed fields and the rows fetched so far, a
// current row, and notifications to the bound controls. Subclasses supply the
// rows (TSQLQuery); the navigation, the packets and the notification rules
// live here.
class TDataSet {
public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // The component's name, used in messages that name it.
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  void Open();
  void Close() noexcept;
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool value) { value ? Open() : Close(); }
  TDataSetState State() const { return FState; }

  int PacketRecords() const { return FPacketRecords; }
  void SetPacketRecords(int n) { FPacketRecords = n; }

  // Fields of the open result, in column order; empty while closed.
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField& Fields(int index) const { return *FFields.at(static_cast<std::size_t>(index)); }
  // Case-insensitive lookup; nullptr when there is none.
  TField* FindField(const std::string& name) const;

  // Rows fetched so far; the whole result once AllFetched().
  int RecordCount() const;
  bool AllFetched() const { return FAllFetched; }
  // 1-based position of the current row; 0 with no rows or while closed.
  int RecNo() const;
  // Moves to row n (1-based, clamped to the rows there are, fetching as needed).
  void SetRecNo(int n);
  bool IsEmpty() const;
  // The begin and end flags.
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }

  void First();
  void Last();  // fetches every remaining row
  void Next();
  void Prior();
  // Moves by `distance` rows, fetching forward as needed; returns how far it moved.
  int MoveBy(int distance);

  // Fetches the next packet; false when the result is complete.
  bool FetchMore();

  // Nesting count of suspended notifications (see Part of the contract in the .cpp).
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // The value of field `field` in fetched row `row` (both 0-based).
  TFieldValue ValueAt(int row, int field) const;

  // Used by TDataSource::SetDataSet.
  void AttachDataSource(TDataSource* source);
  void DetachDataSource(TDataSource* source);

protected:
  // Steps up to the result's columns: after it the fields are made from
  // `defs` by the subclass calling SetFieldDefs. Throws on failure, leaving
  // nothing open.
  virtual void InternalOpen() = 0;
  // Loads the next row into `store`; false at the end of the result. Throws on
  // a fetch error (rows already stored stay).
  virtual bool InternalFetch(RowStore& store) = 0;
  // Releases what InternalOpen acquired. Never throws.
  virtual void InternalClose() noexcept = 0;

  void SetFieldDefs(std::vector<TFieldDef> defs);
  const std::vector<std::unique_ptr<TField>>& FieldList() const { return FFields; }

private:
  void FetchUpTo(int rowCount);
  void NotifyActiveChanged();
  void NotifyDataSetChanged();
  void NotifyScrolled(int distance);
  void NotifyLayoutChanged();

  std::string FName;
  TDataSetState FState = dsInactive;
  int FPacketRecords = 10;
  std::vector<std::unique_ptr<TField>> FFields;
  std::unique_ptr<RowStore> FRows;
  int FCurrent = -1;  // 0-based, -1 with no rows
  bool FBof = true;
  bool FEof = true;
  bool FAllFetched = false;
  std::vector<TDataSource*> FSources;

  int FDisableCount = 0;
  TDataSetState FDisabledState = dsInactive;
  bool FLayoutChangedWhileDisabled = false;
};
