#include "AppTestSupport.h"
#include "RunProgress.h"
#include "MemoryBudget.h"
#include "fMain.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>

namespace {

const QString kEndlessRows = QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT * FROM r");
const QString kEndlessCount =
    QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT count(*) FROM r");

QDialog* VisibleRunDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Abfrage läuft")) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// Presses a control through the accessibility bus, as a screen reader does.
void PressThroughBus(QObject* control) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
  if (iface != nullptr && iface->actionInterface() != nullptr)
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Statements that keep the engine inside one call for many seconds, where
// it never looks whether it is to stop: merging a JSON object of 400,000
// keys with itself (the object made beforehand, so that the statement is
// that one call from its start), and a GLOB of 19 classes over a text of 99
// million characters.
const QString kManyKeys = QStringLiteral(
    "CREATE TEMP TABLE j AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<400000) "
    "SELECT json_group_object('k'||i, i) AS v FROM c");
QString JsonPatchOfManyKeys() { return QStringLiteral("SELECT length(json_patch(v, v)) AS n FROM j"); }
QString GlobOfManyClasses() {
  return QStringLiteral("SELECT printf('%.*c', 99000000, 'a') GLOB '*%1' || '1' AS g").arg(QStringLiteral("[a-z]").repeated(19));
}

QString DoublingChain(int levels) {
  QString sql = QStringLiteral("WITH a0(x) AS (SELECT 1)");
  for (int i = 1; i <= levels; ++i)
    sql += QStringLiteral(", a%1(x) AS (SELECT x FROM a%2 UNION ALL SELECT x FROM a%2)").arg(i).arg(i - 1);
  return sql + QStringLiteral(" SELECT count(*) FROM a%1").arg(levels);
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
  void dialogShowsWhileTheEngineIsInOneCall_data();
  void dialogShowsWhileTheEngineIsInOneCall();
  void closeDuringARunCancelsItAndCloses_data();
  void closeDuringARunCancelsItAndCloses();
  void nothingReachesTheDataSetDuringARun();
  void anEngineThatDiesIsReplaced();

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
  QTest::addColumn<int>("delayMs");  // set on the window; 0 keeps the window's own
  QTest::addColumn<int>("shownAfterMs");  // the least time before the dialog shows

  QTest::newRow("endless rows, Abbrechen while counting") << kEndlessRows << "button" << true << 0 << 2000;
  QTest::newRow("endless work inside the engine, Escape") << kEndlessCount << "escape" << false << 50 << 50;
  QTest::newRow("endless rows, close box") << kEndlessRows << "close box" << true << 50 << 50;
  QTest::newRow("a run that ends soon shows nothing")
      << "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 100000) SELECT * FROM r"
      << "" << false << 0 << 2000;
}

void CancelRunTest::cancelStopsTheRun() {
  QFETCH(QString, sql);
  QFETCH(QString, how);
  QFETCH(bool, rowsGrow);
  QFETCH(int, delayMs);
  QFETCH(int, shownAfterMs);
  if (delayMs > 0) FForm->SetRunDialogDelayMs(delayMs);
  QCOMPARE(FForm->RunDialogDelayMs(), shownAfterMs);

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
  QVERIFY2(shownAt >= shownAfterMs, qPrintable(QString::number(shownAt)));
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

// The window's loop never waits for the engine: the dialog shows while one
// call into the engine lasts (a step, a compile, a wait for a lock), and the
// run then ends as the engine ends it.
void CancelRunTest::dialogShowsWhileTheEngineIsInOneCall_data() {
  QTest::addColumn<QString>("setup");  // run before, refused as it has no rows
  QTest::addColumn<QString>("sql");
  QTest::addColumn<bool>("cancel");   // Abbrechen once the dialog shows
  QTest::addColumn<QString>("error");  // the dialog's second line, or empty
  QTest::addColumn<QString>("status");

  const QString ended = QStringLiteral("interrupted\n") + QString::fromStdString(UndoneChangesLine());
  QTest::newRow("json_patch of 400,000 keys, Abbrechen") << kManyKeys << JsonPatchOfManyKeys() << true << ended << "";
  QTest::newRow("GLOB of 19 classes, Abbrechen") << QString() << GlobOfManyClasses() << true << ended << "";
  QTest::newRow("a long compile of doubling subqueries") << QString() << DoublingChain(15) << false << ""
                                                         << "1 Datensätze gefunden";
}

void CancelRunTest::dialogShowsWhileTheEngineIsInOneCall() {
  QFETCH(QString, setup);
  QFETCH(QString, sql);
  QFETCH(bool, cancel);
  QFETCH(QString, error);
  QFETCH(QString, status);
  if (!setup.isEmpty()) {
    Run(setup);
    FDialogs->dialogs.clear();
  }
  FForm->SetRunDialogDelayMs(50);

  bool shown = false;
  int rowsShown = -1;
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    QDialog* dialog = VisibleRunDialog();
    if (dialog == nullptr || shown) return;
    shown = true;
    rowsShown = RowsShown(dialog);
    if (cancel) dialog->findChild<QPushButton*>()->click();
  });
  poll.start(20);
  Run(sql);
  poll.stop();

  QVERIFY(shown);
  QCOMPARE(rowsShown, 0);
  QVERIFY(!FForm->RunBusy());
  if (error.isEmpty()) {
    QVERIFY(FDialogs->dialogs.empty());
  } else {
    QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
    QCOMPARE(FDialogs->dialogs.front().text, QStringLiteral("SQL-Abfrage ist fehlerhaft:\n") + error);
  }
  QCOMPARE(FForm->StatusBar1->SimpleText(), status);
  // An engine that was ended is replaced: the next run works.
  FDialogs->dialogs.clear();
  Run(QStringLiteral("SELECT * FROM land"));
  QVERIFY(FDialogs->dialogs.empty());
  QVERIFY(FForm->StatusBar1->SimpleText().endsWith(QStringLiteral(" Datensätze gefunden")));
}

// Closing the window during a run, before its dialog shows or while it does,
// by the window's close box (a close of its window) or the window's own
// close: the run stops as with "Abbrechen", reports nothing, and the window
// closes once the run has ended.
void CancelRunTest::closeDuringARunCancelsItAndCloses_data() {
  QTest::addColumn<bool>("dialogShown");
  QTest::addColumn<bool>("closeBox");
  QTest::newRow("close box, dialog showing") << true << true;
  QTest::newRow("close box, before the dialog") << false << true;
  QTest::newRow("window closed, dialog showing") << true << false;
}

void CancelRunTest::closeDuringARunCancelsItAndCloses() {
  QFETCH(bool, dialogShown);
  QFETCH(bool, closeBox);
  FForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  FForm->SetRunDialogDelayMs(dialogShown ? 50 : 60000);

  QElapsedTimer clock;
  bool closed = false;
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    if (closed || (dialogShown ? VisibleRunDialog() == nullptr : clock.elapsed() < 200)) return;
    closed = true;
    if (closeBox)
      FForm->windowHandle()->close();
    else
      FForm->close();
  });
  clock.start();
  poll.start(20);
  Run(kEndlessRows);
  poll.stop();

  QVERIFY(closed);
  QVERIFY(FDialogs->dialogs.empty());
  QVERIFY(!FForm->RunBusy());
  QVERIFY(!FForm->SQLQuery1->Active());
  QVERIFY(FForm->isVisible());  // until the run has let go
  QTRY_VERIFY(!FForm->isVisible());
  QVERIFY(VisibleRunDialog() == nullptr);
}

// While a long result is counted, whatever else could move, fetch or close
// the data set tries: the navigator's Last and the run button pressed through
// the accessibility bus, a timer calling the navigator and the run command,
// keys to the grid and to the editor. None of it reaches the data set or the
// statement: the count, the rows and the editor's text come out exactly as
// without them.
void CancelRunTest::nothingReachesTheDataSetDuringARun() {
  constexpr int kRows = 1000000;
  FForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  FForm->SetRunDialogDelayMs(20);
  int tries = 0;
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    if (VisibleRunDialog() == nullptr) return;
    ++tries;
    PressThroughBus(FForm->DBNavigator1->Button(nbLast));
    PressThroughBus(FForm->btnSQLQuery);
    PressThroughBus(FForm->btnClear);
    FForm->DBNavigator1->BtnClick(nbLast);
    FForm->btnSQLQueryClick(nullptr);
    QTest::keyClick(FForm->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(FForm->DBGrid1, Qt::Key_Down);
    QTest::keyClick(FForm->edSQL, Qt::Key_X);
  });
  poll.start(10);
  const QString sql =
      QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < %1) SELECT x FROM r")
          .arg(kRows);
  Run(sql);
  poll.stop();

  QVERIFY2(tries > 0, "the run ended before anything could try");
  QVERIFY(FDialogs->dialogs.empty());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("%1 Datensätze gefunden").arg(kRows));
  TDataSet& q = *FForm->SQLQuery1;
  QCOMPARE(q.RecordCount(), kRows);
  QCOMPARE(q.RecNo(), 1);
  QVERIFY(q.Bof());
  QCOMPARE(q.ValueAt(0, 0).Int, std::int64_t(1));
  QCOMPARE(q.ValueAt(kRows - 1, 0).Int, std::int64_t(kRows));
  QVERIFY(q.ValueAt(kRows, 0).IsNull);
  QCOMPARE(FForm->edSQL->Text(), sql + QStringLiteral("\r\n"));
  // The navigator follows the data set it got back: at the first row.
  QVERIFY(!FForm->DBNavigator1->Button(nbFirst)->isEnabled());
  QVERIFY(FForm->DBNavigator1->Button(nbLast)->isEnabled());
}

// The engine's process killed from outside during a run, as the system's
// memory killer or a crash would end it: the run reports that it ended and
// that the changes since the start are gone, and the next run works on a
// fresh engine, with those changes undone.
void CancelRunTest::anEngineThatDiesIsReplaced() {
  Run(QStringLiteral("DELETE FROM land"));
  FDialogs->dialogs.clear();
  const long engine = FForm->DBConnection->Link().ProcessId();
  QVERIFY(engine > 0);
  FForm->SetRunDialogDelayMs(50);
  QTimer poll;
  bool killed = false;
  connect(&poll, &QTimer::timeout, this, [&] {
    if (killed || VisibleRunDialog() == nullptr) return;
    killed = true;
    KillProcess(engine);
  });
  poll.start(20);
  Run(kEndlessRows);
  poll.stop();

  QVERIFY(killed);
  QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
  QCOMPARE(FDialogs->dialogs.front().text,
           QStringLiteral("SQL-Abfrage ist fehlerhaft:\nDer Prozess der Datenbank wurde unerwartet beendet.\n") +
               QString::fromStdString(UndoneChangesLine()));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());
  QVERIFY(FForm->DBConnection->Connected());
  QVERIFY(FForm->DBConnection->Link().ProcessId() != engine);
  FDialogs->dialogs.clear();
  Run(QStringLiteral("SELECT * FROM land"));
  QVERIFY(FDialogs->dialogs.empty());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("1 Datensätze gefunden"));
}

static RegisterAppTest<CancelRunTest> registerCancelRunTest;
#include "CancelRunTest.moc"
