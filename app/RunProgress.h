#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QDialog;
class QLabel;
class QObject;
class QWidget;
namespace remote {
class TSQLite3Connection;
}

// One run of the query. The work (open, fetch, count) is carried out on a
// worker thread that alone uses the connection and the data set until it has
// ended, waiting there for the engine's process; meanwhile the
// user-interface thread waits in an event loop of its own. The window
// repaints and answers the accessibility bus, but no input reaches it: only
// the run's dialog takes input. Once the run has been busy for the delay,
// the modal "Abfrage läuft" dialog shows over `owner`, with the rows read so
// far and "Abbrechen" (also Escape and the close box), which asks the engine
// to stop the statement; an engine that has not stopped a second later is
// stuck inside one call and is ended (the window starts a fresh one). A run
// that ends sooner shows nothing.
class RunProgress final {
public:
  static constexpr int kShowAfterMs = 2000;
  // How long an engine asked to stop may take before it is ended: after
  // "Abbrechen", and when the program is ending.
  static constexpr int kKillAfterMs = 1000;
  static constexpr int kKillAtEndAfterMs = 250;

  RunProgress(QWidget* owner, remote::TSQLite3Connection& connection, int showAfterMs = kShowAfterMs);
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
  // Stops the run for a program that is ending: an engine that has not
  // stopped within moments is ended.
  void Stop() noexcept;
  // Stops the run and waits for the worker here, for a program that ends
  // without returning to Run (its display gone, or Halt).
  void Abandon() noexcept;
  bool Cancelled() const { return FCancelled.load(); }

  // The dialog's line for `rows` rows read.
  static QString RowsText(int rows);

private:
  class InputBlock;
  void ShowDialog();

  int RowsRead() const;

  QWidget* FOwner;
  remote::TSQLite3Connection& FConnection;
  const int FShowAfterMs;
  std::atomic<bool> FCancelled{false};
  QElapsedTimer FSinceCancel;
  int FKillAfterMs = kKillAfterMs;
  std::atomic<bool> FDone{false};
  std::mutex FDoneLock;
  std::condition_variable FEnded;
  std::thread FWorker;
  QPointer<QDialog> FDialog;
  QLabel* FRowsLabel = nullptr;
};
