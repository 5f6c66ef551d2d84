#include "AppTestSupport.h"
#include "RunProgress.h"
#include "fMain.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

const QString kEndlessRows = QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT * FROM r");
const QString kEndlessCount =
    QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT count(*) FROM r");

QDialog* VisibleRunDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Abfrage läuft")) return qobject_cast<QDialog*>(w);
  return nullptr;
}

int RowsShown(QDialog* dialog) {
  const QLabel* label = dialog->findChild<QLabel*>();
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^(\\d+) Datensätze gelesen$")).match(label ? label->text() : QString());
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// A long run shows the "Abfrage läuft" dialog, whose "Abbrechen" stops the
// engine; the run then ends like any failed run.
class CancelRunTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void cancelStopsTheRun_data();
  void cancelStopsTheRun();

private:
  void Run(const QString& text);
  std::unique_ptr<WorkingFolder> FFolder;
  std::unique_ptr<TForm1> FForm;
  std::unique_ptr<DialogRecorder> FDialogs;
};

void CancelRunTest::init() {
  FFolder = std::make_unique<WorkingFolder>();
  FFolder->Prepare("CREATE TABLE land (code TEXT PRIMARY KEY, name TEXT); INSERT INTO land VALUES ('DE', 'Deutschland');");
  FForm = MakeForm();
  FDialogs = std::make_unique<DialogRecorder>();
}

void CancelRunTest::cleanup() {
  FDialogs.reset();
  FForm.reset();
  FFolder.reset();
}

void CancelRunTest::Run(const QString& text) {
  FForm->edSQL->Lines().Clear();
  FForm->edSQL->Lines().Add(text);
  FForm->btnSQLQuery->click();
}

void CancelRunTest::cancelStopsTheRun_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("how");  // button, escape, close box; empty: a run that ends soon
  QTest::addColumn<bool>("rowsGrow");

  QTest::newRow("endless rows, Abbrechen while counting") << kEndlessRows << "button" << true;
  QTest::newRow("endless work inside the engine, Escape") << kEndlessCount << "escape" << false;
  QTest::newRow("endless rows, close box") << kEndlessRows << "close box" << true;
  QTest::newRow("a run that ends soon shows nothing")
      << "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 100000) SELECT * FROM r"
      << "" << false;
}

void CancelRunTest::cancelStopsTheRun() {
  QFETCH(QString, sql);
  QFETCH(QString, how);
  QFETCH(bool, rowsGrow);

  QElapsedTimer clock;
  qint64 shownAt = -1;
  int firstRows = -1;
  int lastRows = -1;
  bool modal = false;
  bool busyWhileShown = false;
  QTimer poll;
  poll.setInterval(50);
  connect(&poll, &QTimer::timeout, this, [&] {
    QDialog* dialog = VisibleRunDialog();
    if (dialog == nullptr) return;
    if (shownAt < 0) {
      shownAt = clock.elapsed();
      firstRows = RowsShown(dialog);
      modal = QApplication::activeModalWidget() == dialog && dialog->parentWidget() == FForm.get();
      busyWhileShown = FForm->RunBusy();
      FForm->btnClear->click();  // ignored during the run
      return;
    }
    if (clock.elapsed() < shownAt + 400) return;
    lastRows = RowsShown(dialog);
    poll.stop();
    if (how == u"button")
      dialog->findChild<QPushButton*>()->click();
    else if (how == u"escape")
      QTest::keyClick(dialog, Qt::Key_Escape);
    else
      dialog->close();
  });
  clock.start();
  poll.start();
  Run(sql);
  poll.stop();

  QCOMPARE(FForm->edSQL->Text(), sql + QStringLiteral("\r\n"));
  QVERIFY(!FForm->RunBusy());
  QVERIFY(VisibleRunDialog() == nullptr);
  if (how.isEmpty()) {
    QCOMPARE(shownAt, qint64(-1));
    QVERIFY(FDialogs->dialogs.empty());
    QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("100000 Datensätze gefunden"));
    return;
  }
  QVERIFY(shownAt >= RunProgress::kShowAfterMs);
  QVERIFY(modal);
  QVERIFY(busyWhileShown);
  QVERIFY(firstRows >= 0);
  if (rowsGrow)
    QVERIFY2(lastRows > firstRows, qPrintable(QStringLiteral("%1 then %2").arg(firstRows).arg(lastRows)));
  else
    QCOMPARE(lastRows, 0);

  QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
  QCOMPARE(FDialogs->dialogs.front().title, QStringLiteral("Fehler"));
  QCOMPARE(FDialogs->dialogs.front().text, QStringLiteral("SQL-Abfrage ist fehlerhaft:\ninterrupted"));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());
  QVERIFY(!FForm->SQLQuery1->Active());

  FDialogs->dialogs.clear();
  Run(QStringLiteral("SELECT * FROM land"));
  QVERIFY(FDialogs->dialogs.empty());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("1 Datensätze gefunden"));
}

static RegisterAppTest<CancelRunTest> registerCancelRunTest;
#include "CancelRunTest.moc"
