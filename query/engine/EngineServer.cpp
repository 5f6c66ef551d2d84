#include "EngineServer.h"

#include "Exception.h"
#include "MemoryBudget.h"
#include "RowStore.h"
#include "SharedRows.h"

#include "platform/EngineChannel.h"
#include "platform/EngineProcess.h"
#include "platform/SharedRegion.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Rows and engine steps between two updates of the window's count: reading
// it costs a fast fetch loop a little per row.
constexpr unsigned kCallsPerCount = 16;
// Calls between two looks whether the window is still there: a system call.
constexpr unsigned kCallsPerPeerCheck = 16 * 1024;
// Room in a result's region beyond its budget, for the block that would pass
// the budget and is refused by it; and the most address space one takes.
constexpr std::size_t kSpaceSlack = std::size_t{16} << 20;
constexpr std::size_t kMaxSpace = std::size_t{256} << 30;

}  // namespace

EngineServer::EngineServer(platform::EngineChannel& channel, engine::Control& control)
    : FChannel(channel), FControl(control) {
  FQuery.SetName("SQLQuery1");
  FQuery.SetDatabase(&FConnection);
  FQuery.SetTransaction(&FTransaction);
  FConnection.SetTransaction(&FTransaction);
  FTransaction.SetDatabase(&FConnection);
  FTransaction.SetAction(caNone);
  FConnection.SetRunObserver(this);
  FConnection.SetMappedReads(true);
  engine::Writer outOfMemory(engine::Kind::Failure);
  outOfMemory.Put(engine::State{});
  outOfMemory.Put(engine::Error{engine::ErrorClass::OutOfMemory, EngineOutOfMemoryMessage()});
  FOutOfMemory = outOfMemory.Frame();
  FQuery.SetRowStoreMaker([](const std::vector<TFieldType>& kinds, std::size_t budget) {
    auto space = WrittenRowSpace::Create(std::min(budget, kMaxSpace) + kSpaceSlack);
    // Without a region the rows could not reach the window: none fit.
    if (!space) return std::make_unique<RowStore>(kinds, 0);
    return std::make_unique<RowStore>(kinds, budget, std::move(space));
  });
}

EngineServer::~EngineServer() { Finish(); }

void EngineServer::Finish() noexcept {
  FConnection.SetRunObserver(nullptr);
  FQuery.Close();
  FTransaction.EndTransaction();
  FConnection.SetConnected(false);
}

void EngineServer::Serve() {
  std::string frame;
  bool noMemory = false;
  while (engine::Receive(FChannel, frame, noMemory)) {
    if (noMemory) {
      if (!AnswerOutOfMemory()) return;
      continue;
    }
    try {
      engine::Reader request(std::move(frame));
      switch (request.Of()) {
        case engine::Kind::Connect:
          Connect(request);
          break;
        case engine::Kind::Disconnect:
          Disconnect();
          break;
        case engine::Kind::Run:
          Run(request);
          break;
        case engine::Kind::Close:
          FQuery.Close();
          continue;  // nothing to answer
        case engine::Kind::End:
          Finish();
          return;
        default:
          return;  // out of step: nothing said after this can be trusted
      }
    } catch (...) {
      // A request that could not be answered for want of memory.
      FQuery.Close();
      if (!AnswerOutOfMemory()) return;
    }
    if (FAfterRequest != nullptr) FAfterRequest();
  }
}

engine::State EngineServer::CurrentState() const { return {FConnection.Connected(), FTransaction.Active()}; }

bool EngineServer::Answer(engine::Writer& answer, std::intptr_t handle) noexcept {
  return engine::Send(FChannel, answer, handle);
}

bool EngineServer::AnswerOutOfMemory() noexcept {
  // The state's two fields follow the length and the kind.
  const std::uint32_t state[2] = {FConnection.Connected() ? 1u : 0u, FTransaction.Active() ? 1u : 0u};
  std::memcpy(FOutOfMemory.data() + 2 * sizeof(std::uint32_t), state, sizeof state);
  return FChannel.Send(FOutOfMemory.data(), FOutOfMemory.size());
}

void EngineServer::Connect(engine::Reader& request) {
  FConnection.SetDatabaseName(request.Text());
  FConnection.SetLibraryName(request.Text());
  // The window's budget caps this process's own: the window knows the
  // memory the program may take, this process what its own limits leave.
  SetMemoryBudgetCap(static_cast<std::size_t>(request.U64()));
  try {
    FConnection.SetConnected(true);
  } catch (...) {
    AnswerFailure();
    return;
  }
  AnswerDone();
}

void EngineServer::Disconnect() {
  FConnection.SetConnected(false);
  AnswerDone();
}

void EngineServer::AnswerDone() {
  engine::Writer answer(engine::Kind::Done);
  answer.Put(CurrentState());
  Answer(answer);
}

void EngineServer::AnswerFailure() {
  engine::Writer answer(engine::Kind::Failure);
  answer.Put(CurrentState());
  answer.Put(engine::CurrentError());
  Answer(answer);
}

void EngineServer::Run(engine::Reader& request) {
  FQuery.Close();
  FQuery.SetSQL(request.Text());
  // The window's budget as it is now: it follows what the program may take.
  SetMemoryBudgetCap(static_cast<std::size_t>(request.U64()));
  FCalls = 0;
  try {
    // A cancel asked before any statement of the run: the statements that
    // are too short for the engine to look would not see it.
    if (Stopping()) throw EDatabaseError("interrupted");
    FQuery.Open();
  } catch (...) {
    AnswerFailure();
    return;
  }
  engine::ResultRows result;
  try {
    if (Stopping()) throw EDatabaseError("interrupted");
    FQuery.Last();
  } catch (...) {
    result.Failed = true;
    result.Failure = engine::CurrentError();
  }
  for (int i = 0; i < FQuery.FieldCount(); ++i) {
    const TField& f = FQuery.Fields(i);
    result.Fields.push_back({f.FieldName(), f.DataType(), f.Size(), f.Precision()});
  }
  result.PrimaryKey = FQuery.PrimaryKeyFields();
  result.Rows = FQuery.RecordCount();
  std::intptr_t handle = -1;
  if (const RowStore* rows = FQuery.Rows(); rows != nullptr && rows->Space() != nullptr && result.Rows > 0) {
    auto* space = static_cast<WrittenRowSpace*>(rows->Space());
    space->Finish();
    result.SpaceSize = space->Used();
    result.BlockOffsets = rows->BlockOffsets();
    handle = space->Handle();
  } else {
    result.Rows = 0;
  }
  FControl.RowsRead.store(result.Rows, std::memory_order_relaxed);
  engine::Writer answer(engine::Kind::Result);
  answer.Put(CurrentState());
  answer.Put(result);
  // The region stays until the window has let go of it (Close) or asks
  // anything else: on Windows it takes the region's handle from this process
  // when it reads the answer.
  Answer(answer, handle);
}

bool EngineServer::Stopping() const { return FControl.Cancel.load(std::memory_order_relaxed) != 0; }

void EngineServer::Busy() {
  if (++FCalls % kCallsPerCount != 0) return;
  FControl.RowsRead.store(FQuery.RecordCount(), std::memory_order_relaxed);
  if (FControl.Cancel.load(std::memory_order_relaxed) != 0) FConnection.Interrupt();
  // A window that is gone asks nothing any more: its statement stops, and
  // the channel's end then ends this process, whatever the system's own
  // tie to the window did.
  if (FCalls % kCallsPerPeerCheck == 0 && FChannel.PeerGone()) FConnection.Interrupt();
}

int ServeWindow(int argc, char** argv, void (*afterRequest)()) {
  platform::ChildProcess::TieToParent();
  platform::NativeHandle readEnd = platform::kNoHandle, writeEnd = platform::kNoHandle;
  if (!platform::ChildProcess::ChildEnds(argc, argv, readEnd, writeEnd)) return 2;
  platform::EngineChannel channel(readEnd, writeEnd);
  const auto control = platform::SharedRegion::Create(engine::kControlSize);
  if (!control) return 3;
  auto* block = new (control->Data()) engine::Control{};
  engine::Writer hello(engine::Kind::Hello);
  hello.U32(engine::kProtocolVersion);
  // The region stays open here until the end: on Windows the window takes
  // its handle from this process when it reads the Hello.
  if (!engine::Send(channel, hello, control->Handle())) return 4;
  EngineServer server(channel, *block);
  server.SetAfterRequest(afterRequest);
  server.Serve();
  return 0;
}
