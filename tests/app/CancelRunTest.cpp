#include "AppTestSupport.h"
#include "SQLiteLibrary.h"
#include "platform/SharedLibrary.h"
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

// The engine's own entry points, from the library the program loaded.
template <typename F>
F EngineFunction(const char* name) {
  void* library = platform::LoadedSharedLibrary(kSQLiteDefaultLibraryName);
  F f = library != nullptr ? reinterpret_cast<F>(platform::SharedLibrarySymbol(library, name)) : nullptr;
  if (library != nullptr) platform::CloseSharedLibrary(library);
  return f;
}

// warte(): one engine step that lasts until the test lets it go (at most
// 20 s), as a slow step of the engine's own would.
std::atomic<bool> gLetGo{false};
void Wait(sqlite3_context* context, int, sqlite3_value**) {
  QElapsedTimer clock;
  clock.start();
  while (!gLetGo.load() && clock.elapsed() < 20000) QThread::msleep(5);
  using ResultInt = void (*)(sqlite3_context*, int);
  EngineFunction<ResultInt>("sqlite3_result_int")(context, 1);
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
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("how");  // what keeps the engine in the one call
  QTest::addColumn<QString>("error");  // the dialog's second line, or empty
  QTest::addColumn<QString>("status");

  QTest::newRow("one long step, Abbrechen") << "SELECT warte()" << "step" << "interrupted" << "";
  QTest::newRow("a long compile of doubling subqueries") << DoublingChain(15) << "compile" << ""
                                                         << "1 Datensätze gefunden";
  QTest::newRow("waiting for another connection's lock") << "DELETE FROM land" << "lock"
                                                         << "database is locked" << "";
}

void CancelRunTest::dialogShowsWhileTheEngineIsInOneCall() {
  QFETCH(QString, sql);
  QFETCH(QString, how);
  QFETCH(QString, error);
  QFETCH(QString, status);

  sqlite3* handle = FForm->DBConnection->Handle();
  QVERIFY(handle != nullptr);
  gLetGo = false;
  using CreateFunction = int (*)(sqlite3*, const char*, int, int, void*, void (*)(sqlite3_context*, int, sqlite3_value**),
                                 void (*)(sqlite3_context*), void (*)(sqlite3_context*));
  QCOMPARE(EngineFunction<CreateFunction>("sqlite3_create_function")(handle, "warte", 0, SQLITE_UTF8, nullptr, Wait,
                                                                     nullptr, nullptr),
           SQLITE_OK);
  // Another window on the same file holds the write lock; the engine waits
  // for it in one call for up to 1.5 s.
  sqlite3* other = nullptr;
  if (how == u"lock") {
    using BusyTimeout = int (*)(sqlite3*, int);
    QCOMPARE(EngineFunction<BusyTimeout>("sqlite3_busy_timeout")(handle, 1500), SQLITE_OK);
    QCOMPARE(sqlite3_open(FFolder->File(QStringLiteral("welt.sdb")).toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM land", nullptr, nullptr, nullptr), SQLITE_OK);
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
    if (how == u"step") {
      dialog->findChild<QPushButton*>()->click();
      gLetGo = true;  // the step ends; the engine then sees the interrupt
    }
  });
  poll.start(20);
  Run(sql);
  poll.stop();
  gLetGo = true;
  if (other != nullptr) {
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }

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
  TSQLQuery& q = *FForm->SQLQuery1;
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

static RegisterAppTest<CancelRunTest> registerCancelRunTest;
#include "CancelRunTest.moc"
