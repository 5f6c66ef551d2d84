#pragma once

#include <memory>

class RunCommand;
class TForm1;

// The main window's end: the end of its data before any control is taken
// down, the end without the event loop, the end the program is asked for,
// and a close during a run; with the memory held back for the teardown.
class WindowShutdown {
public:
  // Takes the teardown reserve.
  WindowShutdown(TForm1& form, RunCommand& run);

  // As MainFormEnd's functions of the same names, which the form answers with these.
  void EndData() noexcept;
  void EndNow() noexcept;
  void RequestEnd() noexcept;
  // A close of the window: false while a run is busy, which is stopped, and
  // the window closes once it has ended; true when the close may go on.
  bool MayClose() noexcept;

private:
  TForm1& FForm;
  RunCommand& FRun;
  // Memory held from the start and let go at the end of the data, so that
  // what Qt's own teardown of the window allocates finds room even when the
  // program has run out.
  std::unique_ptr<char[]> FReserve;
};
