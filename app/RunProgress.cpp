#include "RunProgress.h"

#include "TDataSet.h"
#include "TSQLite3Connection.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// How often the busy run lets the event loop in: fast enough for painting and
// a prompt cancel, rare enough that the engine hardly notices.
constexpr qint64 kLookEveryMs = 20;
constexpr unsigned kCallsPerLook = 16;

}  // namespace

RunProgress::RunProgress(QWidget* owner, TSQLite3Connection& connection, const TDataSet& rows)
    : FOwner(owner), FConnection(connection), FPrevious(connection.Observer()), FRows(rows) {
  FClock.start();
  FNextLook = kLookEveryMs;
  FConnection.SetRunObserver(this);
}

RunProgress::~RunProgress() {
  FConnection.SetRunObserver(FPrevious);
  delete FDialog.data();
}

QString RunProgress::RowsText(int rows) { return QString::number(rows) + QStringLiteral(" Datensätze gelesen"); }

void RunProgress::Busy() {
  // Even reading the clock costs a fast fetch loop a few percent per row.
  if (++FCalls % kCallsPerLook != 0) return;
  const qint64 now = FClock.elapsed();
  if (now < FNextLook) return;
  FNextLook = now + kLookEveryMs;
  if (FDialog == nullptr && !FCancelled && now >= kShowAfterMs) ShowDialog();
  const bool shown = FDialog != nullptr && FDialog->isVisible();
  if (shown) FRowsLabel->setText(RowsText(FRows.RecordCount()));
  if (FLettingEventsIn) return;  // an event handler that reached the engine again
  FLettingEventsIn = true;
  // Unless the dialog blocks the window, clicks and keys wait for the run's end.
  QCoreApplication::processEvents(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  FLettingEventsIn = false;
}

void RunProgress::ShowDialog() {
  auto* dialog = new QDialog(FOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->setObjectName(QStringLiteral("RunProgressDialog"));
  dialog->setWindowTitle(QStringLiteral("Abfrage läuft"));
  dialog->setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(dialog);
  FRowsLabel = new QLabel(RowsText(FRows.RecordCount()), dialog);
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

void RunProgress::Cancel() {
  if (FCancelled) return;
  FCancelled = true;
  FConnection.Interrupt();
}
