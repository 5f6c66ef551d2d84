#include "EngineProtocol.h"
#include "EngineServer.h"

#include "platform/EngineChannel.h"
#include "platform/EngineProcess.h"
#include "platform/SharedRegion.h"

#include <new>

// The engine's process: started by the window with its end of the channel,
// it serves until the window closes the channel or ends.
int main(int argc, char** argv) {
  platform::ChildProcess::TieToParent();
  platform::NativeHandle readEnd = platform::kNoHandle, writeEnd = platform::kNoHandle;
  if (!platform::ChildProcess::ChildEnds(argc, argv, readEnd, writeEnd)) return 2;
  platform::EngineChannel channel(readEnd, writeEnd);
  const auto control = platform::SharedRegion::Create(engine::kControlSize);
  if (!control) return 3;
  auto* block = new (control->Data()) engine::Control{};
  engine::Writer hello(engine::Kind::Hello);
  hello.U32(engine::kProtocolVersion);
  if (!engine::Send(channel, hello, control->Handle())) return 4;
  EngineServer server(channel, *block);
  server.Serve();
  return 0;
}
