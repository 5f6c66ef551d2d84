#pragma once

#include "RunObserver.h"

#include <QElapsedTimer>
#include <QPointer>

class QDialog;
class QLabel;
class QWidget;
class TDataSet;
class TSQLite3Connection;

// Watches one run of the query for as long as it lives: it observes the
// connection's statements, keeps the window painting and answering the
// accessibility bus while the engine works, and once the run has been busy
// for kShowAfterMs shows the modal "Abfrage läuft" dialog over `owner`, with
// the rows read so far and "Abbrechen" (also Escape and the close box), which
// interrupts the statement. Before the dialog shows, user input waits; the
// dialog then keeps it from the rest of the window. A run that ends sooner
// shows nothing and costs a clock reading now and then.
class RunProgress final : public RunObserver {
public:
  static constexpr int kShowAfterMs = 2000;

  RunProgress(QWidget* owner, TSQLite3Connection& connection, const TDataSet& rows);
  ~RunProgress();
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  void Busy() override;

  // The dialog's line for `rows` rows read.
  static QString RowsText(int rows);

private:
  void ShowDialog();
  void Cancel();

  QWidget* FOwner;
  TSQLite3Connection& FConnection;
  RunObserver* FPrevious;
  const TDataSet& FRows;
  QElapsedTimer FClock;
  qint64 FNextLook = 0;
  unsigned FCalls = 0;
  QPointer<QDialog> FDialog;
  QLabel* FRowsLabel = nullptr;
  bool FCancelled = false;
  bool FLettingEventsIn = false;
};
