/*
 * Builds a fresh main window in a fresh working folder for each test and compares it with fixed
 * expectations. Positions, captions and menu entries are read without showing the window; tests of
 * focus, keys and resizing show it first, because they depend on window activation or resize
 * events. Key presses are judged by their effect, either a count of clicked signals or what ends
 * up on the clipboard.
 */
#include "AppTestSupport.h"
#include "fMain.h"

#include <QAccessible>
#include <QClipboard>
#include <QSignalSpy>
#include <QFileInfo>
#include <QtTest>

// The window as the description builds it: places, anchors, tab order, menu.
class MainWindowTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void windowAsStored();
  void controls_data();
  void controls();
  void startsConnectedWithEmptyDatabaseCreated();
  void tabOrderAndFocus();
  void popupMenu();
  void buttonsAreNeitherDefaultNorCancel();
  void keysPressFocusedButton_data();
  void keysPressFocusedButton();
  void enterRunsTheHandler();
  void accessibleNames();
  void resize_data();
  void resize();
  void namesItsDesktopEntry();

private:
  // Members are destroyed in reverse order, so the form goes before the folder even if cleanup()
  // has not run.
  std::unique_ptr<WorkingFolder> FFolder;
  std::unique_ptr<TForm1> FForm;
};

// The folder must come first: creating the form connects to the database and leaves welt.sdb in
// that folder.
void MainWindowTest::init() {
  FFolder = std::make_unique<WorkingFolder>();
  FForm = MakeForm();
}

// Reverse of init(): the form and its database connection go while the folder is still there.
void MainWindowTest::cleanup() {
  FForm.reset();
  FFolder.reset();
}

void MainWindowTest::windowAsStored() {
  QCOMPARE(FForm->windowTitle(), QStringLiteral("Quorvel"));
  QCOMPARE(FForm->geometry(), QRect(518, 177, 663, 513));
  QCOMPARE(Form1, FForm.get());
  // No minimum size, otherwise the narrow rows of resize_data could not shrink the window to 406.
  QCOMPARE(FForm->minimumSize(), QSize(0, 0));
}

// At the stored size of 663 by 513, editor, grid and clear button share a right edge: 15+636,
// 16+635 and 531+120 are all 651. The status bar ends at 490+23 = 513, the bottom of the window.
void MainWindowTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("rect");
  QTest::addColumn<QString>("caption");
  QTest::newRow("DBGrid1") << "DBGrid1" << QRect(16, 208, 635, 272) << "";
  QTest::newRow("btnSQLQuery") << "btnSQLQuery" << QRect(16, 160, 120, 37) << "Abfrage ausführen";
  QTest::newRow("edSQL") << "edSQL" << QRect(15, 13, 636, 140) << "";
  QTest::newRow("DBNavigator1") << "DBNavigator1" << QRect(153, 160, 223, 37) << "";
  QTest::newRow("btnClear") << "btnClear" << QRect(531, 160, 120, 37) << "Abfrage löschen";
  QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 490, 663, 23) << "";
  QTest::newRow("btnCopy") << "btnCopy" << QRect(392, 160, 120, 37) << "Abfrage kopieren";
}

void MainWindowTest::controls() {
  QFETCH(QString, name);
  QFETCH(QRect, rect);
  QFETCH(QString, caption);
  auto* w = FForm->findChild<QWidget*>(name);
  QVERIFY(w != nullptr);
  QCOMPARE(w->geometry(), rect);
  // Only push buttons have their caption compared; the other rows leave it empty.
  if (auto* b = qobject_cast<QPushButton*>(w)) QCOMPARE(b->text(), caption);
}

void MainWindowTest::startsConnectedWithEmptyDatabaseCreated() {
  QVERIFY(FForm->DBConnection->Connected());
  QVERIFY(!FForm->SQLTransaction1->Active());  // connecting starts no transaction
  QVERIFY(!FForm->SQLQuery1->Active());
  QCOMPARE(QFileInfo(FFolder->File(QStringLiteral("welt.sdb"))).size(), 0);
  QCOMPARE(FForm->StatusBar1->SimpleText(), QString());
  // Text() ends the line with CR LF. The copy command puts this same string on the clipboard in
  // enterRunsTheHandler.
  QCOMPARE(FForm->edSQL->Text(), QStringLiteral("SELECT \r\n"));
}

void MainWindowTest::tabOrderAndFocus() {
  FForm->show();
  QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(FForm->edSQL));
  // Tab inside the editor is the editor's own, so walk the focus chain.
  const QList<QWidget*> expected = {FForm->btnSQLQuery, FForm->btnCopy, FForm->btnClear, FForm->DBGrid1};
  QWidget* w = FForm->edSQL;
  for (QWidget* next : expected) {
    // The chain links every widget in the window, including inner ones, so skip those that Tab
    // would not stop at: without Tab focus, hidden, or passing their focus on to a proxy.
    do {
      w = w->nextInFocusChain();
    } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(FForm.get()) || w->focusProxy());
    QCOMPARE(w, next);
  }
  // The navigator takes no focus at all, which is why it is missing from the expected order.
  QCOMPARE(FForm->DBNavigator1->focusPolicy(), Qt::NoFocus);
}

void MainWindowTest::popupMenu() {
  // The empty caption stands for the separator, which still takes up an index.
  const QStringList captions = {"Abfrage ausführen", "Abfrage kopieren", "Abfrage löschen", "",
                                "Normale Schriftgröße", "Schriftgröße für Präsentation",
                                "Schrift vergrößern", "Schrift verkleinern"};
  const QList<QAction*> items = FForm->pmEdSQL->actions();
  QCOMPARE(items.size(), captions.size());
  for (int i = 0; i < items.size(); ++i) {
    QCOMPARE(items[i]->text(), captions[i]);
    QVERIFY(items[i]->shortcut().isEmpty());
  }
  QVERIFY(FForm->miSeparator1->isSeparator());
  // Ties the form's own pointers to menu positions; the captions alone would not show that a
  // pointer refers to the right entry.
  QCOMPARE(items[0], FForm->miStartQuery);
  QCOMPARE(items[7], FForm->miFontSmaller);
}

void MainWindowTest::buttonsAreNeitherDefaultNorCancel() {
  for (QPushButton* b : {FForm->btnCopy, FForm->btnSQLQuery, FForm->btnClear}) {
    QVERIFY(!b->isDefault());
    QVERIFY(!b->autoDefault());
    // An ampersand in the text would give the button an Alt shortcut.
    QVERIFY(!b->text().contains(QLatin1Char('&')));
  }
}

void MainWindowTest::keysPressFocusedButton_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("clicks");
  const int none = Qt::NoModifier;
  QTest::newRow("Space") << "btnCopy" << int(Qt::Key_Space) << none << 1;
  QTest::newRow("Return") << "btnCopy" << int(Qt::Key_Return) << none << 1;
  // Keypad Enter arrives with KeypadModifier set, so a key handler that accepted only NoModifier
  // would fail here, while one that ignored modifiers would fail the Ctrl+Return row.
  QTest::newRow("keypad Enter") << "btnCopy" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
  QTest::newRow("Return on the run button") << "btnSQLQuery" << int(Qt::Key_Return) << none << 1;
  QTest::newRow("Return on the clear button") << "btnClear" << int(Qt::Key_Return) << none << 1;
  QTest::newRow("Ctrl+Return presses nothing") << "btnCopy" << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
  QTest::newRow("Escape presses nothing") << "btnCopy" << int(Qt::Key_Escape) << none << 0;
}

void MainWindowTest::keysPressFocusedButton() {
  QFETCH(QString, button);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, clicks);
  const DialogRecorder dialogs;  // the run of "SELECT " fails into the Error dialog
  FForm->show();
  QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
  auto* b = FForm->findChild<QPushButton*>(button);
  QVERIFY(b != nullptr);
  // Focus can arrive late from the window system, hence the wait before the key is sent.
  b->setFocus();
  QTRY_VERIFY(b->hasFocus());
  QSignalSpy clicked(b, &QPushButton::clicked);
  QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // keyClick sends a press and a release. A handler that reacted to both would count 2, so the
  // number must match exactly.
  QCOMPARE(clicked.count(), clicks);
  // Checked again after the press, since having had the focus must not turn the button into a
  // default one.
  QVERIFY(!b->isDefault() && !b->autoDefault());
}

void MainWindowTest::enterRunsTheHandler() {
  // The press reaches the bound handler: the copy command fills the clipboard.
  FForm->show();
  QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
  // A marker the copy command would never write here: if it is still there after the key press, no
  // copy took place.
  QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
  FForm->btnCopy->setFocus();
  QTRY_VERIFY(FForm->btnCopy->hasFocus());
  QTest::keyClick(FForm->btnCopy, Qt::Key_Return);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("SELECT \r\n"));
  // With the focus in the grid, Enter presses no button.
  QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
  FForm->DBGrid1->setFocus();
  QTRY_VERIFY(FForm->DBGrid1->hasFocus());
  QTest::keyClick(FForm->DBGrid1, Qt::Key_Return);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
}

void MainWindowTest::accessibleNames() {
  QCOMPARE(FForm->edSQL->accessibleName(), QStringLiteral("SQL-Abfrage"));
  QCOMPARE(FForm->DBGrid1->accessibleName(), QStringLiteral("Ergebnis"));
  QCOMPARE(FForm->DBNavigator1->accessibleName(), QStringLiteral("Datensatznavigator"));
  QCOMPARE(QAccessible::queryAccessibleInterface(FForm.get())->role(), QAccessible::Window);
  // A named status bar would hide its message from screen readers.
  QCOMPARE(FForm->StatusBar1->accessibleName(), QString());
}

void MainWindowTest::resize_data() {
  QTest::addColumn<QSize>("client");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("rect");
  // Each size changes one dimension of 663 by 513. At 100 wider, controls held on both sides grow
  // (editor 636 to 736), those held on the right move (copy 392 to 492), and the run button stays.
  // At 100 taller, the grid grows from 272 to 372 and the status bar moves from 490 to 590.
  const QSize wider(763, 513), taller(663, 613), narrow(406, 513);
  QTest::newRow("wider: editor") << wider << "edSQL" << QRect(15, 13, 736, 140);
  QTest::newRow("wider: navigator") << wider << "DBNavigator1" << QRect(153, 160, 323, 37);
  QTest::newRow("wider: grid") << wider << "DBGrid1" << QRect(16, 208, 735, 272);
  QTest::newRow("wider: copy moves") << wider << "btnCopy" << QRect(492, 160, 120, 37);
  QTest::newRow("wider: clear moves") << wider << "btnClear" << QRect(631, 160, 120, 37);
  QTest::newRow("wider: run stays") << wider << "btnSQLQuery" << QRect(16, 160, 120, 37);
  QTest::newRow("wider: status bar") << wider << "StatusBar1" << QRect(0, 490, 763, 23);
  QTest::newRow("taller: grid") << taller << "DBGrid1" << QRect(16, 208, 635, 372);
  QTest::newRow("taller: editor stays") << taller << "edSQL" << QRect(15, 13, 636, 140);
  QTest::newRow("taller: copy stays") << taller << "btnCopy" << QRect(392, 160, 120, 37);
  QTest::newRow("taller: status bar at bottom") << taller << "StatusBar1" << QRect(0, 590, 663, 23);
  // 257 narrower than stored: 223-257 would be -34, so the width stops at 0.
  QTest::newRow("narrow: navigator has no width") << narrow << "DBNavigator1" << QRect(153, 160, 0, 37);
  QTest::newRow("narrow: copy over run") << narrow << "btnCopy" << QRect(135, 160, 120, 37);
}

void MainWindowTest::resize() {
  QFETCH(QSize, client);
  QFETCH(QString, name);
  QFETCH(QRect, rect);
  // Qt holds back resize events for a hidden widget until it is shown, so the window is shown
  // before its size changes.
  FForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  FForm->resize(client);
  auto* w = FForm->findChild<QWidget*>(name);
  QVERIFY(w != nullptr);
  QTRY_COMPARE(w->geometry(), rect);
  // The copy button's left edge is 392-(663-width). At 407 that is 136, just past the run button,
  // which covers 16 to 135; at 406 it is 135 and they overlap by one pixel.
  if (name == u"btnCopy" && client.width() < 407)
    QVERIFY(w->geometry().intersects(FForm->btnSQLQuery->geometry()));
}

// Docks and Wayland compositors match the window to the menu entry by this
// name (the Wayland app id).
void MainWindowTest::namesItsDesktopEntry() {
  const QFileInfo entry(QStringLiteral(QUORVEL_DESKTOP_ENTRY));
  QVERIFY(entry.isFile());
  // desktopFileName() is held without its suffix, so ".desktop" is added before comparing with the
  // real entry's file name.
  QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), entry.fileName());
}

static RegisterAppTest<MainWindowTest> registerMainWindowTest;
#include "MainWindowTest.moc"
