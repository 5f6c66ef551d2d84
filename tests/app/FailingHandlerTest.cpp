#include "AppTestSupport.h"
#include "TApplication.h"
#include "fMain.h"

#include <QMenu>
#include <QtTest>

#include <stdexcept>

namespace {

// Fails the next opening of the query once, from inside the run command, the
// way a failure outside the data layer's own family would.
class FailingLink : public TDataLink {
public:
  enum Failure { StdFailure, UnknownFailure };
  void ActiveChanged() override {
    if (!armed || !source->DataSet()->Active()) return;  // closing is noexcept: never fail there
    armed = false;
    if (failure == StdFailure) throw std::runtime_error("a bound control failed");
    throw 42;
  }
  TDataSource* source = nullptr;
  Failure failure = StdFailure;
  bool armed = true;
};

}  // namespace

// A handler bound from the window description that fails with what its own
// catch does not expect: the failure stays inside the slot (the signal's
// other receivers still run), the Unhandled-error dialog shows it once, and
// after OK the window goes on working.
class FailingHandlerTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void failureReachesTheDialogOnce_data();
  void failureReachesTheDialogOnce();

private:
  std::unique_ptr<WorkingFolder> FFolder;
  std::unique_ptr<TForm1> FForm;
  std::unique_ptr<DialogRecorder> FDialogs;
};

void FailingHandlerTest::init() {
  FFolder = std::make_unique<WorkingFolder>();
  FFolder->Prepare("CREATE TABLE land (code TEXT, name TEXT);"
                   "INSERT INTO land VALUES ('DE', 'Deutschland'), ('FR', 'Frankreich');");
  FForm = MakeForm();
  FForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  FDialogs = std::make_unique<DialogRecorder>();
}

void FailingHandlerTest::cleanup() {
  FDialogs.reset();
  FForm.reset();
  FFolder.reset();
}

void FailingHandlerTest::failureReachesTheDialogOnce_data() {
  QTest::addColumn<QString>("press");
  QTest::addColumn<int>("failure");
  QTest::addColumn<QString>("message");
  QTest::newRow("mouse on the run button") << "mouse" << int(FailingLink::StdFailure) << "a bound control failed.";
  QTest::newRow("Return on the focused run button, not a std::exception")
      << "key" << int(FailingLink::UnknownFailure) << "Unknown failure.";
  QTest::newRow("menu item clicked") << "menu" << int(FailingLink::StdFailure) << "a bound control failed.";
}

void FailingHandlerTest::failureReachesTheDialogOnce() {
  QFETCH(QString, press);
  QFETCH(int, failure);
  QFETCH(QString, message);
  FailingLink link;
  link.source = FForm->Datasource1.get();
  link.failure = static_cast<FailingLink::Failure>(failure);
  FForm->Datasource1->AddLink(&link);
  FForm->edSQL->Lines().Clear();
  FForm->edSQL->Lines().Add(QStringLiteral("SELECT * FROM land"));

  // Connected after the window's own binding: runs only if the failure
  // stopped inside the bound slot.
  int laterReceivers = 0;
  const auto count = [&laterReceivers] { ++laterReceivers; };
  QMetaObject::Connection later = press == u"menu" ? connect(FForm->miStartQuery, &QAction::triggered, this, count)
                                                    : connect(FForm->btnSQLQuery, &QPushButton::clicked, this, count);
  const auto pressOnce = [&] {
    if (press == u"mouse") {
      QTest::mouseClick(FForm->btnSQLQuery, Qt::LeftButton);
    } else if (press == u"key") {
      FForm->btnSQLQuery->setFocus();
      QTest::keyClick(FForm->btnSQLQuery, Qt::Key_Return);
    } else {
      QMenu* menu = FForm->pmEdSQL;
      menu->popup(FForm->edSQL->mapToGlobal(QPoint(20, 20)));
      QVERIFY(QTest::qWaitForWindowExposed(menu));
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(FForm->miStartQuery).center());
      QTRY_VERIFY(!menu->isVisible());
    }
  };

  pressOnce();
  QCOMPARE(FDialogs->dialogs.size(), size_t(1));
  const DialogRequest& shown = FDialogs->dialogs[0];
  QCOMPARE(shown.kind, DialogRequest::UnhandledError);
  QCOMPARE(shown.title, Application->Title());
  QCOMPARE(shown.text, message + "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.");
  QCOMPARE(laterReceivers, 1);
  QVERIFY(!FForm->RunBusy());

  // OK was chosen: the same press runs the statement as ever.
  pressOnce();
  QCOMPARE(FDialogs->dialogs.size(), size_t(1));
  QCOMPARE(laterReceivers, 2);
  QVERIFY(FForm->isVisible());
  QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("2 Datensätze gefunden"));
  QCOMPARE(FForm->DBGrid1->model()->rowCount(), 2);
  disconnect(later);
  FForm->Datasource1->RemoveLink(&link);
}

static RegisterAppTest<FailingHandlerTest> registerFailingHandlerTest;
#include "FailingHandlerTest.moc"
