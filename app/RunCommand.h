#pragma once

class FailureReports;
class RunProgress;
class TForm1;

// The run command of the main window: the statement in the editor run on the
// form's query, its rows counted and shown, a failure reported; and the
// state of a busy run (its progress, the close it is to end with).
class RunCommand {
public:
  RunCommand(TForm1& form, FailureReports& reports);
  RunCommand(const RunCommand&) = delete;
  RunCommand& operator=(const RunCommand&) = delete;

  // Runs the editor's text as btnSQLQueryClick does; nothing while a run is busy.
  void Run();
  // The number of rows of the open result; leaves the first row current.
  int CountRecords();

  // True while Run runs a statement: the run has the query and the
  // connection to itself.
  bool Busy() const { return FRun != nullptr; }
  // Stops a busy run as "Abbrechen" does; nothing when none is busy.
  void Cancel() noexcept;
  // The window is to close once the run has ended: a busy run is stopped,
  // its engine ended, and it reports nothing.
  void CloseAfterRun() noexcept;
  // Stops a busy run and waits for it here, for a program that ends
  // without returning to the run.
  void Abandon() noexcept;

  // How long a run is busy before its dialog shows (tests shorten it).
  int DialogDelayMs() const { return FDialogDelayMs; }
  void SetDialogDelayMs(int ms) { FDialogDelayMs = ms; }

private:
  TForm1& FForm;
  FailureReports& FReports;
  RunProgress* FRun = nullptr;
  int FDialogDelayMs;
  bool FCloseAfterRun = false;
};
