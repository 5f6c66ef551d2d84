// The window by keyboard alone, and Qt's own texts by the desktop's
// language: Ctrl+Tab and Ctrl+Shift+Tab along the tab order from every
// control, and Qt's German catalogue on a German desktop only, with the
// texts the program fixes left as they are.
#include "AppTestSupport.h"
#include "Dialogs.h"
#include "QtTranslation.h"
#include "fMain.h"

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class KeyboardAndLanguageTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void focusMoves_data();
  void focusMoves();
  void qtTexts_data();
  void qtTexts();

private:
  std::unique_ptr<WorkingFolder> FFolder;
  std::unique_ptr<TForm1> FForm;
  QWidget* Control(const QString& name) const { return FForm->findChild<QWidget*>(name); }
};

void KeyboardAndLanguageTest::init() {
  FFolder = std::make_unique<WorkingFolder>();
  FForm = MakeForm();
}

void KeyboardAndLanguageTest::cleanup() {
  FForm.reset();
  FFolder.reset();
  InstallQtTranslation(QLocale::system());
}

// From each control with a key: where the focus goes. The grid holds rows
// (two rows of two cells, the current one the first) when `rows` is set,
// so that Tab has cells to move between.
void KeyboardAndLanguageTest::focusMoves_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("rows");
  QTest::addColumn<QString>("to");
  const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  const int tab = Qt::Key_Tab, backtab = Qt::Key_Backtab;
  QTest::newRow("editor, Ctrl+Tab") << "edSQL" << tab << ctrl << false << "btnSQLQuery";
  QTest::newRow("editor, Ctrl+Shift+Tab") << "edSQL" << tab << ctrlShift << false << "DBGrid1";
  QTest::newRow("editor, Tab stays") << "edSQL" << tab << 0 << false << "edSQL";
  QTest::newRow("run button, Ctrl+Tab") << "btnSQLQuery" << tab << ctrl << false << "btnCopy";
  QTest::newRow("run button, Ctrl+Shift+Tab") << "btnSQLQuery" << tab << ctrlShift << false << "edSQL";
  QTest::newRow("copy, Ctrl+Tab") << "btnCopy" << tab << ctrl << false << "btnClear";
  QTest::newRow("copy, Ctrl+Shift+Tab as Backtab") << "btnCopy" << backtab << ctrlShift << false << "btnSQLQuery";
  QTest::newRow("clear, Ctrl+Tab") << "btnClear" << tab << ctrl << false << "DBGrid1";
  QTest::newRow("clear, Ctrl+Shift+Tab") << "btnClear" << tab << ctrlShift << false << "btnCopy";
  QTest::newRow("clear, Tab") << "btnClear" << tab << 0 << false << "DBGrid1";
  QTest::newRow("empty grid, Ctrl+Tab") << "DBGrid1" << tab << ctrl << false << "edSQL";
  QTest::newRow("grid with rows, Ctrl+Tab") << "DBGrid1" << tab << ctrl << true << "edSQL";
  QTest::newRow("grid with rows, Ctrl+Shift+Tab") << "DBGrid1" << tab << ctrlShift << true << "btnClear";
  QTest::newRow("grid with rows, Ctrl+Shift+Tab as Backtab") << "DBGrid1" << backtab << ctrlShift << true << "btnClear";
  QTest::newRow("grid with rows, Tab moves to the next cell") << "DBGrid1" << tab << 0 << true << "DBGrid1";
}

void KeyboardAndLanguageTest::focusMoves() {
  QFETCH(QString, from);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, rows);
  QFETCH(QString, to);
  DialogRecorder dialogs;
  if (rows) {
    FForm->edSQL->Lines().Clear();
    FForm->edSQL->Lines().Add(QStringLiteral("SELECT 1 AS a, 2 AS b UNION ALL SELECT 3, 4"));
    FForm->btnSQLQueryClick(nullptr);
    QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("2 Datensätze gefunden"));
  }
  FForm->show();
  QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
  QWidget* start = Control(from);
  start->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), start);
  const QModelIndex cell = FForm->DBGrid1->currentIndex();
  const QString text = FForm->edSQL->Text();
  QTest::keyClick(start, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(QApplication::focusWidget(), Control(to));
  // Only Tab itself changes what the control holds.
  if (from == u"edSQL" && modifiers != 0) QCOMPARE(FForm->edSQL->Text(), text);
  if (from == u"DBGrid1" && rows) QCOMPARE(FForm->DBGrid1->currentIndex() != cell, modifiers == 0);
  QVERIFY(dialogs.dialogs.empty());
  // The navigator's buttons are never in the way.
  for (const QToolButton* b : FForm->DBNavigator1->findChildren<QToolButton*>()) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
}

// Qt's own texts follow the desktop: German on a German one, English on
// any other; the texts the program fixes are the same on both.
void KeyboardAndLanguageTest::qtTexts_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<bool>("installed");
  QTest::addColumn<QString>("scrollHere");
  QTest::addColumn<QString>("cancel");
  QTest::newRow("German desktop") << "de_DE" << true << "Hierher scrollen" << "Abbrechen";
  QTest::newRow("Austrian desktop") << "de_AT" << true << "Hierher scrollen" << "Abbrechen";
  QTest::newRow("English desktop") << "en_US" << false << "Scroll here" << "Cancel";
  QTest::newRow("French desktop") << "fr_FR" << false << "Scroll here" << "Cancel";
}

void KeyboardAndLanguageTest::qtTexts() {
  QFETCH(QString, locale);
  QFETCH(bool, installed);
  QFETCH(QString, scrollHere);
  QFETCH(QString, cancel);
  InstallQtTranslation(QLocale(QStringLiteral("de_DE")));  // replaced by the next
  QCOMPARE(InstallQtTranslation(QLocale(locale)), installed);
  // The scroll bars' menu, and a standard button as Qt's dialogs show it.
  QCOMPARE(QCoreApplication::translate("QScrollBar", "Scroll here"), scrollHere);
  QMessageBox standard(QMessageBox::Critical, QString(), QString(), QMessageBox::Cancel);
  QCOMPARE(standard.button(QMessageBox::Cancel)->text(), cancel);
  // Fixed by the program, whatever the language.
  auto unhandled = MakeUnhandledErrorDialog(QStringLiteral("quorvel"), QStringLiteral("x"));
  QStringList buttons;
  for (const QAbstractButton* b : unhandled->buttons()) buttons << b->text();
  buttons.sort();
  QCOMPARE(buttons, (QStringList{"&OK", "Cancel"}));
  QStringList hints;
  for (const QToolButton* b : FForm->DBNavigator1->findChildren<QToolButton*>())
    hints << b->toolTip() + u'/' + b->accessibleName();
  QCOMPARE(hints, (QStringList{"First/First", "Prior/Prior", "Next/Next", "Last/Last"}));
}

static RegisterAppTest<KeyboardAndLanguageTest> registerKeyboardAndLanguageTest;

#include "KeyboardAndLanguageTest.moc"
