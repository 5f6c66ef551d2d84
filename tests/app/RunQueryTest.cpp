/*
 * Drives the main window's commands against a database file filled anew for each test, and checks
 * the status line, the recorded dialogs and the state of the query. Most tests type a text through
 * Run, which clicks the run button, and read the results straight after it returns. Others open
 * the query directly, so that rows are still unread when a control moves, or destroy and remake
 * the form to play the end and next start of the program. All share the folder, form and dialog
 * recorder that init builds and cleanup takes down.
 */
#include "AppTestSupport.h"
#include "SQLiteLibrary.h"
#include "fMain.h"

#include <QClipboard>
#include <QFile>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Row 480 of termin holds a day that does not exist. It lies far enough down that opening the
// query does not reach it, only reading on does; the filter id < 480 leaves 479 good rows. The
// table leer has one column and no rows, for results that are empty but have a title.
const char* kFixture =
    "CREATE TABLE land (code VARCHAR(2) PRIMARY KEY, name VARCHAR(40), einwohner BIGINT);"
    "INSERT INTO land VALUES ('DE', 'Deutschland', 84000000), ('FR', 'Frankreich', 68000000),"
    "  ('AT', 'Österreich', 9100000);"
    "CREATE TABLE leer (x INTEGER);"
    "CREATE TABLE termin (id INTEGER, tag DATE);"
    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 500)"
    "  INSERT INTO termin SELECT i, '2015-03-07' FROM c;"
    "UPDATE termin SET tag = '2015-02-30' WHERE id = 480;";

// Records the grid's and navigator's view of the query: each opening and closing.
class StateLog : public TDataLink {
public:
  // Reads the state through source, so source must be set before the link is added.
  void ActiveChanged() override { states.push_back(source->DataSet()->Active()); }
  TDataSource* source = nullptr;
  std::vector<bool> states;
};

}  // namespace

// The run command against real database files: the status line, the Error
// dialog and the state the query is left in.
class RunQueryTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void runs_data();
  void runs();
  void menuItemRunsTheSameCommand();
  void deleteIsRefusedKeptUntilTheEndAndRolledBack();
  void missingLibraryFailsEveryRunUntilItIsThere();
  void badDateFarDownFailsWhileCounting();
  void sameTextTwiceStartsFromAClosedQuery();
  void failedMoveOfAControlIsReportedLikeARun_data();
  void failedMoveOfAControlIsReportedLikeARun();
  void copyClearAndFontCommands();

private:
  void Run(const QString& text);
  std::unique_ptr<WorkingFolder> FFolder;
  std::unique_ptr<TForm1> FForm;
  std::unique_ptr<DialogRecorder> FDialogs;
};

// The file is filled before the form is made, so the form finds the tables there. The recorder
// comes last and holds only dialogs raised after the form was built.
void RunQueryTest::init() {
  FFolder = std::make_unique<WorkingFolder>();
  FFolder->Prepare(kFixture);
  FForm = MakeForm();
  FDialogs = std::make_unique<DialogRecorder>();
}

// The reverse order of init: the form must be gone before its folder, because destroying it rolls
// back changes in the database file there.
void RunQueryTest::cleanup() {
  FDialogs.reset();
  FForm.reset();
  FFolder.reset();
}

// Replaces the editor's text line by line and clicks the button. An empty text still adds one
// empty line, so the editor then holds just a line break. Callers check results right away and so
// rely on the run being over when the click returns.
void RunQueryTest::Run(const QString& text) {
  FForm->edSQL->Lines().Clear();
  for (const QString& line : text.split(QStringLiteral("\n"))) FForm->edSQL->Lines().Add(line);
  FForm->btnSQLQuery->click();
}

// A row with an error text expects an empty status line and a closed query; its field count is not
// looked at. The error text is compared only as the start of the message.
void RunQueryTest::runs_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("error");  // the dialog's second line, or empty for none
  QTest::addColumn<int>("fields");

  QTest::newRow("rows") << "SELECT * FROM land" << "3 Datensätze gefunden" << "" << 3;
  QTest::newRow("one row") << "SELECT name FROM land WHERE code = 'AT'" << "1 Datensätze gefunden" << "" << 1;
  QTest::newRow("no rows keeps the titles") << "SELECT * FROM leer" << "0 Datensätze gefunden" << "" << 1;
  QTest::newRow("empty text") << "" << "" << "SQL statement not set" << 0;
  QTest::newRow("blanks and line breaks only") << "   \n\t\n  " << "" << "SQL statement not set" << 0;
  QTest::newRow("the initial SELECT") << "SELECT " << "" << "incomplete input" << 0;
  // One field tells the statements apart: the second would give two.
  QTest::newRow("two statements run the first") << "SELECT code FROM land; SELECT 1, 2"
                                                 << "3 Datensätze gefunden" << "" << 1;
  QTest::newRow("missing table, nothing in front") << "SELECT * FROM nirgends" << ""
                                                   << "no such table: nirgends" << 0;
  // One row for each of the three columns of land, described by six fields.
  QTest::newRow("pragma is shown with its count") << "PRAGMA table_info(land)" << "3 Datensätze gefunden" << "" << 6;
  // The text is not blank, so it gets past the "not set" error and is refused later, as something
  // other than a select.
  QTest::newRow("a comment only") << "-- nur ein Kommentar" << ""
                                  << "SQLQuery1 : Cannot open a non-select statement" << 0;
  // Nothing gives :code a value. An unset marker is NULL in SQLite, and a comparison with NULL
  // matches no row, so the result is empty but keeps its three fields.
  QTest::newRow("marker finds nothing") << "SELECT * FROM land WHERE code = :code" << "0 Datensätze gefunden" << "" << 3;
  QTest::newRow("schema-qualified name fails in the key lookup")
      << "SELECT * FROM main.land" << "" << "DBConnection : " << 0;
  QTest::newRow("engine message with markup stays text") << "SELECT <b>" << ""
                                                         << "near \"<\": syntax error" << 0;
}

void RunQueryTest::runs() {
  QFETCH(QString, sql);
  QFETCH(QString, status);
  QFETCH(QString, error);
  QFETCH(int, fields);

  // A leftover text, so that an empty status line afterwards proves the run cleared it.
  FForm->StatusBar1->SetSimpleText(QStringLiteral("vorher"));
  Run(sql);
  QCOMPARE(FForm->StatusBar1->SimpleText(), status);
  if (error.isEmpty()) {
    QVERIFY(FDialogs->dialogs.empty());
    QVERIFY(FForm->SQLQuery1->Active());
    QCOMPARE(FForm->SQLQuery1->FieldCount(), fields);
    // Counting reads to the end, yet the query must stand on its first record again: 1 with rows,
    // 0 without.
    QCOMPARE(FForm->SQLQuery1->RecNo(), FForm->SQLQuery1->RecordCount() > 0 ? 1 : 0);
    QVERIFY(FForm->SQLQuery1->AllFetched());
  } else {
    QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
    const DialogRequest& d = FDialogs->dialogs.front();
    QCOMPARE(d.kind, DialogRequest::Error);
    QCOMPARE(d.title, QStringLiteral("Fehler"));
    const QString head = QStringLiteral("SQL-Abfrage ist fehlerhaft:\n");
    QVERIFY2(d.text.startsWith(head + error), qPrintable(d.text));
    QVERIFY(!FForm->SQLQuery1->Active());
  }
  // The user's text is never lost.
  QCOMPARE(FForm->edSQL->Text(), sql.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void RunQueryTest::menuItemRunsTheSameCommand() {
  FForm->edSQL->Lines().Clear();
  FForm->edSQL->Lines().Add(QStringLiteral("SELECT * FROM land"));
  FForm->miStartQuery->trigger();
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("3 Datensätze gefunden"));
}

void RunQueryTest::deleteIsRefusedKeptUntilTheEndAndRolledBack() {
  const QString file = FFolder->File(QStringLiteral("welt.sdb"));
  FForm.reset();  // the fixture's bytes as they stand before any run
  QFile before(file);
  QVERIFY(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();
  before.close();
  // Made only after the bytes were read, so the comparison below covers all that this form does to
  // the file.
  FForm = MakeForm();

  Run(QStringLiteral("DELETE FROM land"));
  QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
  QCOMPARE(FDialogs->dialogs[0].text,
           QStringLiteral("SQL-Abfrage ist fehlerhaft:\nSQLQuery1 : Cannot open a non-select statement"));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());
  // The refused DELETE was carried out all the same: within this connection the table is now
  // empty.
  Run(QStringLiteral("SELECT * FROM land"));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("0 Datensätze gefunden"));
  Run(QStringLiteral("CREATE TABLE neu (x INTEGER)"));
  Run(QStringLiteral("SELECT * FROM neu"));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("0 Datensätze gefunden"));

  FForm.reset();  // the end of the program: rolled back
  QFile after(file);
  QVERIFY(after.open(QIODevice::ReadOnly));
  // Compares bytes and not rows, so a change that leaves the same data behind would be noticed
  // too.
  QCOMPARE(after.readAll(), bytes);

  FForm = MakeForm();  // the next start
  Run(QStringLiteral("SELECT * FROM land"));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("3 Datensätze gefunden"));
  Run(QStringLiteral("SELECT * FROM neu"));
  // Looks at the last dialog, since the refused statements above have left their own in the list.
  QVERIFY(FDialogs->dialogs.back().text.endsWith(QStringLiteral("no such table: neu")));
}

void RunQueryTest::missingLibraryFailsEveryRunUntilItIsThere() {
  // Disconnecting first forces the next run to connect again, and so to load the library under the
  // new name.
  FForm->DBConnection->SetConnected(false);
  FForm->DBConnection->SetLibraryName("libsqlite3-fehlt.so.0");
  const QString expected = QStringLiteral(
      "SQL-Abfrage ist fehlerhaft:\nCan not load SQLite client library \"libsqlite3-fehlt.so.0\". "
      "Check your installation.");
  // Twice, because a first failed load must not leave anything behind that changes the second: one
  // dialog after the first run, two after the second, the connection closed each time.
  for (int run = 0; run < 2; ++run) {
    Run(QStringLiteral("SELECT * FROM land"));
    QCOMPARE(FDialogs->dialogs.size(), std::size_t(run + 1));
    QCOMPARE(FDialogs->dialogs.back().text, expected);
    QVERIFY(!FForm->DBConnection->Connected());
  }
  FForm->DBConnection->SetLibraryName(kSQLiteDefaultLibraryName);
  Run(QStringLiteral("SELECT * FROM land"));
  // Still two: the run with the right name added no dialog.
  QCOMPARE(FDialogs->dialogs.size(), std::size_t(2));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("3 Datensätze gefunden"));
}

void RunQueryTest::badDateFarDownFailsWhileCounting() {
  // What the window holds while the dialog shows: the rows read before the
  // failure are released first, the status line still tells the last run.
  FForm->StatusBar1->SetSimpleText(QStringLiteral("vorher"));
  // Starts as true, so the check below also fails if no dialog ever comes.
  bool heldRows = true;
  QString statusMeanwhile;
  // Takes the recorder's place as presenter but still adds to its list, so the counts of dialogs
  // below hold. It looks at the form while the dialog would be open, which cannot be checked after
  // the run has returned.
  SetDialogPresenter([&](const DialogRequest& r) {
    FDialogs->dialogs.push_back(r);
    heldRows = FForm->SQLQuery1->Active() || FForm->SQLQuery1->RecordCount() > 0;
    statusMeanwhile = FForm->StatusBar1->SimpleText();
    return true;
  });
  Run(QStringLiteral("SELECT * FROM termin"));
  QVERIFY(!heldRows);
  QCOMPARE(statusMeanwhile, QStringLiteral("vorher"));
  QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
  // The message writes the month without its leading zero, unlike the stored text 2015-02-30.
  QCOMPARE(FDialogs->dialogs[0].text,
           QStringLiteral("SQL-Abfrage ist fehlerhaft:\n2015-2-30 is not a valid date specification"));
  QVERIFY(!FForm->SQLQuery1->Active());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());
  QVERIFY(!FForm->SQLQuery1->ControlsDisabled());  // resumed despite the failure

  // Stops just short of the bad row: ids 1 to 479 are read, and the failed run before has no
  // effect on the count.
  Run(QStringLiteral("SELECT * FROM termin WHERE id < 480"));
  QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("479 Datensätze gefunden"));
  QCOMPARE(FForm->SQLQuery1->RecNo(), 1);
}

void RunQueryTest::sameTextTwiceStartsFromAClosedQuery() {
  StateLog log;
  log.source = FForm->Datasource1.get();
  FForm->Datasource1->AddLink(&log);
  Run(QStringLiteral("SELECT * FROM land"));
  Run(QStringLiteral("SELECT * FROM land"));
  // The log is a local object, so its link must be taken out before the function ends.
  FForm->Datasource1->RemoveLink(&log);
  // The first run opens, the second closes and opens again. Without the close in between, the
  // controls could keep what they knew of the old result.
  QCOMPARE(log.states, (std::vector<bool>{true, false, true}));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("3 Datensätze gefunden"));
}

// A move of the grid or the navigator that fails (here a fetch meeting the
// bad date, on a query opened without the count) ends like a failed run: the
// Error dialog with the message, an empty status line, a closed query, and
// the failure never passes through Qt's dispatch to the Unhandled-error
// dialog.
void RunQueryTest::failedMoveOfAControlIsReportedLikeARun_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("navigator Last clicked") << "navigator";
  QTest::newRow("grid Ctrl+End") << "key";
  QTest::newRow("row bar to the bottom") << "bar";
  QTest::newRow("wheel far down") << "wheel";
}

void RunQueryTest::failedMoveOfAControlIsReportedLikeARun() {
  QFETCH(QString, how);
  FForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  FForm->StatusBar1->SetSimpleText(QStringLiteral("vorher"));
  // Opens the query past the run command, which would count the rows and meet the bad date at
  // once. This way the first failure is left to the control's own move.
  FForm->SQLQuery1->SetSQL("SELECT * FROM termin");
  FForm->SQLQuery1->Open();
  // Guards the setup: if all rows were read already, no move could fail and the test would prove
  // nothing.
  QVERIFY(!FForm->SQLQuery1->AllFetched());

  if (how == u"navigator") {
    QTest::mouseClick(FForm->DBNavigator1->Button(nbLast), Qt::LeftButton);
  } else if (how == u"key") {
    QTest::keyClick(FForm->DBGrid1, Qt::Key_End, Qt::ControlModifier);
  } else if (how == u"bar") {
    // Found by its object name, so renaming the bar in the grid breaks this lookup.
    auto* bar = FForm->DBGrid1->findChild<QScrollBar*>(QStringLiteral("RowScrollBar"));
    QVERIFY(bar != nullptr);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
  } else {
    // An angle of 120 is one notch of a usual wheel; 600 notches down (-72000) are more than the
    // table's 500 rows, enough to ask for the bad one.
    QWheelEvent wheel(QPointF(20, 40), FForm->DBGrid1->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(),
                      QPoint(0, -120 * 600), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(FForm->DBGrid1->viewport(), &wheel);
  }
  // Lets events run until the dialog arrives, so the report may come after the input event has
  // returned.
  QTRY_COMPARE(FDialogs->dialogs.size(), std::size_t(1));
  QCOMPARE(FDialogs->dialogs[0].kind, DialogRequest::Error);
  QCOMPARE(FDialogs->dialogs[0].title, QStringLiteral("Fehler"));
  QCOMPARE(FDialogs->dialogs[0].text,
           QStringLiteral("SQL-Abfrage ist fehlerhaft:\n2015-2-30 is not a valid date specification"));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());
  QVERIFY(!FForm->SQLQuery1->Active());

  // The window must be usable after the failure: the good rows load and the list of dialogs does
  // not grow.
  Run(QStringLiteral("SELECT * FROM termin WHERE id < 480"));
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("479 Datensätze gefunden"));
  QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
}

void RunQueryTest::copyClearAndFontCommands() {
  Run(QStringLiteral("SELECT *\nFROM land"));
  FForm->btnCopy->click();
  // The copy has CR LF after each line, the last one too, though the text was given with a bare
  // line feed.
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("SELECT *\r\nFROM land\r\n"));

  // Clearing closes the query and empties its SQL, but the editor goes back to the initial SELECT
  // and not to nothing.
  FForm->btnClear->click();
  QVERIFY(!FForm->SQLQuery1->Active());
  QVERIFY(FForm->SQLQuery1->SQL().empty());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());
  QCOMPARE(FForm->edSQL->Text(), QStringLiteral("SELECT \r\n"));
  FForm->edSQL->undo();  // the cleared text is gone for good
  QCOMPARE(FForm->edSQL->Text(), QStringLiteral("SELECT \r\n"));

  struct Step {
    QAction* item;
    int size;
  };
  // The order matters, since bigger and smaller go one step from the current size: presentation
  // sets 20, then 21, then 20 again, and normal returns to 12 from there.
  for (const Step& s : {Step{FForm->miFontPresentation, 20}, Step{FForm->miFontBigger, 21},
                        Step{FForm->miFontSmaller, 20}, Step{FForm->miFontNormal, 12}}) {
    s.item->trigger();
    QCOMPARE(FForm->edSQL->Font().Size(), s.size);
  }
}

// Registers the class when the program's static objects are built; the file has no main of its
// own.
static RegisterAppTest<RunQueryTest> registerRunQueryTest;
#include "RunQueryTest.moc"
