#pragma once

#include <exception>

// A move the user asks of a control (a navigator button, a key, the wheel,
// the row bar) runs on the bound data set, where a fetch can fail. The
// failure stays here, out of Qt's signal and event dispatch: it goes to the
// handler the application sets, which reports it as it reports a failed run.
// Without a handler the move is just not made.
using MoveFailureHandler = void (*)(std::exception_ptr failure) noexcept;

inline MoveFailureHandler& MoveFailureHandlerSlot() {
  static MoveFailureHandler handler = nullptr;
  return handler;
}

inline void SetMoveFailureHandler(MoveFailureHandler handler) { MoveFailureHandlerSlot() = handler; }

template <typename Move>
void GuardedMove(Move&& move) noexcept {
  try {
    move();
  } catch (...) {
    if (MoveFailureHandler handler = MoveFailureHandlerSlot()) handler(std::current_exception());
  }
}
