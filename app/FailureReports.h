#pragma once

#include <QString>

#include <exception>

class TForm1;

// The main window's reports of a failed run, of a failed move through the
// result, and of a result whose rows did not fit in memory; each an Error
// dialog over the form, the failed result closed first.
class FailureReports {
public:
  // Takes the room for the memory message now, while memory is plentiful.
  explicit FailureReports(TForm1& form);
  FailureReports(const FailureReports&) = delete;
  FailureReports& operator=(const FailureReports&) = delete;

  // The dialog for a failed run with the data layer's `message`.
  void ReportRunFailure(const QString& message);
  // The dialog for a result that ran out of memory after `rows` rows.
  void ReportOutOfMemory(int rows) noexcept;
  // A move of the grid or the navigator failed (a fetch): reported from the
  // event loop, once the control's own handler has returned, as a failed
  // run is, and the result goes.
  void OnMoveFailure(std::exception_ptr failure) noexcept;

private:
  void ReportMoveFailure(std::exception_ptr failure);

  TForm1& FForm;
  bool FMoveFailurePending = false;
  // The memory message's room, taken while memory is plentiful: when the rows
  // did not fit, the text is written into it without allocating.
  QString FMemoryHead, FMemoryTail, FMemoryText;
};
