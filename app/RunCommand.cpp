#include "RunCommand.h"

#include "Exception.h"
#include "FailureReports.h"
#include "RunProgress.h"
#include "fMain.h"

#include <new>

namespace {

// Unbinds the views from the data set for a scope: until it ends, no control
// can reach the data set, and it is handed back once, in its final state.
class Unbound {
public:
  Unbound(TDataSource& source, TDataSet& dataSet) : FSource(source), FDataSet(dataSet) { FSource.SetDataSet(nullptr); }
  ~Unbound() {
    // Only a closed data set is left to bind here (a failed run closes it):
    // nothing is told, nothing can fail; an open one was bound in the run.
    try {
      Bind();
    } catch (...) {
    }
  }
  // Binds again now; a failure of the views passes on (the grid allocates
  // per row), and the binding stays for the scope's end to try again.
  void Bind() {
    if (FSource.DataSet() == nullptr) FSource.SetDataSet(&FDataSet);
  }
  Unbound(const Unbound&) = delete;
  Unbound& operator=(const Unbound&) = delete;

private:
  TDataSource& FSource;
  TDataSet& FDataSet;
};

// Sets a pointer for the lifetime of a scope.
template <typename T>
class PointerScope {
public:
  PointerScope(T*& pointer, T* value) : FPointer(pointer) { FPointer = value; }
  ~PointerScope() { FPointer = nullptr; }
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;

private:
  T*& FPointer;
};

}  // namespace

RunCommand::RunCommand(TForm1& form, FailureReports& reports)
    : FForm(form), FReports(reports), FDialogDelayMs(RunProgress::kShowAfterMs) {}

void RunCommand::Cancel() noexcept {
  if (FRun != nullptr) FRun->Cancel();
}

void RunCommand::CloseAfterRun() noexcept {
  FCloseAfterRun = true;
  if (FRun != nullptr) FRun->Stop();
}

void RunCommand::Abandon() noexcept {
  if (FRun != nullptr) FRun->Abandon();
}

int RunCommand::CountRecords() {
  remote::TSQLQuery& query = *FForm.SQLQuery1;
  query.DisableControls();
  int count = 0;
  try {
    query.Last();
    count = query.RecNo();
    query.First();
  } catch (...) {
    query.EnableControls();
    throw;
  }
  query.EnableControls();
  return count;
}

void RunCommand::Run() {
  if (Busy()) return;  // a run never starts inside another
  remote::TSQLQuery& query = *FForm.SQLQuery1;
  remote::TSQLite3Connection& connection = *FForm.DBConnection;
  query.Close();
  Unbound unbound(*FForm.Datasource1, query);
  try {
    // Inside: the text of a long statement is copied twice here, and a copy
    // that finds no memory is reported like the run's own failures.
    query.SetSQL(FForm.edSQL->Text().toStdString());
    int count = 0;
    {
      // Connected here, so that the handle the dialog's cancel reaches is
      // fixed before the worker starts.
      if (!connection.Connected()) connection.SetConnected(true);
      RunProgress run(&FForm, connection, FDialogDelayMs);
      const PointerScope<RunProgress> busy(FRun, &run);
      run.Run([this, &query, &count] {
        query.Open();
        count = CountRecords();
      });
    }
    unbound.Bind();
    FForm.StatusBar1->SetSimpleText(QString::number(count) + QStringLiteral(" Datensätze gefunden"));
  } catch (const Exception& e) {
    // The rows go before the dialog shows: it waits for the user, they are
    // not shown meanwhile, and whatever else runs needs the memory.
    query.Close();
    // An engine that was ended or died is replaced at once, so that the
    // next run finds one connected.
    if (!connection.Link().Running() && !FCloseAfterRun) connection.Restart();
    if (!FCloseAfterRun) FReports.ReportRunFailure(QString::fromStdString(e.Message()));
    FForm.StatusBar1->SetSimpleText(QString());
  } catch (const std::bad_alloc&) {
    // An allocation outside the data layer (the grid's) failed.
    const int rows = query.RecordCount();
    query.Close();
    if (!FCloseAfterRun) FReports.ReportOutOfMemory(rows);
    FForm.StatusBar1->SetSimpleText(QString());
  }
  if (FCloseAfterRun) QMetaObject::invokeMethod(&FForm, &QWidget::close, Qt::QueuedConnection);
}
