/*
 * Starts the database engine as a child process, exchanges frames with it over the child's channel
 * and ends it again. Start takes over a child once its greeting and control block have been
 * accepted; Ask then sends one request and blocks for its answer. A failed exchange sets FLost and
 * kills the process, but the child object and the control block stay until Drop releases them.
 */
#include "EngineLink.h"

#include "MemoryBudget.h"

#include "platform/EngineProcess.h"
#include "platform/SharedRegion.h"

#include <utility>

namespace {

std::string& ProgramPath() {
  static std::string path;
  return path;
}

std::vector<std::string>& ProgramArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

EngineLink::EngineLink() = default;

EngineLink::~EngineLink() { End(0); }

void EngineLink::SetProgram(std::string path, std::vector<std::string> arguments) {
  ProgramPath() = std::move(path);
  ProgramArguments() = std::move(arguments);
}

// Writes the default into the shared path, so ProgramSet returns true from then on.
const std::string& EngineLink::Program() {
  if (ProgramPath().empty()) ProgramPath() = "quorvel-engine";
  return ProgramPath();
}

bool EngineLink::ProgramSet() { return !ProgramPath().empty(); }

std::string EngineLink::KilledMessage() { return "interrupted\r\n" + UndoneChangesLine(); }

std::string EngineLink::DiedMessage() {
  return "Der Prozess der Datenbank wurde unerwartet beendet.\r\n" + UndoneChangesLine();
}

void EngineLink::Start(std::size_t memoryLimit) {
  Drop();
  FKilled = false;
  FLost = false;
  std::string reason;
  auto child = platform::ChildProcess::Start(Program(), ProgramArguments(), memoryLimit, reason);
  // The literal is split before "ffnet" because a hex escape takes every hex digit that follows,
  // and f is one.
  const std::string program = "Das Programm \xE2\x80\x9E" + Program() + "\xE2\x80\x9C, das die Datenbank \xC3\xB6" "ffnet, ";
  if (!child) throw Exception(program + "kann nicht gestartet werden (" + reason + ").");
  std::string frame;
  bool hello = engine::Receive(child->Channel(), frame);
  std::unique_ptr<platform::SharedRegion> control;
  if (hello) {
    try {
      engine::Reader reader(std::move(frame));
      hello = reader.Of() == engine::Kind::Hello && reader.U32() == engine::kProtocolVersion;
    } catch (const Exception&) {
      hello = false;
    }
    const platform::NativeHandle handle = child->Channel().TakeHandle();
    if (hello && handle != platform::kNoHandle) control = platform::SharedRegion::Open(handle, engine::kControlSize, true);
  }
  if (!hello || !control)
    throw Exception(program + "antwortet nicht wie erwartet: es geh\xC3\xB6rt nicht zu dieser Version des Programms.");
  // The members are set last: a Start that throws leaves FChild and FControl null, and Running
  // false.
  FControl = reinterpret_cast<engine::Control*>(control->Data());
  FControlRegion = std::move(control);
  FChild = std::move(child);
}

engine::Reader EngineLink::Ask(engine::Writer& request) {
  if (!Running()) throw EEngineLost(FKilled.load() ? KilledMessage() : DiedMessage());
  std::string frame;
  // A std::bad_alloc from Receive passes through with the link still running, as the frame was
  // read past.
  if (!engine::Send(FChild->Channel(), request) || !engine::Receive(FChild->Channel(), frame)) {
    const bool killed = FKilled.load();
    FLost = true;
    // Calls the child's Kill, not the link's, so FKilled stays false and the message is that of an
    // engine that died.
    FChild->Kill();  // it may only have broken the channel: it must not go on
    throw EEngineLost(killed ? KilledMessage() : DiedMessage());
  }
  return engine::Reader(std::move(frame));
}

long EngineLink::ProcessId() const { return Running() ? FChild->ProcessId() : 0; }

void EngineLink::Tell(engine::Writer& message) noexcept {
  if (Running()) engine::Send(FChild->Channel(), message);
}

platform::NativeHandle EngineLink::TakeHandle() noexcept {
  return Running() ? FChild->Channel().TakeHandle() : platform::kNoHandle;
}

void EngineLink::Kill() noexcept {
  // Set before the process dies, so that a request woken by the closing channel already finds it
  // and reports KilledMessage.
  FKilled = true;
  const std::lock_guard<std::mutex> lock(FChildLock);
  if (FChild) FChild->Kill();
}

void EngineLink::End(int waitMs) noexcept {
  if (!FChild) return;
  if (FLost) {
    Drop();
    return;
  }
  // The engine rolls back and ends; one that does not within the time is
  // stuck in a call and is killed: the file was never written, so nothing
  // is lost, and the journal it leaves was never synced: the next start
  // reads the file as it was.
  bool told = false;
  // Building the frame may throw, which must not leave a noexcept function; told then stays false
  // and the child is killed without a wait.
  try {
    engine::Writer end(engine::Kind::End);
    told = engine::Send(FChild->Channel(), end);
  } catch (...) {
  }
  if (!told || !FChild->WaitForExit(waitMs)) FChild->Kill();
  Drop();
}

void EngineLink::Drop() noexcept {
  std::unique_ptr<platform::ChildProcess> child;
  {
    // The lock covers just the move, so Kill is not held up while the child is reaped.
    const std::lock_guard<std::mutex> lock(FChildLock);
    child = std::move(FChild);
  }
  FControl = nullptr;
  FControlRegion.reset();
  child.reset();  // kills and reaps one that still runs
}
