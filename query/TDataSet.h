#pragma once

#include "FieldTypes.h"
#include "TField.h"

#include <exception>
#include <functional>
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
//
// Notifications, passed to every attached TDataSource unless suspended:
//  - ActiveChanged after Open (also when its fetch failed) and after Close of
//    an open data set;
//  - DataSetChanged after First and Last (a jump: read the whole window);
//  - DataSetScrolled(d) after Next, Prior, MoveBy and SetRecNo, with d the
//    rows really moved; sent with d = 0 when only Bof or Eof changed (Next on
//    the last row), not at all when nothing changed.
// Moves on a closed data set do nothing. Bof and Eof follow the classic rules:
// after Open and First Bof is set and Eof only for an empty result; a move
// backward that reaches no row before the first sets Bof, one forward past
// the last sets Eof; a move that moves clears the flag of the other end;
// Last sets Eof. With no rows both are set.
//
// A subclass's destructor must call Close(): the hooks cannot run from here.
class TDataSet {
public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // The component's name, used in messages that name it.
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  // Runs InternalOpen, then fetches as many packets as the bound controls'
  // largest BufferCount needs (at least one), makes the first row current and
  // notifies ActiveChanged. A failure in InternalOpen leaves the data set
  // closed and passes on. A fetch failure leaves it open with the rows fetched
  // so far (the first current) and passes on. Open on an open data set does
  // nothing.
  //
  // A fetch failure (here or in any move) ends the fetching for good: the
  // statement cannot go on where it failed (stepping a reset statement would
  // start it over), so every later fetch raises the same error again without
  // calling InternalFetch, and AllFetched() stays false. A failure for want of
  // memory (EOutOfMemory, or std::bad_alloc, which becomes one) releases every
  // row held: the data set stays open with its fields and no rows.
  void Open();
  // Calls InternalClose (also when closed: it releases what a failed opening
  // left), drops fields and rows, and notifies ActiveChanged when it was open.
  void Close() noexcept;
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool value) { value ? Open() : Close(); }
  TDataSetState State() const { return FState; }

  // Rows per fetch; 0 or less fetches the whole result at once.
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
  // Moves to row n as MoveBy(n - RecNo()), n below 1 taken as 1: fetches as
  // needed, and a row beyond the last moves to the last and sets Eof.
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

  // Fetches the next packet; false when it brought no row (result complete).
  // A fetch failure passes on (see Open).
  bool FetchMore();

  // Suspends the notifications, as a nesting count. The resume that brings
  // the count back to 0 sends ActiveChanged when the state (closed or
  // browsing) differs from the state at the first suspension; else, when open
  // at both ends, one LayoutChanged if the fields were remade (a close and an
  // open) meanwhile, or one DataSetChanged. A resume at count 0 does nothing.
  // While suspended, fields dropped by a Close are not reported: a control
  // must not read fields it kept until it is notified again.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // The value of field `field` in fetched row `row` (both 0-based); NULL
  // when either is out of range or the data set is closed. Never fetches.
  TFieldValue ValueAt(int row, int field) const;

  // Makes the row store of each result from its column kinds and its
  // budget; unset, the rows are kept on this process's heap. The engine's
  // process sets one that puts them where the window can map them.
  using RowStoreMaker = std::function<std::unique_ptr<RowStore>(const std::vector<TFieldType>&, std::size_t budget)>;
  void SetRowStoreMaker(RowStoreMaker maker) { FRowStoreMaker = std::move(maker); }
  // The store of the open result; null while closed.
  const RowStore* Rows() const { return FRows.get(); }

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

  // Makes the fields and an empty row store for them. Called by InternalOpen.
  void SetFieldDefs(std::vector<TFieldDef> defs);
  // The same with rows the subclass made itself (a view of rows another
  // process holds); they become visible by InternalFetch.
  void SetFieldDefs(std::vector<TFieldDef> defs, std::unique_ptr<RowStore> rows);
  const std::vector<std::unique_ptr<TField>>& FieldList() const { return FFields; }

private:
  void FetchUpTo(long long rowCount);
  void FetchPacket(bool& gotRow);
  void ReleaseRows() noexcept;
  void DropResult() noexcept;
  template <typename Call>
  void ForEachSource(Call call);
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
  std::exception_ptr FFetchFailure;
  bool FLargeDropped = false;  // a large store was released before Close
  std::vector<TDataSource*> FSources;
  RowStoreMaker FRowStoreMaker;

  int FDisableCount = 0;
  TDataSetState FDisabledState = dsInactive;
  bool FLayoutChangedWhileDisabled = false;
};
