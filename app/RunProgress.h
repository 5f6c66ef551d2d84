#pragma once

#include "RunObserver.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <thread>

class QDialog;
class QLabel;
class QObject;
class QWidget;
class TDataSet;
class TSQLite3Connection;

// One run of the query. The work (open, fetch, count) is carried out on a
// worker thread that alone uses the connection and the data set until it has
// ended; meanwhile the user-interface thread waits in an event loop of its
// own. The window repaints and answers the accessibility bus, but no input
// reaches it: only the run's dialog takes input. Once the run has been busy
// for the delay, the modal "Abfrage läuft" dialog shows over `owner`, with the
// rows read so far and "Abbrechen" (also Escape and the close box), which
// interrupts the statement, even inside one long engine step. A run that ends
// sooner shows nothing.
class RunProgress final : public RunObserver {
public:
  static constexpr int kShowAfterMs = 2000;

  RunProgress(QWidget* owner, TSQLite3Connection& connection, const TDataSet& rows, int showAfterMs = kShowAfterMs);
  ~RunProgress();
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // Runs `work` on the worker thread and returns once it has ended, passing
  // on whatever it threw. Called once, on the user-interface thread. When
  // the application leaves its event loops meanwhile, the run is cancelled
  // and waited for.
  void Run(const std::function<void()>& work);

  // Stops the run as "Abbrechen" does (the user-interface thread).
  void Cancel() noexcept;
  // Stops the run and waits for the worker here, for a program that ends
  // without returning to Run (its display gone).
  void Abandon() noexcept;
  bool Cancelled() const { return FCancelled.load(); }

  // On the worker: keeps the count of rows read for the dialog, and repeats
  // an interrupt that found no statement running.
  void Busy() override;

  // The dialog's line for `rows` rows read.
  static QString RowsText(int rows);

private:
  class InputBlock;
  void ShowDialog();

  QWidget* FOwner;
  TSQLite3Connection& FConnection;
  RunObserver* FPrevious;
  const TDataSet& FRows;
  const int FShowAfterMs;
  unsigned FCalls = 0;
  std::atomic<int> FRowsRead{0};
  std::atomic<bool> FCancelled{false};
  std::thread FWorker;
  QPointer<QDialog> FDialog;
  QLabel* FRowsLabel = nullptr;
};
