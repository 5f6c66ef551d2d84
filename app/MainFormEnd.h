#pragma once

// The main window's part in the end of the program, as the Application
// object reaches it: it knows the window by this and nothing else.
class MainFormEnd {
public:
  // The end of the program's data, before any control is taken down: a busy
  // run is stopped, the query closes unseen by the views, and the engine's
  // process rolls the transaction back and ends (or is ended, when it does
  // not within moments). Called again, it does nothing.
  virtual void EndData() noexcept = 0;
  // The program ends now, without its event loop: a busy run is stopped and
  // waited for, then the data end.
  virtual void EndNow() noexcept = 0;
  // The program is to end: a busy run is stopped, its engine ended, and it
  // reports nothing.
  virtual void RequestEnd() noexcept = 0;

protected:
  // Never deleted through this: the Application object deletes the window
  // as the widget it is.
  ~MainFormEnd() = default;
};
