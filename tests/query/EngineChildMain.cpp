// A child for the process and channel tests, in the engine's place. It
// finds its channel as the engine does, and does what its first argument
// says:
//   echo          sends every message back; a message is a u32 length and
//                 its bytes, and length 0 ends it
//   region N      makes a shared region of N bytes, fills it with
//                 RegionByte(i), sends N (u64) with the region beside it,
//                 and ends when the channel does or a byte comes
//   arguments ... sends its arguments back: a u32 count, then each as a
//                 u32 length and its bytes
//   spin          sends its process id (i64), then runs until it is killed
//   wait          reads until the channel ends, then ends
//   allocate N    tries to allocate N bytes and sends whether it got them (u8)
//   middle        starts itself with "spin", sends on the grandchild's
//                 process id and, when a byte comes, ends at once without
//                 ending it
#include "EngineChildProtocol.h"
#include "platform/EngineProcess.h"
#include "platform/SharedRegion.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using platform::ChildProcess;
using platform::EngineChannel;
using platform::NativeHandle;
using platform::SharedRegion;

namespace {

int Echo(EngineChannel& channel) {
  for (;;) {
    std::uint32_t size = 0;
    if (!channel.Receive(&size, sizeof size)) return 3;
    if (size == 0) return 0;
    std::vector<char> bytes(size);
    if (!channel.Receive(bytes.data(), size)) return 3;
    if (!channel.Send(&size, sizeof size) || !channel.Send(bytes.data(), size)) return 3;
  }
}

int Region(EngineChannel& channel, std::uint64_t size) {
  const std::unique_ptr<SharedRegion> region = SharedRegion::Create(size);
  if (!region || !region->Commit(0, size)) return 4;
  for (std::uint64_t i = 0; i < size; ++i) region->Data()[i] = static_cast<char>(enginechild::RegionByte(i));
  if (!channel.Send(&size, sizeof size, region->Handle())) return 3;
  // On Windows the window duplicates the handle when it reads the message:
  // the region stays until then.
  char byte;
  channel.Receive(&byte, 1);
  return 0;
}

int Arguments(EngineChannel& channel, int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 2; i < argc; ++i)
    if (std::strncmp(argv[i], "--channel=", 10) != 0) words.push_back(argv[i]);
  const auto count = static_cast<std::uint32_t>(words.size());
  if (!channel.Send(&count, sizeof count)) return 3;
  for (const std::string& word : words) {
    const auto size = static_cast<std::uint32_t>(word.size());
    if (!channel.Send(&size, sizeof size) || (size > 0 && !channel.Send(word.data(), size))) return 3;
  }
  return 0;
}

int Spin(EngineChannel& channel) {
  const std::int64_t pid = getpid();
  if (!channel.Send(&pid, sizeof pid)) return 3;
  volatile std::uint64_t turns = 0;
  for (;;) turns = turns + 1;
}

int Wait(EngineChannel& channel) {
  char byte;
  while (channel.Receive(&byte, 1)) {
  }
  return 0;
}

int Allocate(EngineChannel& channel, std::size_t size) {
  void* block = std::malloc(size);
  const std::uint8_t got = block != nullptr;
  std::free(block);
  return channel.Send(&got, sizeof got) ? 0 : 3;
}

int Middle(EngineChannel& channel, const char* self) {
  std::string error;
  std::unique_ptr<ChildProcess> grandchild = ChildProcess::Start(self, {"spin"}, 0, error);
  std::int64_t pid = 0;
  if (!grandchild || !grandchild->Channel().Receive(&pid, sizeof pid)) return 5;
  if (!channel.Send(&pid, sizeof pid)) return 3;
  char byte;
  channel.Receive(&byte, 1);
  // Gone without a word, the grandchild still running: what the system
  // does with it now is what the test watches.
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  ChildProcess::TieToParent();
  NativeHandle readEnd, writeEnd;
  if (argc < 2 || !ChildProcess::ChildEnds(argc, argv, readEnd, writeEnd)) return 2;
  EngineChannel channel(readEnd, writeEnd);
  const std::string mode = argv[1];
  const auto number = [&] { return argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0ULL; };
  if (mode == "echo") return Echo(channel);
  if (mode == "region") return Region(channel, number());
  if (mode == "spin") return Spin(channel);
  if (mode == "wait") return Wait(channel);
  if (mode == "allocate") return Allocate(channel, number());
  if (mode == "arguments") return Arguments(channel, argc, argv);
  if (mode == "middle") return Middle(channel, argv[0]);
  return 2;
}
