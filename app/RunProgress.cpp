#include "RunProgress.h"

#include "BlockedClose.h"
#include "EngineLink.h"
#include "RemoteObjects.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

namespace {

// How often the dialog's count of rows follows the run.
constexpr int kRowsTextEveryMs = 100;
// How long the window waits for a run without letting its events in: far
// below a frame, so nothing shows the difference.
constexpr int kQuickRunMs = 5;

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Keeps all input from everything but the run's dialog while the run lasts,
// from its first moment: Qt's own modality starts only when the dialog shows.
class RunProgress::InputBlock : public QObject {
public:
  explicit InputBlock(const RunProgress& run) : FRun(run) { QApplication::instance()->installEventFilter(this); }
  ~InputBlock() override { QApplication::instance()->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsInput(event->type())) return false;
    return !Takes(FRun.FDialog.data(), receiver) && !Takes(OtherModal(), receiver);
  }

private:
  // A window that may take input: the run's dialog, and a modal one shown
  // during the run over it (the Unhandled-error dialog), which would
  // otherwise wait for an answer no one could give.
  static bool Takes(const QWidget* window, const QObject* receiver) {
    if (window == nullptr) return false;
    if (receiver->isWidgetType()) return static_cast<const QWidget*>(receiver)->window() == window;
    return receiver == window->windowHandle();
  }
  const QWidget* OtherModal() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != FRun.FOwner ? modal : nullptr;
  }

  const RunProgress& FRun;
};

RunProgress::RunProgress(QWidget* owner, remote::TSQLite3Connection& connection, int showAfterMs)
    : FOwner(owner), FConnection(connection), FShowAfterMs(showAfterMs) {
  if (engine::Control* control = FConnection.Link().Control()) {
    control->Cancel.store(0);
    control->RowsRead.store(0);
  }
}

RunProgress::~RunProgress() { delete FDialog.data(); }

int RunProgress::RowsRead() const {
  const engine::Control* control = FConnection.Link().Control();
  return control != nullptr ? control->RowsRead.load(std::memory_order_relaxed) : 0;
}

QString RunProgress::RowsText(int rows) { return QString::number(rows) + QStringLiteral(" Datensätze gelesen"); }

void RunProgress::Run(const std::function<void()>& work) {
  const InputBlock block(*this);
  // The window's close box while the dialog blocks it: the window is asked
  // to close as the user asked, which stops the run.
  std::optional<BlockedCloseWatch> closeBox;
  if (FOwner != nullptr)
    closeBox.emplace(*FOwner, [owner = QPointer<QWidget>(FOwner)] {
      if (owner != nullptr) QMetaObject::invokeMethod(owner, &QWidget::close, Qt::QueuedConnection);
    });
  QEventLoop loop;
  std::exception_ptr failure;
  QTimer show;
  show.setSingleShot(true);
  show.setTimerType(Qt::PreciseTimer);  // a coarse one may fire 5 % early
  QObject::connect(&show, &QTimer::timeout, &loop, [this] { ShowDialog(); });
  QTimer rows;
  QObject::connect(&rows, &QTimer::timeout, &loop, [this, &loop] {
    // The worker's quit may have found no memory to be posted with.
    if (FDone.load()) {
      loop.quit();
      return;
    }
    if (FCancelled && FSinceCancel.isValid() && FSinceCancel.elapsed() >= FKillAfterMs) FConnection.Link().Kill();
    if (FRowsLabel != nullptr) FRowsLabel->setText(RowsText(RowsRead()));
  });
  if (!FCancelled) show.start(FShowAfterMs);
  rows.start(kRowsTextEveryMs);

  FWorker = std::thread([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(FDoneLock);
      FDone.store(true);
    }
    FEnded.notify_one();
    // Queued: it reaches the loop on its own thread, also if the loop has not
    // started yet; the loop outlives the worker. Posting allocates: when that
    // fails, the rows timer ends the loop at its next tick.
    try {
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    } catch (...) {
    }
  });
  {
    // Most runs end within moments: waiting for them here, a few
    // milliseconds at most, spares them the wake-up of the event loop.
    std::unique_lock<std::mutex> lock(FDoneLock);
    FEnded.wait_for(lock, std::chrono::milliseconds(kQuickRunMs), [this] { return FDone.load(); });
  }
  while (!FDone.load()) {
    loop.exec();
    if (FDone.load()) break;
    // Only the application's exit ends the loop early, and any further loop
    // would return at once: the run is stopped, its engine ended when it
    // has not stopped within moments, and the worker waited for.
    Abandon();
    break;
  }
  if (FWorker.joinable()) FWorker.join();
  if (failure) std::rethrow_exception(failure);
}

void RunProgress::ShowDialog() {
  if (FCancelled) return;  // ending anyway, within moments
  auto* dialog = new QDialog(FOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->setObjectName(QStringLiteral("RunProgressDialog"));
  dialog->setWindowTitle(QStringLiteral("Abfrage läuft"));
  dialog->setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(dialog);
  FRowsLabel = new QLabel(RowsText(RowsRead()), dialog);
  FRowsLabel->setMinimumWidth(220);
  layout->addWidget(FRowsLabel);
  auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
  cancel->setDefault(true);
  layout->addWidget(cancel, 0, Qt::AlignRight);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Escape and the close box reject the dialog as the button does.
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(dialog, &QDialog::rejected, dialog, [this] { Cancel(); });
  FDialog = dialog;
  dialog->show();
}

void RunProgress::Abandon() noexcept {
  Cancel();
  if (!FWorker.joinable() || FWorker.get_id() == std::this_thread::get_id()) return;
  {
    std::unique_lock<std::mutex> lock(FDoneLock);
    FEnded.wait_for(lock, std::chrono::milliseconds(kKillAtEndAfterMs), [this] { return FDone.load(); });
  }
  if (!FDone.load()) FConnection.Link().Kill();
  FWorker.join();
}

void RunProgress::Stop() noexcept {
  FKillAfterMs = kKillAtEndAfterMs;
  Cancel();
}

void RunProgress::Cancel() noexcept {
  if (FCancelled.exchange(true)) return;
  FSinceCancel.start();
  // The engine looks at the flag while its statement works, and the next
  // statement of the run sees it too; a call that never comes back to look
  // is ended with the engine.
  if (engine::Control* control = FConnection.Link().Control()) control->Cancel.store(1);
}
