// Allocation failures where the program cannot afford one: this process
// replaces the global operator new, so that a test can count the allocations
// of a stretch of code or make one of a given size fail.
#include "AppTestSupport.h"
#include "TApplication.h"
#include "fMain.h"

#include <Qsci/qsciscintillabase.h>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gCounted{0};
std::atomic<std::size_t> gFailFrom{0};  // 0: none; else the next allocation of at least this fails
std::atomic<long> gFailed{0};

void* Allocate(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gCounted.fetch_add(1);
  std::size_t from = gFailFrom.load(std::memory_order_relaxed);
  if (from != 0 && size >= from && gFailFrom.compare_exchange_strong(from, 0)) {
    gFailed.fetch_add(1);
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

class AllocationFailureTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void endOfDataAllocatesNothing_data();
  void endOfDataAllocatesNothing();
  void highlighterSurvivesAFailedAllocation();
  void viewOutOfMemoryAtHandOverIsTheMemoryMessage();

private:
  void Run(const QString& text);
  std::unique_ptr<WorkingFolder> FFolder;
  std::unique_ptr<TForm1> FForm;
  std::unique_ptr<DialogRecorder> FDialogs;
};

void AllocationFailureTest::init() {
  FFolder = std::make_unique<WorkingFolder>();
  FFolder->Prepare("CREATE TABLE land (code TEXT PRIMARY KEY, name TEXT); INSERT INTO land VALUES ('DE', 'Deutschland');");
  FForm = MakeForm();
  FDialogs = std::make_unique<DialogRecorder>();
}

void AllocationFailureTest::cleanup() {
  gCounting = false;
  gFailFrom = 0;
  FDialogs.reset();
  FForm.reset();
  FFolder.reset();
}

void AllocationFailureTest::Run(const QString& text) {
  FForm->edSQL->Lines().Clear();
  FForm->edSQL->Lines().Add(text);
  FForm->btnSQLQuery->click();
}

// The end of the program's data (close, rollback, disconnect) comes before
// the window is taken down and needs no memory of its own, whatever the
// program holds at that moment: an allocation that cannot fail to happen
// cannot fail.
void AllocationFailureTest::endOfDataAllocatesNothing_data() {
  QTest::addColumn<QString>("sql");
  QTest::newRow("a large result shown") << "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r "
                                           "WHERE x < 200000) SELECT x, 'Zeile ' || x FROM r";
  QTest::newRow("changes, no result") << "DELETE FROM land";
  QTest::newRow("nothing run") << "";
}

void AllocationFailureTest::endOfDataAllocatesNothing() {
  QFETCH(QString, sql);
  if (!sql.isEmpty()) Run(sql);
  QVERIFY(FForm->DBConnection->Connected());
  gCounted = 0;
  gCounting = true;
  FForm->EndData();
  gCounting = false;
  QCOMPARE(gCounted.load(), 0L);
  QVERIFY(!FForm->SQLQuery1->Active());
  QVERIFY(!FForm->SQLTransaction1->Active());
  QVERIFY(!FForm->DBConnection->Connected());
  // The window's own end after it needs only what Qt's and the editor's
  // destruction take, which the reserve the window let go of covers.
  FForm.reset();
}

// The colouring runs while the editor paints; when its buffers cannot grow,
// the lines are shown plain and coloured again later, and no failure
// reaches the event loop.
void AllocationFailureTest::highlighterSurvivesAFailedAllocation() {
  const QString longLine = QStringLiteral("SELECT ") + QString(200000, QLatin1Char('x'));
  FForm->edSQL->Lines().Clear();
  FForm->edSQL->Lines().Add(longLine);
  auto styleAtStart = [&] { return FForm->edSQL->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0L); };

  gFailed = 0;
  gFailFrom = 100000;
  FForm->edSQL->recolor();
  const QPixmap painted = FForm->edSQL->grab();
  gFailFrom = 0;
  QCOMPARE(gFailed.load(), 1L);
  QVERIFY(!painted.isNull());
  QVERIFY(FDialogs->dialogs.empty());
  const long plain = styleAtStart();

  FForm->edSQL->recolor();
  const long coloured = styleAtStart();
  QVERIFY2(coloured != plain, qPrintable(QStringLiteral("%1 then %2").arg(plain).arg(coloured)));
  QVERIFY(FDialogs->dialogs.empty());
}

// A view that finds no memory when the finished result is handed to it (the
// grid allocates per row): the rows go, and the Error dialog tells the rows
// read, with the text written into the room the window took at its start.
void AllocationFailureTest::viewOutOfMemoryAtHandOverIsTheMemoryMessage() {
  struct FailingView : TDataLink {
    void ActiveChanged() override {
      if (source->DataSet() != nullptr && source->DataSet()->Active()) throw std::bad_alloc();
    }
    TDataSource* source = nullptr;
  } view;
  view.source = FForm->Datasource1.get();
  FForm->Datasource1->AddLink(&view);
  Run(QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 12345) SELECT x FROM r"));
  FForm->Datasource1->RemoveLink(&view);

  QCOMPARE(FDialogs->dialogs.size(), std::size_t(1));
  QCOMPARE(FDialogs->dialogs[0].kind, DialogRequest::Error);
  QCOMPARE(FDialogs->dialogs[0].text,
           QStringLiteral("SQL-Abfrage ist fehlerhaft:\nDas Ergebnis ist zu groß für den Arbeitsspeicher: nach "
                          "12345 Datensätzen abgebrochen."));
  QVERIFY(!FForm->SQLQuery1->Active());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());

  FDialogs->dialogs.clear();
  Run(QStringLiteral("SELECT * FROM land"));
  QVERIFY(FDialogs->dialogs.empty());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("1 Datensätze gefunden"));
}

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  TApplication app(argc, argv);
  RequireDerivedFormResource = true;
  AllocationFailureTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "AllocationFailureTest.moc"
