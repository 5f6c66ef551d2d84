#pragma once

#include "FieldTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class EngineChannel;
}

// What the window and its engine process say to each other. Every message
// is one frame: a 4-byte length, then a 4-byte kind, then its fields in the
// order the kind gives, numbers little-endian as this machine writes them
// (both ends are the same build), texts as a 4-byte length and their bytes.
// The engine speaks first: Hello, with the protocol's version and beside it
// the handle of the run's control block. Then the window asks and the
// engine answers, one request at a time.
namespace engine {

inline constexpr std::uint32_t kProtocolVersion = 1;
// A frame no larger than this is taken; a longer one means the stream is
// out of step.
inline constexpr std::uint32_t kMaxFrame = std::uint32_t{256} << 20;

enum class Kind : std::uint32_t {
  // engine → window
  Hello = 1,     // u32 version; the control block's handle beside it
  Done = 2,      // State
  Failure = 3,   // State, Error
  Result = 4,    // State, fields, rows, block offsets, bool failed [, Error]; the rows' handle beside it
  // window → engine
  Connect = 10,     // text database name, text library name, u64 budget
  Disconnect = 11,  // -
  Run = 12,         // text SQL, u64 budget
  End = 13,         // - (no answer: the engine ends)
  Close = 14,       // - (no answer): the window has let go of the last result's rows
};

// How a failure travels: its class and its message.
enum class ErrorClass : std::uint32_t { Exception, Database, InOut, Convert, OutOfMemory };

struct Error {
  ErrorClass Class = ErrorClass::Exception;
  std::string Message;
};

// What the window mirrors of the engine's objects after every answer.
struct State {
  bool Connected = false;
  bool TransactionActive = false;
};

// The run's control block, in memory both processes map: the engine counts
// the rows it has read, the window asks it to stop. Lock-free atomics in
// shared memory work across processes.
struct Control {
  std::atomic<std::int32_t> RowsRead;
  std::atomic<std::int32_t> Cancel;
};
static_assert(std::atomic<std::int32_t>::is_always_lock_free, "the control block is shared between processes");
inline constexpr std::size_t kControlSize = 4096;

// A result's rows as the engine hands them over.
struct ResultRows {
  std::vector<TFieldDef> Fields;
  std::vector<std::string> PrimaryKey;
  std::int32_t Rows = 0;
  std::uint64_t SpaceSize = 0;  // 0: no rows were kept (none, or they did not fit)
  std::vector<std::uint64_t> BlockOffsets;
  bool Failed = false;  // the rows end with Failure
  Error Failure;
};

// Builds one frame.
class Writer {
public:
  explicit Writer(Kind kind);
  void U32(std::uint32_t v) { Raw(&v, sizeof v); }
  void U64(std::uint64_t v) { Raw(&v, sizeof v); }
  void Bool(bool v) { U32(v ? 1 : 0); }
  void Text(std::string_view text);
  void Put(const State& state);
  void Put(const Error& error);
  void Put(const ResultRows& rows);
  // The frame with its length filled in.
  const std::string& Frame();

private:
  void Raw(const void* bytes, std::size_t size) { FBytes.append(static_cast<const char*>(bytes), size); }
  std::string FBytes;
};

// Reads one frame's fields; every read past its end or of a malformed
// value throws EDatabaseError: the stream is out of step.
class Reader {
public:
  explicit Reader(std::string frame);
  Kind Of() const { return FKind; }
  std::uint32_t U32();
  std::uint64_t U64();
  bool Bool() { return U32() != 0; }
  std::string Text();
  State GetState();
  Error GetError();
  ResultRows GetRows();

private:
  void Raw(void* bytes, std::size_t size);
  std::string FBytes;
  std::size_t FAt = 0;
  Kind FKind;
};

// Sends a frame (with `handle` beside it when given); false when the other
// side is gone.
bool Send(platform::EngineChannel& channel, Writer& message, std::intptr_t handle = -1) noexcept;
// Receives one frame; false at the channel's end or when the stream is out
// of step. A frame that finds no memory to be held is read past and
// reported by `noMemory`, the stream kept in step.
bool Receive(platform::EngineChannel& channel, std::string& frame);
bool Receive(platform::EngineChannel& channel, std::string& frame, bool& noMemory) noexcept;

// The failure being handled as it travels (call inside a catch block; throws
// std::bad_alloc when even its message finds no memory), and back as the
// exception it was.
Error CurrentError();
[[noreturn]] void Throw(const Error& error);

}  // namespace engine
