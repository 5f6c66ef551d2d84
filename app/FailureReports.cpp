#include "FailureReports.h"

#include "Dialogs.h"
#include "Exception.h"
#include "MemoryBudget.h"
#include "fMain.h"

#include <new>

namespace {

// The first line of every report of a failed run.
const QString kRunFailureHead = QStringLiteral("SQL-Abfrage ist fehlerhaft:\r\n");

// Writes `text` into `out` within the room it has; true when it all fit.
bool WriteWithin(QString& out, QStringView text) {
  if (out.size() + text.size() > out.capacity()) return false;
  out.append(text);
  return true;
}

}  // namespace

FailureReports::FailureReports(TForm1& form) : FForm(form) {
  // The room for the memory message, with the message's own parts around the
  // row count made now, while there is memory for them.
  const QString sample = QString::fromStdString(ResultTooLargeMessage(0));
  const qsizetype zero = sample.indexOf(QStringLiteral(" 0 ")) + 1;
  FMemoryHead = kRunFailureHead + sample.left(zero);
  FMemoryTail = sample.mid(zero + 1);
  FMemoryText.reserve(FMemoryHead.size() + FMemoryTail.size() + 24);
}

void FailureReports::ReportRunFailure(const QString& message) {
  ShowErrorDialog(&FForm, QStringLiteral("Fehler"), kRunFailureHead + message);
}

void FailureReports::OnMoveFailure(std::exception_ptr failure) noexcept {
  // One report for one failure: a control may try again before it is shown
  // (the row bar applies its position after its action).
  if (FMoveFailurePending) return;
  FMoveFailurePending = true;
  try {
    QMetaObject::invokeMethod(&FForm, [this, failure] { ReportMoveFailure(failure); }, Qt::QueuedConnection);
  } catch (const std::bad_alloc&) {
    // No room even to post it: the result goes now, and with it the memory.
    FMoveFailurePending = false;
    FForm.SQLQuery1->Close();
  }
}

void FailureReports::ReportMoveFailure(std::exception_ptr failure) {
  FMoveFailurePending = false;
  const int rows = FForm.SQLQuery1->RecordCount();
  FForm.SQLQuery1->Close();
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    ReportRunFailure(QString::fromStdString(e.Message()));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(rows);
  }
  FForm.StatusBar1->SetSimpleText(QString());
}

void FailureReports::ReportOutOfMemory(int rows) noexcept {
  // The text is written into the room taken at the start: nothing here may
  // need the memory that just ran out.
  FMemoryText.truncate(0);
  char digits[16];
  int n = 0;
  unsigned value = rows > 0 ? static_cast<unsigned>(rows) : 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 16);
  WriteWithin(FMemoryText, FMemoryHead);
  while (n > 0) {
    const QChar digit = QLatin1Char(digits[--n]);
    WriteWithin(FMemoryText, QStringView(&digit, 1));
  }
  WriteWithin(FMemoryText, FMemoryTail);
  try {
    ShowErrorDialog(&FForm, QStringLiteral("Fehler"), FMemoryText);
  } catch (...) {
    // Not even the dialog could be had: the rows are gone and the program
    // goes on; there is nothing left to report with.
  }
  try {
    FMemoryText.reserve(FMemoryHead.size() + FMemoryTail.size() + 24);
  } catch (...) {
  }
}
