#include "RemoteObjects.h"

#include "MemoryBudget.h"
#include "RowStore.h"
#include "SQLiteLibrary.h"
#include "SharedRows.h"
#include "SqlLines.h"

#include "platform/EngineChannel.h"

#include <utility>

namespace remote {

namespace {

// What the engine's process may take beyond the budget of a result: its
// code, the engine's caches and what a statement needs besides its rows.
constexpr std::size_t kEngineReserve = std::size_t{512} << 20;

}  // namespace

TSQLite3Connection::TSQLite3Connection() : FLibraryName(kSQLiteDefaultLibraryName) {}

TSQLite3Connection::~TSQLite3Connection() { End(0); }

void TSQLite3Connection::Mirror(const engine::State& state) { FState = state; }

void TSQLite3Connection::StartEngine() {
  const std::size_t budget = MemoryBudget();
  FState = {};
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves its shadow memory before main, which a data
  // limit refuses: the sanitizer's build runs its engine without one.
  FLink.Start(0);
#else
  FLink.Start(budget > SIZE_MAX - kEngineReserve ? 0 : budget + kEngineReserve);
#endif
}

void TSQLite3Connection::SetConnected(bool value) {
  if (value == Connected()) return;
  if (value) {
    if (!FLink.Running()) StartEngine();
    engine::Writer request(engine::Kind::Connect);
    request.Text(FDatabaseName);
    request.Text(FLibraryName);
    request.U64(MemoryBudget());
    engine::Reader answer = FLink.Ask(request);
    Mirror(answer.GetState());
    if (answer.Of() == engine::Kind::Failure) engine::Throw(answer.GetError());
    return;
  }
  try {
    engine::Writer request(engine::Kind::Disconnect);
    engine::Reader answer = FLink.Ask(request);
    Mirror(answer.GetState());
  } catch (...) {
    // An engine that cannot answer is connected to nothing.
    FState = {};
  }
}

void TSQLite3Connection::Restart() noexcept {
  try {
    FLink.End(0);
    FState = {};
    SetConnected(true);
  } catch (...) {
  }
}

void TSQLite3Connection::End(int waitMs) noexcept {
  FLink.End(waitMs);
  FState = {};
}

TSQLQuery::TSQLQuery() { SetName("SQLQuery1"); }

TSQLQuery::~TSQLQuery() { Close(); }

void TSQLQuery::SetDatabase(TSQLite3Connection* database) {
  Close();
  FDatabase = database;
  if (FDatabase != nullptr && FTransaction == nullptr) FTransaction = FDatabase->Transaction();
}

void TSQLQuery::SetTransaction(TSQLTransaction* transaction) {
  Close();
  FTransaction = transaction;
}

std::string TSQLQuery::SQLText() const { return JoinSqlLines(FSQL); }

void TSQLQuery::SetSQL(const std::string& text) {
  Close();
  FSQL = SplitSqlLines(text);
}

namespace {

// A handle that came with an answer, closed unless something took it over.
class ReceivedHandle {
public:
  explicit ReceivedHandle(platform::NativeHandle handle) : FHandle(handle) {}
  ~ReceivedHandle() {
    if (FHandle != platform::kNoHandle) platform::CloseNativeHandle(FHandle);
  }
  ReceivedHandle(const ReceivedHandle&) = delete;
  ReceivedHandle& operator=(const ReceivedHandle&) = delete;
  bool Empty() const { return FHandle == platform::kNoHandle; }
  platform::NativeHandle Release() { return std::exchange(FHandle, platform::kNoHandle); }

private:
  platform::NativeHandle FHandle;
};

}  // namespace

void TSQLQuery::InternalOpen() {
  InternalClose();
  if (FDatabase == nullptr) throw EDatabaseError("Database not assigned!");
  if (FTransaction == nullptr) throw EDatabaseError("Transaction not set");
  EngineLink& link = FDatabase->Link();
  engine::Writer request(engine::Kind::Run);
  request.Text(SQLText());
  request.U64(MemoryBudget());
  engine::Reader answer = link.Ask(request);
  ReceivedHandle handle(link.TakeHandle());
  FDatabase->Mirror(answer.GetState());
  if (answer.Of() == engine::Kind::Failure) engine::Throw(answer.GetError());
  if (answer.Of() != engine::Kind::Result) throw EDatabaseError("The engine's answer is damaged");
  engine::ResultRows result = answer.GetRows();
  std::vector<TFieldType> kinds;
  for (const TFieldDef& f : result.Fields) kinds.push_back(f.DataType);
  std::unique_ptr<RowStore> rows;
  if (result.Rows > 0) {
    if (handle.Empty()) throw EDatabaseError("The engine's answer is damaged");
    std::unique_ptr<MappedRowSpace> space = MappedRowSpace::Open(handle.Release(), result.SpaceSize);
    // Rows that cannot even be mapped do not fit this process.
    if (!space) throw EOutOfMemory(ResultTooLargeMessage(result.Rows));
    rows = RowStore::View(kinds, std::move(space), result.BlockOffsets, result.Rows);
  } else {
    rows = std::make_unique<RowStore>(kinds, 0);
  }
  FPrimaryKey = std::move(result.PrimaryKey);
  if (result.Failed) FFailure = std::move(result.Failure);
  FHoldsRows = true;
  SetFieldDefs(std::move(result.Fields), std::move(rows));
}

bool TSQLQuery::InternalFetch(RowStore& store) {
  if (store.Reveal()) return true;
  if (FFailure) engine::Throw(*FFailure);
  return false;
}

void TSQLQuery::InternalClose() noexcept {
  FFailure.reset();
  FPrimaryKey.clear();
  if (!FHoldsRows || FDatabase == nullptr) return;
  FHoldsRows = false;
  // The engine keeps a result's region until told: the rows' memory goes
  // when neither side maps it any more.
  try {
    engine::Writer close(engine::Kind::Close);
    FDatabase->Link().Tell(close);
  } catch (...) {
    // Not even the message could be had: the next run lets it go.
  }
}

}  // namespace remote
