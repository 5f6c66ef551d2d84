#pragma once

// Told, while a statement of the connection is busy, that it still is: from
// inside the engine's work (every few thousand of its steps) and once per row
// the query fetches. Busy must return quickly when it has nothing to do; it
// may call the connection's Interrupt to stop the statement, and whatever it
// throws ends the statement and is passed on to the statement's caller.
class RunObserver {
public:
  virtual void Busy() = 0;

protected:
  ~RunObserver() = default;
};
