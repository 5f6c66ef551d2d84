/*
 * Turns messages into byte frames and back, moves them over the channel, and carries exceptions
 * across as a class and a text. Writer appends the fields and Frame fills in the length; Receive
 * takes the length off again, so Reader starts at the kind. The fields carry no tags: each Put and
 * its Get must agree in order and width. Reader checks counts and lengths against the bytes left
 * before it allocates for them.
 */
#include "EngineProtocol.h"

#include "Exception.h"
#include "MemoryBudget.h"

#include "platform/EngineChannel.h"

#include <cstring>
#include <new>

namespace engine {

namespace {

[[noreturn]] void OutOfStep() { throw EDatabaseError("The engine's answer is damaged"); }

}  // namespace

Writer::Writer(Kind kind) {
  U32(0);  // the length, filled in by Frame
  U32(static_cast<std::uint32_t>(kind));
}

void Writer::Text(std::string_view text) {
  U32(static_cast<std::uint32_t>(text.size()));
  Raw(text.data(), text.size());
}

void Writer::Put(const State& state) {
  Bool(state.Connected);
  Bool(state.TransactionActive);
}

void Writer::Put(const Error& error) {
  U32(static_cast<std::uint32_t>(error.Class));
  Text(error.Message);
}

// GetRows reads this same sequence. A negative Size or Precision travels as its 32-bit pattern and
// is cast back to int there.
void Writer::Put(const ResultRows& rows) {
  U32(static_cast<std::uint32_t>(rows.Fields.size()));
  for (const TFieldDef& f : rows.Fields) {
    Text(f.Name);
    U32(static_cast<std::uint32_t>(f.DataType));
    U32(static_cast<std::uint32_t>(f.Size));
    U32(static_cast<std::uint32_t>(f.Precision));
  }
  U32(static_cast<std::uint32_t>(rows.PrimaryKey.size()));
  for (const std::string& k : rows.PrimaryKey) Text(k);
  U32(static_cast<std::uint32_t>(rows.Rows));
  U64(rows.SpaceSize);
  U32(static_cast<std::uint32_t>(rows.BlockOffsets.size()));
  for (const std::uint64_t at : rows.BlockOffsets) U64(at);
  Bool(rows.Failed);
  if (rows.Failed) Put(rows.Failure);
}

// The length leaves out its own four bytes: a Done frame with its State has 16 bytes and says 12.
// A second call writes the same value again.
const std::string& Writer::Frame() {
  const auto length = static_cast<std::uint32_t>(FBytes.size() - sizeof(std::uint32_t));
  std::memcpy(FBytes.data(), &length, sizeof length);
  return FBytes;
}

// Throws when the frame is too short for a kind. The number is not checked against the listed
// kinds, so the caller has to compare Of().
Reader::Reader(std::string frame) : FBytes(std::move(frame)) {
  std::uint32_t kind = 0;
  Raw(&kind, sizeof kind);
  FKind = static_cast<Kind>(kind);
}

void Reader::Raw(void* bytes, std::size_t size) {
  // FAt never passes the end, so the subtraction cannot wrap, while FAt + size could overflow for
  // a huge size.
  if (FBytes.size() - FAt < size) OutOfStep();
  std::memcpy(bytes, FBytes.data() + FAt, size);
  FAt += size;
}

std::uint32_t Reader::U32() {
  std::uint32_t v;
  Raw(&v, sizeof v);
  return v;
}

std::uint64_t Reader::U64() {
  std::uint64_t v;
  Raw(&v, sizeof v);
  return v;
}

std::string Reader::Text() {
  const std::uint32_t size = U32();
  // Checked before the string is built, so a damaged length cannot ask for a huge allocation.
  if (FBytes.size() - FAt < size) OutOfStep();
  std::string text(FBytes, FAt, size);
  FAt += size;
  return text;
}

State Reader::GetState() {
  State state;
  state.Connected = Bool();
  state.TransactionActive = Bool();
  return state;
}

Error Reader::GetError() {
  Error error;
  const std::uint32_t cls = U32();
  // OutOfMemory is the last class; one added after it must move this bound, or its errors are
  // refused as damaged.
  if (cls > static_cast<std::uint32_t>(ErrorClass::OutOfMemory)) OutOfStep();
  error.Class = static_cast<ErrorClass>(cls);
  error.Message = Text();
  return error;
}

ResultRows Reader::GetRows() {
  ResultRows rows;
  const std::uint32_t fields = U32();
  // Each field takes at least 16 bytes of the frame: a count past what is
  // left cannot be true.
  if (fields > (FBytes.size() - FAt) / 16) OutOfStep();
  // The 16 bytes are the name's length, type, size and precision, four each: with 40 bytes left,
  // at most two fields pass.
  rows.Fields.resize(fields);
  for (TFieldDef& f : rows.Fields) {
    f.Name = Text();
    const std::uint32_t type = U32();
    if (type > static_cast<std::uint32_t>(ftWideMemo)) OutOfStep();
    f.DataType = static_cast<TFieldType>(type);
    f.Size = static_cast<int>(U32());
    f.Precision = static_cast<int>(U32());
  }
  const std::uint32_t keys = U32();
  // A key takes at least the four bytes of its length, even when its text is empty.
  if (keys > (FBytes.size() - FAt) / 4) OutOfStep();
  for (std::uint32_t i = 0; i < keys; ++i) rows.PrimaryKey.push_back(Text());
  rows.Rows = static_cast<std::int32_t>(U32());
  // A count of 2^31 or more turns negative in the cast and is refused here.
  if (rows.Rows < 0) OutOfStep();
  rows.SpaceSize = U64();
  const std::uint32_t blocks = U32();
  if (blocks > (FBytes.size() - FAt) / 8) OutOfStep();
  rows.BlockOffsets.resize(blocks);
  for (std::uint64_t& at : rows.BlockOffsets) at = U64();
  rows.Failed = Bool();
  if (rows.Failed) rows.Failure = GetError();
  return rows;
}

bool Send(platform::EngineChannel& channel, Writer& message, std::intptr_t handle) noexcept {
  const std::string& frame = message.Frame();
  return channel.Send(frame.data(), frame.size(), handle);
}

bool Receive(platform::EngineChannel& channel, std::string& frame) {
  bool noMemory = false;
  if (!Receive(channel, frame, noMemory)) return false;
  // Thrown after the whole frame has been consumed, so the next Receive starts at a frame's
  // beginning.
  if (noMemory) throw std::bad_alloc();
  return true;
}

bool Receive(platform::EngineChannel& channel, std::string& frame, bool& noMemory) noexcept {
  noMemory = false;
  std::uint32_t length = 0;
  if (!channel.Receive(&length, sizeof length)) return false;
  // A frame holds at least its kind, hence the lower bound. After this false the rest of the
  // stream cannot be split into frames any more.
  if (length < sizeof(std::uint32_t) || length > kMaxFrame) return false;
  try {
    frame.resize(length);
  } catch (const std::bad_alloc&) {
    noMemory = true;
    // A fixed buffer on the stack needs no heap: a frame of 10000 bytes is read past as 4096, 4096
    // and 1808.
    char skip[4096];
    for (std::uint32_t left = length; left > 0;) {
      const std::uint32_t n = left < sizeof skip ? left : static_cast<std::uint32_t>(sizeof skip);
      if (!channel.Receive(skip, n)) return false;
      left -= n;
    }
    return true;
  }
  return channel.Receive(frame.data(), length);
}

Error CurrentError() {
  Error error;
  try {
    // Rethrows the exception being handled to sort it by type; with none in flight this ends the
    // process. The first handler that matches wins, so the general ones must stay last.
    throw;
  } catch (const EOutOfMemory& e) {
    error = {ErrorClass::OutOfMemory, e.Message()};
  } catch (const EConvertError& e) {
    error = {ErrorClass::Convert, e.Message()};
  } catch (const EInOutError& e) {
    error = {ErrorClass::InOut, e.Message()};
  } catch (const EDatabaseError& e) {
    error = {ErrorClass::Database, e.Message()};
  } catch (const Exception& e) {
    error = {ErrorClass::Exception, e.Message()};
  } catch (const std::bad_alloc&) {
    error = {ErrorClass::OutOfMemory, EngineOutOfMemoryMessage()};
  } catch (const std::exception& e) {
    error = {ErrorClass::Exception, e.what()};
  } catch (...) {
    error = {ErrorClass::Exception, "Unknown failure"};
  }
  return error;
}

// Not every type survives the trip: what CurrentError took from a std::bad_alloc is thrown here as
// EOutOfMemory, and other standard exceptions as Exception.
void Throw(const Error& error) {
  switch (error.Class) {
    case ErrorClass::Database:
      throw EDatabaseError(error.Message);
    case ErrorClass::InOut:
      throw EInOutError(error.Message);
    case ErrorClass::Convert:
      throw EConvertError(error.Message);
    case ErrorClass::OutOfMemory:
      throw EOutOfMemory(error.Message);
    case ErrorClass::Exception:
      break;
  }
  throw Exception(error.Message);
}

}  // namespace engine
