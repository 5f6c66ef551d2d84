#pragma once

#include "EngineProtocol.h"
#include "RunObserver.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <string>

namespace platform {
class EngineChannel;
}

// The engine's side of the channel: the connection, the one transaction and
// the query, served one request at a time. A run opens the query and reads
// every row of its result into a region of its own that the window maps;
// then the query closes here, the window keeping the region.
class EngineServer final : public RunObserver {
public:
  EngineServer(platform::EngineChannel& channel, engine::Control& control);
  ~EngineServer();
  EngineServer(const EngineServer&) = delete;
  EngineServer& operator=(const EngineServer&) = delete;

  // Serves until the window says End or its end of the channel closes;
  // then the transaction rolls back and the database closes.
  void Serve();

  // Keeps the window's count of rows read, and stops the statement once the
  // window asks, also one that starts after the asking.
  void Busy() override;

  // Called after each request is answered (a test's engine reports its
  // counts there); null for none.
  void SetAfterRequest(void (*hook)()) { FAfterRequest = hook; }

private:
  void Connect(engine::Reader& request);
  void Disconnect();
  void Run(engine::Reader& request);
  engine::State CurrentState() const;
  bool Stopping() const;
  bool Answer(engine::Writer& answer, std::intptr_t handle = -1) noexcept;
  void AnswerDone();
  // The failure being handled (call inside a catch block).
  void AnswerFailure();
  // The answer for a request that found no memory to be read or answered,
  // made while there was: sending it allocates nothing.
  bool AnswerOutOfMemory() noexcept;
  void Finish() noexcept;

  platform::EngineChannel& FChannel;
  engine::Control& FControl;
  TSQLite3Connection FConnection;
  TSQLTransaction FTransaction;
  TSQLQuery FQuery;
  unsigned FCalls = 0;
  void (*FAfterRequest)() = nullptr;
  std::string FOutOfMemory;
};

// The engine process's whole life, for its main: takes the channel's end
// from the command line, says Hello and serves. Returns the exit code.
int ServeWindow(int argc, char** argv, void (*afterRequest)() = nullptr);
