#include "WindowShutdown.h"

#include "RunCommand.h"
#include "fMain.h"

#include <cstddef>

namespace {

// How long the engine may take at the end to roll back and close before it
// is ended: far less than anyone waits for a closing window.
constexpr int kEngineEndWaitMs = 500;

// Far more than the window's teardown allocates (a few hundred bytes in Qt's
// and QScintilla's destructors); address space only, never touched.
constexpr std::size_t kTeardownReserve = std::size_t{1} << 20;

}  // namespace

WindowShutdown::WindowShutdown(TForm1& form, RunCommand& run)
    : FForm(form), FRun(run), FReserve(new char[kTeardownReserve]) {}

void WindowShutdown::EndData() noexcept {
  FReserve.reset();
  // No path takes the data down under a running statement: the run's
  // engine is ended and its worker waited for first.
  FRun.Abandon();
  if (!FForm.SQLQuery1 || !FForm.DBConnection) return;
  // Suspended for good: the views are not told of the close, so nothing here
  // rebuilds a view or allocates.
  if (!FForm.SQLQuery1->ControlsDisabled()) FForm.SQLQuery1->DisableControls();
  FForm.SQLQuery1->Close();
  FForm.DBConnection->End(kEngineEndWaitMs);
}

void WindowShutdown::EndNow() noexcept {
  FRun.Abandon();
  EndData();
}

void WindowShutdown::RequestEnd() noexcept { FRun.CloseAfterRun(); }

bool WindowShutdown::MayClose() noexcept {
  // A close during a run ends the run's engine, which would only be waited
  // for; the window closes as soon as the run has given the data objects
  // back, moments later.
  if (!FRun.Busy()) return true;
  FRun.CloseAfterRun();
  return false;
}
