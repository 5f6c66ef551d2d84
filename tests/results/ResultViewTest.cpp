#include "GridColors.h"
#include "GridRules.h"
#include "ResultTableModel.h"
#include "ResultsTestSupport.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TStatusBar.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The three controls where the main window puts them, over their own data
// objects. The host dies first, so the controls let go of the data source
// before it ends.
struct View {
  View() {
    host.resize(663, 513);
    grid = new TDBGrid(&host);
    grid->setGeometry(16, 208, 635, 272);
    navigator = new TDBNavigator(&host);
    navigator->setGeometry(153, 160, 223, 37);
    status = new TStatusBar(&host);
    status->setGeometry(0, 490, 663, 23);
    other = new QLineEdit(&host);  // somewhere for the focus to go
    other->setGeometry(16, 13, 300, 24);
    grid->SetDataSource(&data.Datasource1);
    navigator->SetDataSource(&data.Datasource1);
  }
  bool Show() {
    host.show();
    return QTest::qWaitForWindowExposed(&host);
  }

  ResultData data;
  QWidget host;
  TDBGrid* grid = nullptr;
  TDBNavigator* navigator = nullptr;
  TStatusBar* status = nullptr;
  QLineEdit* other = nullptr;
};

// "1" per enabled button, in the order First, Prior, Next, Last.
QString Buttons(const TDBNavigator& navigator) {
  QString s;
  for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast}) s += navigator.Button(b)->isEnabled() ? u'1' : u'0';
  return s;
}

// Column titles in their visual order.
QStringList Titles(const TDBGrid& grid) {
  QStringList titles;
  const QHeaderView* header = grid.horizontalHeader();
  for (int v = 0; v < header->count(); ++v)
    titles << grid.model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
  return titles;
}

// A cell of the result by the data set's row, whether the window holds it or not.
QString Cell(const TDBGrid& grid, int row, int column, int role = Qt::DisplayRole) {
  return grid.ResultModel()->CellData(row, column, role).toString();
}

// Whether the data set's row is in the window and whole on screen.
bool WholeOnScreen(const TDBGrid& grid, int row) {
  const int shown = grid.WindowRow(row);
  if (shown < 0) return false;
  const int y = grid.rowViewportPosition(shown);
  return y >= 0 && y + grid.rowHeight(shown) <= grid.viewport()->height();
}

// Whole rows of 1..n in one column x, made by the engine.
std::string Numbers(int n) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" + std::to_string(n) +
         ") SELECT x, x*2 AS y, 'r' || x AS z FROM c";
}

int CharWidth(const TDBGrid& grid) { return grid.fontMetrics().horizontalAdvance(QStringLiteral("MX")) / 2; }

// The closed shape: one untitled 64 px column, one empty row, the 12 px
// indicator column without a mark, no current cell, every button disabled.
void CheckClosedShape(const View& v) {
  const TDBGrid& g = *v.grid;
  QCOMPARE(g.model()->rowCount(), 1);
  QCOMPARE(g.model()->columnCount(), 1);
  QCOMPARE(Titles(g), QStringList{QString()});
  QCOMPARE(Cell(g, 0, 0), QString());
  QCOMPARE(g.columnWidth(0), 64);
  QCOMPARE(g.verticalHeader()->width(), 12);
  QCOMPARE(g.rowHeight(0), g.RowHeight());
  QCOMPARE(g.horizontalHeader()->height(), g.RowHeight());
  QVERIFY(!g.IsCurrentRow(0));
  QVERIFY(!g.ShowsFocusFrame());
  QCOMPARE(g.RowScrollBar()->maximum(), 0);
  QCOMPARE(Buttons(*v.navigator), QStringLiteral("0000"));
}

void SendWheel(QWidget* target, int deltaY) {
  const QPointF pos(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, deltaY), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

// A left-button drag in steps, with the button held in every move event.
void Drag(QWidget* w, QPoint from, QPoint to, int steps) {
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  for (int i = 1; i <= steps; ++i) {
    const QPointF p = from + (to - from) * i / steps;
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

class PaintCounter : public QObject {
public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

using KeyList = QList<QKeyCombination>;
Q_DECLARE_METATYPE(KeyList)

class ResultViewTest : public QObject {
  Q_OBJECT
private slots:
  void closedShapeAtStartAndAfterClear();
  void navigatorAfterRun_data();
  void navigatorAfterRun();
  void titlesWidthsAndAlignment();
  void widthsBeforeWindowHandle();
  void memoPlaceholders();
  void booleanCheckBoxes();
  void clipboard_data();
  void clipboard();
  void countRefreshesOnce();
  void movesFetchUnfetchedRows();
  void fieldsRemadeWhileSuspended();
  void keys_data();
  void keys();
  void wheelOneRowPerNotch_data();
  void wheelOneRowPerNotch();
  void rowScrollBar();
  void paintingByScreenRow();
  void stripesAfterLast_data();
  void stripesAfterLast();
  void columnsMovedAndResizedUntilClose();
  void mouse();
  void indicatorAndGeometry_data();
  void indicatorAndGeometry();
  void cellDisplay_data();
  void cellDisplay();
  void accessibleTable();
  void accessibleShape_data();
  void accessibleShape();
  void navigatorButtons();
  void statusLine();
};

void ResultViewTest::closedShapeAtStartAndAfterClear() {
  View v;
  QVERIFY(v.Show());
  CheckClosedShape(v);
  if (QTest::currentTestFailed()) return;

  v.data.Run(Numbers(5));
  v.status->SetSimpleText(QStringLiteral("5 Datensätze gefunden"));
  QCOMPARE(v.grid->model()->columnCount(), 3);
  // The clear command: the query closes and the status line empties.
  v.data.SQLQuery1.Close();
  v.status->SetSimpleText(QString());
  CheckClosedShape(v);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(v.status->SimpleText(), QString());
  QCOMPARE(v.status->findChild<QLabel*>()->text(), QString());
}

void ResultViewTest::navigatorAfterRun_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("afterRun");
  QTest::addColumn<QString>("steps");       // F P N L: the navigator's buttons
  QTest::addColumn<QStringList>("states");  // after each step
  QTest::addColumn<QList<int>>("recNos");   // after each step

  QTest::newRow("no rows") << "SELECT 1 AS a WHERE 0" << 0 << "0000" << "NL" << QStringList{"0000", "0000"}
                           << QList<int>{0, 0};
  QTest::newRow("one row: Next sets the end flag") << "SELECT 1 AS a" << 1 << "0011" << "N"
                                                   << QStringList{"0000"} << QList<int>{1};
  QTest::newRow("many rows") << QString::fromStdString(Numbers(100)) << 100 << "0011" << "LPFNN"
                             << QStringList{"1100", "1111", "0011", "1111", "1111"} << QList<int>{100, 99, 1, 2, 3};
}

void ResultViewTest::navigatorAfterRun() {
  QFETCH(QString, sql);
  QFETCH(int, count);
  QFETCH(QString, afterRun);
  QFETCH(QString, steps);
  QFETCH(QStringList, states);
  QFETCH(QList<int>, recNos);

  View v;
  QVERIFY(v.Show());
  QCOMPARE(v.data.Run(sql.toStdString()), count);
  QCOMPARE(Buttons(*v.navigator), afterRun);
  // The titles show also for an empty result.
  QCOMPARE(Titles(*v.grid).first(), sql.contains(u'x') ? QStringLiteral("x") : QStringLiteral("a"));
  // An empty result shows one empty row and no current row; a larger one
  // no more rows than the data area can show.
  QCOMPARE(v.grid->model()->rowCount(), std::clamp(count, 1, v.grid->WindowCapacity()));
  QCOMPARE(v.grid->ResultRows(), count);
  QCOMPARE(v.grid->IsCurrentRow(0), count > 0);

  const QHash<QChar, TNavigateBtn> buttons{{u'F', nbFirst}, {u'P', nbPrior}, {u'N', nbNext}, {u'L', nbLast}};
  for (qsizetype i = 0; i < steps.size(); ++i) {
    QToolButton* button = v.navigator->Button(buttons[steps[i]]);
    if (button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
    const QString step = QStringLiteral("step %1 (%2)").arg(i).arg(steps[i]);
    QVERIFY2(Buttons(*v.navigator) == states[i], qPrintable(step + ": " + Buttons(*v.navigator)));
    QCOMPARE(v.data.SQLQuery1.RecNo(), recNos[i]);
    if (count == 0) continue;
    // The grid's current row is the data set's, and it is on the screen.
    const int row = v.grid->WindowRow(recNos[i] - 1);
    QVERIFY2(v.grid->IsCurrentRow(row), qPrintable(step));
    QCOMPARE(v.grid->currentIndex().row(), row);
    QVERIFY2(WholeOnScreen(*v.grid, recNos[i] - 1), qPrintable(step));
  }
}

void ResultViewTest::titlesWidthsAndAlignment() {
  View v;
  QVERIFY(v.Show());
  v.data.Exec("CREATE TABLE t(name INTEGER, v VARCHAR(5), langer_spaltentitel VARCHAR(2), b BOOLEAN, w VARCHAR(0))");
  v.data.Exec("INSERT INTO t VALUES (1, 'abc', 'x', 1, '')");
  v.data.Run("SELECT name, name, 'a' || v AS c, v, langer_spaltentitel, b, w FROM t");

  QCOMPARE(Titles(*v.grid), (QStringList{"name", "name_1", "c", "v", "langer_spaltentitel", "b", "w"}));
  const int cw = CharWidth(*v.grid);
  QCOMPARE(v.grid->columnWidth(0), 10 * cw);   // integer: 10 characters
  QCOMPARE(v.grid->columnWidth(1), 10 * cw);
  QCOMPARE(v.grid->columnWidth(2), 255 * cw);  // untyped text: a string of 255
  QVERIFY(v.grid->columnWidth(2) > v.grid->width());
  QCOMPARE(v.grid->columnWidth(3), 5 * cw);    // VARCHAR(5)
  // The title is longer than the size: its 19 characters, or its drawn width
  // where the font's letters are wider than the average.
  const int titleWidth = v.grid->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("langer_spaltentitel"));
  QCOMPARE(v.grid->columnWidth(4), std::max(19 * cw, titleWidth + 6));
  QCOMPARE(v.grid->columnWidth(5), 5 * cw);    // boolean: "False"
  QCOMPARE(v.grid->columnWidth(6), 64);        // display width 0
  for (int c = 0; c < 6; ++c) {
    const QString title = Titles(*v.grid)[c];
    QVERIFY(v.grid->columnWidth(c) >= v.grid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 6);
  }

  const auto alignment = [&](int column) { return Cell(*v.grid, 0, column, Qt::TextAlignmentRole).toInt(); };
  QCOMPARE(alignment(0), int(Qt::AlignRight | Qt::AlignVCenter));
  QCOMPARE(alignment(2), int(Qt::AlignLeft | Qt::AlignVCenter));
  QCOMPARE(alignment(5), int(Qt::AlignCenter));
  QCOMPARE(Cell(*v.grid, 0, 0), QStringLiteral("1"));
  QCOMPARE(Cell(*v.grid, 0, 2), QStringLiteral("aabc"));
}

void ResultViewTest::widthsBeforeWindowHandle() {
  // Never shown: no native window yet, so cw is 8.
  ResultData data;
  TDBGrid grid;
  grid.SetDataSource(&data.Datasource1);
  data.Run("SELECT 1 AS a, 'x' AS b");
  QVERIFY(!grid.testAttribute(Qt::WA_WState_Created));
  QCOMPARE(grid.columnWidth(0), 80);
  QCOMPARE(grid.columnWidth(1), 255 * 8);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  QCOMPARE(grid.columnWidth(0), std::max(10 * CharWidth(grid), grid.fontMetrics().horizontalAdvance("a") + 6));
  grid.SetDataSource(nullptr);
}

void ResultViewTest::memoPlaceholders() {
  View v;
  QVERIFY(v.Show());
  v.data.Exec("CREATE TABLE m(id INTEGER, x TEXT)");
  v.data.Exec("INSERT INTO m VALUES (1, 'Inhalt'), (2, NULL), (3, '')");
  QCOMPARE(v.data.Run("SELECT x FROM m ORDER BY id"), 3);
  QCOMPARE(Cell(*v.grid, 0, 0), QStringLiteral("(MEMO)"));
  QCOMPARE(Cell(*v.grid, 1, 0), QStringLiteral("(memo)"));
  QCOMPARE(Cell(*v.grid, 2, 0), QStringLiteral("(MEMO)"));  // an empty text is a value
  QCOMPARE(Cell(*v.grid, 0, 0, ResultTableModel::PlainTextRole), QStringLiteral("Inhalt"));
}

void ResultViewTest::booleanCheckBoxes() {
  View v;
  QVERIFY(v.Show());
  v.data.Exec("CREATE TABLE b(id INTEGER, v BOOLEAN)");
  v.data.Exec("INSERT INTO b VALUES (1, 1), (2, 0), (3, NULL), (4, 7)");
  QCOMPARE(v.data.Run("SELECT v FROM b ORDER BY id"), 4);
  const QList<Qt::CheckState> expected{Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked};
  for (int row = 0; row < 4; ++row) {
    const QModelIndex index = v.grid->model()->index(row, 0);
    QCOMPARE(index.data(Qt::CheckStateRole).value<Qt::CheckState>(), expected[row]);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QString());  // a picture, no text
    QVERIFY(index.flags().testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!index.flags().testFlag(Qt::ItemIsEditable));
  }
  // Clicking a check box changes nothing.
  const QRect box = v.grid->visualRect(v.grid->model()->index(1, 0));
  QTest::mouseClick(v.grid->viewport(), Qt::LeftButton, {}, box.center());
  QTest::mouseDClick(v.grid->viewport(), Qt::LeftButton, {}, box.center());
  QCOMPARE(v.grid->model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  QCOMPARE(v.data.SQLQuery1.RecNo(), 2);  // but the click made the row current
}

// The locale's own short date with its two-digit year written out in full.
QString WithFullYear(const QDate& date) {
  const QString year = QString::number(date.year());
  return QLocale::system().toString(date, QLocale::ShortFormat)
      .replace(QRegularExpression(QStringLiteral("\\b") + year.right(2) + QStringLiteral("\\b")), year);
}

void ResultViewTest::clipboard_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<KeyList>("keys");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("expected");
  const QString two = QStringLiteral("SELECT 7 AS a, 'x' AS b UNION ALL SELECT 8, 'y'");
  const QString point = QLocale::system().decimalPoint();
  QTest::newRow("first cell") << two << KeyList{} << "7" << "7";
  QTest::newRow("after Down and Right") << two << KeyList{Qt::Key_Down, Qt::Key_Right} << "y" << "y";
  QTest::newRow("float with the locale's separator") << "SELECT r FROM k" << KeyList{} << u'2' + point + u'5'
                                                     << u'2' + point + u'5';
  QTest::newRow("boolean as a word") << "SELECT t FROM k" << KeyList{} << "" << "True";
  QTest::newRow("memo as its text") << "SELECT m FROM k" << KeyList{} << "(MEMO)" << "Zeile 1\nZeile 2";
  QTest::newRow("NULL as nothing") << "SELECT NULL AS n" << KeyList{} << "" << "";
  const QString d1776 = WithFullYear(QDate(1776, 7, 4));
  QTest::newRow("date with a four-digit year") << "SELECT d FROM k" << KeyList{} << d1776 << d1776;
  const QString d1804 = WithFullYear(QDate(1804, 1, 1));
  QTest::newRow("date-time with a four-digit year") << "SELECT dt FROM k" << KeyList{} << d1804 << d1804;
}

void ResultViewTest::clipboard() {
  QFETCH(QString, sql);
  QFETCH(KeyList, keys);
  QFETCH(QString, shown);
  QFETCH(QString, expected);
  View v;
  QVERIFY(v.Show());
  v.data.Exec("CREATE TABLE k(r REAL, t BOOLEAN, m TEXT, d DATE, dt DATETIME)");
  v.data.Exec("INSERT INTO k VALUES (2.5, 1, 'Zeile 1' || char(10) || 'Zeile 2', '1776-07-04', '1804-01-01')");
  v.data.Run(sql.toStdString());
  v.grid->setFocus();
  for (QKeyCombination k : keys) QTest::keyClick(v.grid, k.key(), k.keyboardModifiers());
  QCOMPARE(v.grid->currentIndex().data(Qt::DisplayRole).toString(), shown);
  QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
  QTest::keyClick(v.grid, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void ResultViewTest::countRefreshesOnce() {
  View v;
  QVERIFY(v.Show());
  TSQLQuery& q = v.data.SQLQuery1;
  PaintCounter opening;
  v.grid->viewport()->installEventFilter(&opening);
  q.SetSQL(Numbers(1000));
  q.Open();
  QVERIFY(!q.AllFetched());
  // The opening's own layout and paint are done: it painted, and another round of events paints nothing.
  const auto settled = [&] {
    const int before = opening.paints;
    QCoreApplication::processEvents();
    return before > 0 && opening.paints == before;
  };
  QTRY_VERIFY(settled());
  v.grid->viewport()->removeEventFilter(&opening);
  const int shownAtOpen = v.grid->model()->rowCount();
  QVERIFY(q.RecordCount() >= v.grid->VisibleRowCount());  // opening fetched enough for the window
  QVERIFY(q.RecordCount() < 1000);

  PaintCounter counter;
  v.grid->viewport()->installEventFilter(&counter);
  QAbstractItemModel* model = v.grid->model();
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(model, &QAbstractItemModel::modelReset);

  q.DisableControls();
  q.Last();
  QCoreApplication::processEvents();
  QCOMPARE(q.RecNo(), 1000);
  q.First();
  QCoreApplication::processEvents();
  // Suspended: nothing was read, moved or painted.
  QCOMPARE(counter.paints, 0);
  QCOMPARE(inserted.count() + changed.count() + reset.count(), 0);
  QCOMPARE(model->rowCount(), shownAtOpen);
  QCOMPARE(Buttons(*v.navigator), QStringLiteral("0011"));

  q.EnableControls();
  // The window is at the top as before: at most the part-shown last row is new.
  QVERIFY(inserted.count() <= 1);
  QCOMPARE(changed.count(), 0);
  QCOMPARE(reset.count(), 0);
  QCOMPARE(model->rowCount(), std::min(1000, v.grid->WindowCapacity()));
  QCOMPARE(v.grid->ResultRows(), 1000);
  QVERIFY(v.grid->IsCurrentRow(0));
  QCOMPARE(v.grid->rowAt(0), 0);
  QTRY_VERIFY(counter.paints >= 1);
  v.grid->viewport()->removeEventFilter(&counter);
}

void ResultViewTest::movesFetchUnfetchedRows() {
  View v;
  QVERIFY(v.Show());
  TSQLQuery& q = v.data.SQLQuery1;
  q.SetSQL(Numbers(200));
  q.Open();
  const int fetched = q.RecordCount();
  QVERIFY(fetched < 200);
  v.grid->setFocus();
  for (int i = 0; i < fetched; ++i) QTest::keyClick(v.grid, Qt::Key_Down);
  QCOMPARE(q.RecNo(), fetched + 1);
  QVERIFY(q.RecordCount() > fetched);
  QVERIFY(v.grid->IsCurrentRow(v.grid->WindowRow(fetched)));
  QCOMPARE(Cell(*v.grid, fetched, 0), QString::number(fetched + 1));
  QTest::keyClick(v.grid, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(q.RecordCount(), 200);
  QCOMPARE(v.grid->ResultRows(), 200);
  QCOMPARE(Cell(*v.grid, 199, 2), QStringLiteral("r200"));
}

void ResultViewTest::fieldsRemadeWhileSuspended() {
  View v;
  QVERIFY(v.Show());
  v.data.Run(Numbers(40));
  TSQLQuery& q = v.data.SQLQuery1;
  // Closed and opened again with fewer fields and rows while the grid still
  // shows the old shape: painting then must read nothing that is gone.
  q.DisableControls();
  q.Close();
  q.SetSQL("SELECT 'neu' AS only");
  q.Open();
  QCOMPARE(v.grid->model()->columnCount(), 3);
  v.grid->viewport()->grab();
  QCOMPARE(Cell(*v.grid, 5, 2), QString());
  QCOMPARE(Cell(*v.grid, 0, 1), QString());
  q.EnableControls();
  QCOMPARE(Titles(*v.grid), QStringList{"only"});
  QCOMPARE(v.grid->model()->rowCount(), 1);
  QCOMPARE(Cell(*v.grid, 0, 0), QStringLiteral("neu"));
  QVERIFY(v.grid->IsCurrentRow(0));

  // Closed while suspended: the resume tells of the state change.
  q.DisableControls();
  q.Close();
  v.grid->viewport()->grab();
  q.EnableControls();
  CheckClosedShape(v);
}

void ResultViewTest::keys_data() {
  QTest::addColumn<KeyList>("keys");
  QTest::addColumn<int>("recNo");
  QTest::addColumn<int>("pages");  // added to recNo as whole pages of visible rows
  QTest::addColumn<int>("column");
  QTest::addColumn<bool>("eof");
  QTest::addColumn<bool>("keepsFocus");
  const auto ctrl = [](Qt::Key k) { return QKeyCombination(Qt::ControlModifier, k); };
  const auto shift = [](Qt::Key k) { return QKeyCombination(Qt::ShiftModifier, k); };

  QTest::newRow("Down") << KeyList{Qt::Key_Down} << 2 << 0 << 0 << false << true;
  QTest::newRow("Down Down Up") << KeyList{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 2 << 0 << 0 << false << true;
  QTest::newRow("Up on the first row") << KeyList{Qt::Key_Up} << 1 << 0 << 0 << false << true;
  QTest::newRow("Page Down") << KeyList{Qt::Key_PageDown} << 1 << 1 << 0 << false << true;
  QTest::newRow("Page Down, Page Up") << KeyList{Qt::Key_PageDown, Qt::Key_PageUp} << 1 << 0 << 0 << false << true;
  QTest::newRow("Ctrl+End") << KeyList{ctrl(Qt::Key_End)} << 30 << 0 << 0 << true << true;
  QTest::newRow("Ctrl+End, Down") << KeyList{ctrl(Qt::Key_End), Qt::Key_Down} << 30 << 0 << 0 << true << true;
  QTest::newRow("Ctrl+End, Ctrl+Home") << KeyList{ctrl(Qt::Key_End), ctrl(Qt::Key_Home)} << 1 << 0 << 0 << false
                                       << true;
  QTest::newRow("Right Right") << KeyList{Qt::Key_Right, Qt::Key_Right} << 1 << 0 << 2 << false << true;
  QTest::newRow("Right past the last column") << KeyList{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 1 << 0 << 2
                                              << false << true;
  QTest::newRow("Left on the first column") << KeyList{Qt::Key_Left} << 1 << 0 << 0 << false << true;
  QTest::newRow("End, Home") << KeyList{Qt::Key_End, Qt::Key_Home} << 1 << 0 << 0 << false << true;
  QTest::newRow("End") << KeyList{Qt::Key_End} << 1 << 0 << 2 << false << true;
  QTest::newRow("Tab wraps to the next row") << KeyList{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab} << 2 << 0 << 0 << false
                                             << true;
  QTest::newRow("Shift+Tab wraps back") << KeyList{Qt::Key_Down, shift(Qt::Key_Backtab)} << 1 << 0 << 2 << false
                                        << true;
  QTest::newRow("Tab on the last cell leaves the grid")
      << KeyList{ctrl(Qt::Key_End), Qt::Key_End, Qt::Key_Tab} << 30 << 0 << 2 << true << false;
  QTest::newRow("typing, Delete, Insert, Enter, paste change nothing")
      << KeyList{Qt::Key_X, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Return, Qt::Key_F2, ctrl(Qt::Key_V)} << 1 << 0 << 0
      << false << true;
}

void ResultViewTest::keys() {
  QFETCH(KeyList, keys);
  QFETCH(int, recNo);
  QFETCH(int, pages);
  QFETCH(int, column);
  QFETCH(bool, eof);
  QFETCH(bool, keepsFocus);
  View v;
  QVERIFY(v.Show());
  v.data.Run(Numbers(30));
  v.grid->setFocus();
  QVERIFY(v.grid->hasFocus());
  const QString before = Cell(*v.grid, 0, 2);
  for (QKeyCombination k : keys) QTest::keyClick(v.grid, k.key(), k.keyboardModifiers());
  QCOMPARE(v.data.SQLQuery1.RecNo(), recNo + pages * v.grid->VisibleRowCount());
  QCOMPARE(v.data.SQLQuery1.Eof(), eof);
  QCOMPARE(v.grid->currentIndex().row(), v.grid->WindowRow(v.data.SQLQuery1.RecNo() - 1));
  QVERIFY(WholeOnScreen(*v.grid, v.data.SQLQuery1.RecNo() - 1));
  QCOMPARE(v.grid->currentIndex().column(), column);
  QCOMPARE(v.grid->hasFocus(), keepsFocus);
  QCOMPARE(Cell(*v.grid, 0, 2), before);
  QVERIFY(v.grid->indexWidget(v.grid->currentIndex()) == nullptr);
}

void ResultViewTest::wheelOneRowPerNotch_data() {
  QTest::addColumn<QList<int>>("deltas");
  QTest::addColumn<int>("recNo");
  QTest::newRow("one notch down") << QList<int>{-120} << 2;
  QTest::newRow("three notches at once") << QList<int>{-360} << 4;
  QTest::newRow("down and up") << QList<int>{-120, -120, 120} << 2;
  QTest::newRow("two half notches make one") << QList<int>{-60, -60} << 2;
  QTest::newRow("half a notch moves nothing") << QList<int>{-60} << 1;
  QTest::newRow("up on the first row") << QList<int>{120} << 1;
}

void ResultViewTest::wheelOneRowPerNotch() {
  QFETCH(QList<int>, deltas);
  QFETCH(int, recNo);
  // Over the rows and over the scroll bar alike.
  for (bool overBar : {false, true}) {
    View v;
    QVERIFY(v.Show());
    v.data.Run(Numbers(30));
    QWidget* target = overBar ? static_cast<QWidget*>(v.grid->RowScrollBar()) : v.grid->viewport();
    for (int d : deltas) SendWheel(target, d);
    QCOMPARE(v.data.SQLQuery1.RecNo(), recNo);
    QCOMPARE(v.grid->currentIndex().row(), v.grid->WindowRow(recNo - 1));
  }
}

void ResultViewTest::rowScrollBar() {
  View v;
  QVERIFY(v.Show());
  v.data.Run(Numbers(50));
  QScrollBar* bar = v.grid->RowScrollBar();
  const int page = v.grid->VisibleRowCount();
  QVERIFY(bar->isVisible());
  QVERIFY(!v.grid->verticalScrollBar()->isVisible());
  QCOMPARE(bar->minimum(), 0);
  QCOMPARE(bar->maximum(), 50);
  QCOMPARE(bar->pageStep(), page);
  QCOMPARE(bar->value(), 0);

  struct Step {
    QAbstractSlider::SliderAction action;
    int recNo;
    int thumb;
  };
  const Step steps[] = {
      {QAbstractSlider::SliderSingleStepAdd, 2, 1},
      {QAbstractSlider::SliderPageStepAdd, 2 + page, 1 + page},
      {QAbstractSlider::SliderToMaximum, 50, 50},  // end flag: thumb at the maximum
      {QAbstractSlider::SliderSingleStepSub, 49, 48},
      {QAbstractSlider::SliderPageStepSub, 49 - page, 48 - page},
      {QAbstractSlider::SliderToMinimum, 1, 0},
      {QAbstractSlider::SliderSingleStepSub, 1, 0},  // nothing before the first row
  };
  for (const Step& s : steps) {
    bar->triggerAction(s.action);
    QCOMPARE(v.data.SQLQuery1.RecNo(), s.recNo);
    QCOMPARE(bar->value(), s.thumb);
    QVERIFY(v.grid->IsCurrentRow(v.grid->WindowRow(s.recNo - 1)));
    QVERIFY(WholeOnScreen(*v.grid, s.recNo - 1));
  }

  // Dragging the thumb moves nothing until it is released.
  bar->setSliderDown(true);
  bar->setSliderPosition(20);
  QCOMPARE(v.data.SQLQuery1.RecNo(), 1);
  bar->setSliderDown(false);
  QCOMPARE(v.data.SQLQuery1.RecNo(), 21);
  QCOMPARE(bar->value(), 20);
  QVERIFY(WholeOnScreen(*v.grid, 20));

  // The navigator's moves show on the bar too.
  QTest::mouseClick(v.navigator->Button(nbLast), Qt::LeftButton);
  QCOMPARE(bar->value(), 50);
  QTest::mouseClick(v.navigator->Button(nbPrior), Qt::LeftButton);
  QCOMPARE(bar->value(), 48);
}

void ResultViewTest::paintingByScreenRow() {
  View v;
  QVERIFY(v.Show());
  v.data.Run(Numbers(30));
  TDBGrid& g = *v.grid;
  g.setFocus();
  QVERIFY(g.hasFocus());
  const QPalette pal = g.palette();
  const auto pixel = [&](int row, int column, int dx, int dy) {
    const QImage image = g.viewport()->grab().toImage();
    return image.pixelColor(g.columnViewportPosition(column) + dx, g.rowViewportPosition(row) + dy).name();
  };
  // Inside the text padding, where no glyph reaches.
  const auto background = [&](int row, int column) { return pixel(row, column, 1, 2); };

  QCOMPARE(background(0, 1), GridColors::Window(pal).name());
  QCOMPARE(background(1, 1), GridColors::GradientInactiveCaption(pal).name());
  QCOMPARE(background(2, 1), GridColors::Window(pal).name());
  QCOMPARE(background(1, 0), GridColors::GradientInactiveCaption(pal).name());
  // The current cell, with its red dotted frame while focused.
  // Dotted: about every second pixel of the frame's top edge is red.
  const auto redOnTop = [&](int row) {
    const QImage image = g.viewport()->grab().toImage();
    const int y = g.rowViewportPosition(row), width = g.columnWidth(0) - 1;
    int red = 0;
    for (int x = 0; x < width; ++x) red += image.pixelColor(x, y) == GridColors::Red() ? 1 : 0;
    return double(red) / width;
  };
  QVERIFY2(redOnTop(0) > 0.4 && redOnTop(0) < 0.6, qPrintable(QString::number(redOnTop(0))));
  QCOMPARE(background(0, 0), GridColors::Highlight(pal).name());
  // The silver grid lines at each cell's right and bottom.
  QCOMPARE(pixel(1, 1, g.columnWidth(1) - 1, 3), GridColors::Silver().name());
  QCOMPARE(pixel(1, 1, 5, g.rowHeight(1) - 1), GridColors::Silver().name());

  // The indicator: the triangle in the current row only.
  const auto indicator = [&](int row) {
    const QImage image = g.verticalHeader()->viewport()->grab().toImage();
    const int middle = g.rowViewportPosition(row) + g.rowHeight(row) / 2;
    return image.pixelColor(5, middle).name();
  };
  QCOMPARE(indicator(0), QColor(Qt::black).name());
  QCOMPARE(indicator(1), GridColors::BtnFace(pal).name());
  QTest::keyClick(&g, Qt::Key_Down);
  QCOMPARE(indicator(0), GridColors::BtnFace(pal).name());
  QCOMPARE(indicator(1), QColor(Qt::black).name());

  // Without focus the current cell keeps its colours but loses the frame.
  v.other->setFocus();
  QVERIFY(!g.hasFocus());
  QCOMPARE(background(1, 0), GridColors::Highlight(pal).name());
  QCOMPARE(redOnTop(1), 0.0);

  // Title row: clBtnFace with a lit top edge and a dark bottom edge.
  const QImage titles = g.horizontalHeader()->viewport()->grab().toImage();
  const int x = g.columnViewportPosition(1) + 3;
  QCOMPARE(titles.pixelColor(x, 0).name(), GridColors::BtnHighlight(pal).name());
  QCOMPARE(titles.pixelColor(x, titles.height() - 1).name(), GridColors::DkShadow3D(pal).name());
  QCOMPARE(titles.pixelColor(x, 2).name(), GridColors::BtnFace(pal).name());

  // The stripes stay with the screen: moved one row below the bottom, the
  // rows scroll by one, and data row 1 on the first screen row takes the
  // normal colour.
  for (int i = 1; i < g.VisibleRowCount(); ++i) QTest::keyClick(&g, Qt::Key_Down);
  QCOMPARE(v.data.SQLQuery1.RecNo(), g.VisibleRowCount() + 1);
  QCOMPARE(g.DataSetRow(g.rowAt(0)), 1);
  QCOMPARE(g.rowViewportPosition(g.rowAt(0)), 0);
  QCOMPARE(background(0, 1), GridColors::Window(pal).name());
  QCOMPARE(background(1, 1), GridColors::GradientInactiveCaption(pal).name());
}

void ResultViewTest::stripesAfterLast_data() {
  QTest::addColumn<bool>("navigator");
  QTest::newRow("navigator Last") << true;
  QTest::newRow("Ctrl+End") << false;
}

void ResultViewTest::stripesAfterLast() {
  QFETCH(bool, navigator);
  View v;
  TDBGrid& g = *v.grid;
  // A data area that holds some whole rows and part of one more, so that the
  // last row at the bottom leaves the top row partly hidden.
  QVERIFY(v.Show());
  const int rh = g.RowHeight();
  g.resize(g.width(), g.height() + rh / 2 - g.viewport()->height() % rh);
  QCOMPARE(g.viewport()->height() % rh, rh / 2);
  v.data.Run(Numbers(100));
  if (navigator) {
    QTest::mouseClick(v.navigator->Button(nbLast), Qt::LeftButton);
  } else {
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
  }
  QCOMPARE(v.data.SQLQuery1.RecNo(), 100);
  const int top = g.rowAt(0);
  QVERIFY2(g.rowViewportPosition(top) < 0, "the top row is partly hidden");
  QCOMPARE(g.rowAt(g.viewport()->height() - 1), g.WindowRow(99));
  QCOMPARE(g.DataSetRow(top), 100 - g.VisibleRowCount() - 1);

  // Just above each row's bottom grid line, inside the text padding: the
  // part of the top row that is still on screen.
  const QImage image = g.viewport()->grab().toImage();
  const QPalette pal = g.palette();
  const QString normal = GridColors::Window(pal).name(), alternate = GridColors::GradientInactiveCaption(pal).name();
  QStringList expected, seen;
  for (int row = top; row < g.WindowRow(99); ++row) {  // the last row holds the current cell of column 0
    expected << ((row - top) % 2 ? alternate : normal);
    seen << image.pixelColor(g.columnViewportPosition(1) + 1, g.rowViewportPosition(row) + rh - 3).name();
  }
  QCOMPARE(seen, expected);
}

void ResultViewTest::columnsMovedAndResizedUntilClose() {
  View v;
  QVERIFY(v.Show());
  v.data.Run(Numbers(20));
  QHeaderView* header = v.grid->horizontalHeader();
  const int defaultWidth = v.grid->columnWidth(1);
  header->moveSection(0, 2);
  header->resizeSection(1, defaultWidth + 37);
  QCOMPARE(Titles(*v.grid), (QStringList{"y", "z", "x"}));

  QTest::mouseClick(v.navigator->Button(nbNext), Qt::LeftButton);
  QTest::mouseClick(v.navigator->Button(nbLast), Qt::LeftButton);
  QCOMPARE(Titles(*v.grid), (QStringList{"y", "z", "x"}));
  QCOMPARE(v.grid->columnWidth(1), defaultWidth + 37);

  v.data.Run(Numbers(20));
  QCOMPARE(Titles(*v.grid), (QStringList{"x", "y", "z"}));
  QCOMPARE(v.grid->columnWidth(1), defaultWidth);
}

void ResultViewTest::mouse() {
  View v;
  QVERIFY(v.Show());
  v.data.Run(Numbers(30));
  TDBGrid& g = *v.grid;
  // A click on a cell or on the indicator makes its row current.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(4, 2)).center());
  QCOMPARE(v.data.SQLQuery1.RecNo(), 5);
  QCOMPARE(g.currentIndex().column(), 2);
  // Rows move without a jump sideways, also in a column wider than the grid.
  QCOMPARE(g.horizontalScrollBar()->value(), 0);
  g.horizontalScrollBar()->setValue(300);
  QTest::keyClick(&g, Qt::Key_Down);
  QCOMPARE(v.data.SQLQuery1.RecNo(), 6);
  QCOMPARE(g.horizontalScrollBar()->value(), 300);
  g.horizontalScrollBar()->setValue(0);
  QWidget* indicator = g.verticalHeader()->viewport();
  QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(6, g.rowViewportPosition(2) + 3));
  QCOMPARE(v.data.SQLQuery1.RecNo(), 3);
  // A click on a title moves no row.
  QWidget* titles = g.horizontalHeader()->viewport();
  QTest::mouseClick(titles, Qt::LeftButton, {}, QPoint(g.columnViewportPosition(1) + 10, 5));
  QCOMPARE(v.data.SQLQuery1.RecNo(), 3);

  // Dragging a border resizes the column to its left.
  const int width = g.columnWidth(0);
  const QPoint border(g.columnViewportPosition(1) - 1, 5);
  Drag(titles, border, border + QPoint(40, 0), 4);
  QCOMPARE(g.columnWidth(0), width + 40);

  // Dragging a title moves its column.
  const QPoint title(g.columnViewportPosition(2) + 10, 5);
  Drag(titles, title, QPoint(5, 5), 20);
  QCOMPARE(Titles(g), (QStringList{"z", "x", "y"}));
  QCOMPARE(v.data.SQLQuery1.RecNo(), 3);
}

void ResultViewTest::indicatorAndGeometry_data() {
  QTest::addColumn<int>("rows");
  QTest::newRow("no rows") << 0;
  QTest::newRow("one row") << 1;
  QTest::newRow("many rows") << 300000;
}

void ResultViewTest::indicatorAndGeometry() {
  QFETCH(int, rows);
  View v;
  QVERIFY(v.Show());
  TDBGrid& g = *v.grid;
  const int rh = g.RowHeight();
  // Some whole rows and part of one more.
  g.resize(g.width(), g.height() + rh / 2 - g.viewport()->height() % rh);
  QCOMPARE(v.data.Run("SELECT x FROM (" + Numbers(rows) + ") WHERE x <= " + std::to_string(rows)), rows);
  const QPalette pal = g.palette();
  const auto indicator = [&](int windowRow) {
    const QImage image = g.verticalHeader()->viewport()->grab().toImage();
    return image.pixelColor(5, g.rowViewportPosition(windowRow) + rh / 2).name();
  };
  const auto check = [&](const char* where) {
    const QString at = QString::fromLatin1(where);
    // The view holds the window only, whatever the result's size: the rows
    // touching the data area, each one row high, in the 12 px column.
    const int shown = std::clamp(rows, 1, g.WindowCapacity());
    QVERIFY2(g.model()->rowCount() == shown, qPrintable(at));
    QVERIFY2(g.verticalHeader()->count() == shown, qPrintable(at));
    QCOMPARE(g.verticalHeader()->width(), 12);
    for (int r = 0; r < shown; ++r) QCOMPARE(g.rowHeight(r), rh);
    if (rows == 0) {
      QVERIFY2(!g.IsCurrentRow(0), qPrintable(at));
      QCOMPARE(indicator(0), GridColors::BtnFace(pal).name());
      return;
    }
    const int current = v.data.SQLQuery1.RecNo() - 1;
    QVERIFY2(WholeOnScreen(g, current), qPrintable(at));
    QCOMPARE(indicator(g.WindowRow(current)), QColor(Qt::black).name());
    for (int r = 0; r < shown; ++r)
      if (r != g.WindowRow(current) && g.rowViewportPosition(r) >= 0 && g.rowViewportPosition(r) + rh / 2 < g.viewport()->height())
        QVERIFY2(indicator(r) == GridColors::BtnFace(pal).name(), qPrintable(at + QString::number(r)));
  };
  check("after the run");
  if (QTest::currentTestFailed()) return;

  g.setFocus();
  QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
  check("at the end");
  if (QTest::currentTestFailed()) return;
  if (rows > g.VisibleRowCount()) {
    // The last row at the bottom, the one above the top shown in part.
    QCOMPARE(g.rowViewportPosition(g.WindowRow(rows - 1)) + rh, g.viewport()->height());
    QVERIFY(g.rowViewportPosition(0) < 0);
  }
  if (rows > 0) {
    // A click on an indicator cell makes its row current.
    const int target = g.model()->rowCount() - 2 >= 0 ? g.model()->rowCount() - 2 : 0;
    const int dataSetRow = g.DataSetRow(target);
    QTest::mouseClick(g.verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(6, g.rowViewportPosition(target) + rh / 2));
    QCOMPARE(v.data.SQLQuery1.RecNo(), dataSetRow + 1);
    check("after a click on the indicator");
    if (QTest::currentTestFailed()) return;
  }
  QTest::mouseClick(v.navigator->Button(nbFirst), Qt::LeftButton);
  check("after First");
  if (QTest::currentTestFailed()) return;
  QCOMPARE(g.rowViewportPosition(0), 0);

  v.data.SQLQuery1.Close();
  CheckClosedShape(v);
}

void ResultViewTest::cellDisplay_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("whole");
  QTest::addColumn<QString>("shown");
  const int n = GridRules::kShownLength;
  const QString ellipsis(QChar(0x2026));
  QTest::newRow("short value") << "SELECT 'Rhein' AS v" << "Rhein" << "Rhein";
  QTest::newRow("10 MB") << "SELECT hex(zeroblob(5000000)) AS v" << QString(10'000'000, u'0')
                         << QString(n, u'0') + ellipsis;
  QTest::newRow("100 MB") << "SELECT hex(zeroblob(49999999)) AS v" << QString(99'999'998, u'0')
                          << QString(n, u'0') + ellipsis;
  QTest::newRow("line breaks") << "SELECT 'Zeile 1' || char(13, 10) || 'Zeile 2' || char(10) || 'Ende' AS v"
                               << "Zeile 1\r\nZeile 2\nEnde" << "Zeile 1  Zeile 2 Ende";
  // A UTF-16 field of characters beyond the BMP, with one letter in front so
  // that the cut falls inside a pair and moves before it.
  const QString face = QString::fromUcs4(U"\U0001F600");
  QString wide = u'a' + face.repeated(n);
  QTest::newRow("wide UTF-16 text") << "SELECT v FROM w" << wide << u'a' + face.repeated((n - 2) / 2) + ellipsis;
}

void ResultViewTest::cellDisplay() {
  QFETCH(QString, sql);
  QFETCH(QString, whole);
  QFETCH(QString, shown);
  View v;
  QVERIFY(v.Show());
  v.data.Exec("CREATE TABLE w(v NVARCHAR(20))");
  v.data.Exec("INSERT INTO w VALUES ('a' || replace(hex(zeroblob(" + std::to_string(GridRules::kShownLength) +
              ")), '00', char(128512)))");
  QCOMPARE(v.data.Run(sql.toStdString()), 1);
  TDBGrid& g = *v.grid;
  const QModelIndex cell = g.model()->index(0, 0);
  QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);

  // The cell's beginning is painted: glyph pixels in the text colour of the
  // current cell.
  const QImage image = g.viewport()->grab().toImage();
  const QRect rect = g.visualRect(cell) & image.rect();
  int ink = 0;
  for (int x = rect.left() + 2; x < rect.right() - 2; ++x)
    for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y)
      ink += image.pixelColor(x, y) != GridColors::Highlight(g.palette()) ? 1 : 0;
  QVERIFY2(ink > 10, qPrintable(QString::number(ink)));

  // The bus and the clipboard have the whole value.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&g);
  QVERIFY(table->tableInterface()->cellAt(0, 0)->text(QAccessible::Name) == whole);
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_C, Qt::ControlModifier);
  QVERIFY(QGuiApplication::clipboard()->text() == whole);
}

void ResultViewTest::accessibleTable() {
  View v;
  QVERIFY(v.Show());
  v.data.Exec("CREATE TABLE a(id INTEGER, name VARCHAR(20), ok BOOLEAN)");
  v.data.Exec("INSERT INTO a VALUES (1, 'Rhein', 1), (2, 'Elbe', 0), (3, NULL, NULL)");
  v.data.Run("SELECT id, name, ok FROM a ORDER BY id");
  v.grid->setFocus();
  QTest::keyClick(v.grid, Qt::Key_Down);

  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(v.grid);
  QVERIFY(grid != nullptr);
  QAccessibleTableInterface* table = grid->tableInterface();
  QVERIFY(table != nullptr);
  QCOMPARE(table->columnCount(), 3);
  QCOMPARE(table->rowCount(), 3);
  QCOMPARE(table->columnDescription(1), QStringLiteral("name"));
  QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Rhein"));
  QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("2"));
  QCOMPARE(table->cellAt(2, 1)->text(QAccessible::Name), QString());

  const auto state = [&](int row) { return table->cellAt(row, 2)->state(); };
  QVERIFY(state(0).checkable && state(0).checked && !state(0).checkStateMixed);
  QVERIFY(state(1).checkable && !state(1).checked && !state(1).checkStateMixed);
  // Qt reports no mixed state for cells: a NULL box is unchecked and says so.
  QVERIFY(state(2).checkable && !state(2).checked);
  // A check box, so that a reader says checked or not checked; no text.
  QCOMPARE(table->cellAt(1, 2)->role(), QAccessible::CheckBox);
  QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Name), QString());
  QCOMPARE(table->cellAt(0, 1)->role(), QAccessible::Cell);
  QCOMPARE(table->cellAt(2, 2)->text(QAccessible::Description), QStringLiteral("NULL"));
  QCOMPARE(table->cellAt(1, 2)->text(QAccessible::Description), QString());

  // The current row: its cell in the current column is the selected one.
  const QList<QAccessibleInterface*> selected = table->selectedCells();
  QCOMPARE(selected.size(), 1);
  QCOMPARE(selected.first()->tableCellInterface()->rowIndex(), 1);
  QVERIFY(table->cellAt(1, 0)->state().focused);
}

void ResultViewTest::accessibleShape_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("columns");
  QTest::newRow("closed") << QString() << 0 << 0;
  QTest::newRow("empty result: 0 rows, though one empty row shows") << "SELECT 1 AS a, 2 AS b WHERE 0" << 0 << 2;
  QTest::newRow("one row") << "SELECT 1 AS a" << 1 << 1;
  QTest::newRow("every row, not only the shown ones") << QString::fromStdString(Numbers(5000)) << 5000 << 3;
}

void ResultViewTest::accessibleShape() {
  QFETCH(QString, sql);
  QFETCH(int, rows);
  QFETCH(int, columns);
  View v;
  QVERIFY(v.Show());
  if (!sql.isEmpty()) v.data.Run(sql.toStdString());
  QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(v.grid)->tableInterface();
  QCOMPARE(table->rowCount(), rows);
  QCOMPARE(table->columnCount(), columns);
  QCOMPARE(QAccessible::queryAccessibleInterface(v.grid)->childCount(), columns + rows * columns);
  QCOMPARE(table->cellAt(rows, 0), nullptr);
  if (rows == 0) {
    QCOMPARE(table->selectedCellCount(), 0);
    return;
  }
  // The last row, far outside the window, and then as the current cell.
  QAccessibleInterface* last = table->cellAt(rows - 1, 0);
  QCOMPARE(last->text(QAccessible::Name), QString::number(rows));
  QCOMPARE(last->tableCellInterface()->rowIndex(), rows - 1);
  QCOMPARE(last->tableCellInterface()->columnHeaderCells().first()->text(QAccessible::Name), Titles(*v.grid)[0]);
  QCOMPARE(last->parent(), QAccessible::queryAccessibleInterface(v.grid));
  v.grid->setFocus();
  QTest::keyClick(v.grid, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(table->selectedCells().size(), 1);
  QCOMPARE(table->selectedCells().first(), last);
  QVERIFY(last->state().focused && last->state().selected);
  QCOMPARE(QAccessible::queryAccessibleInterface(v.grid)->indexOfChild(last), columns + (rows - 1) * columns);
}

void ResultViewTest::navigatorButtons() {
  View v;
  QVERIFY(v.Show());
  TDBNavigator& nav = *v.navigator;
  QCOMPARE(nav.focusPolicy(), Qt::NoFocus);
  const QStringList hints{"First", "Prior", "Next", "Last"};
  int right = 0;
  for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast}) {
    QToolButton* button = nav.Button(b);
    QCOMPARE(button->toolTip(), hints[b]);
    QCOMPARE(button->accessibleName(), hints[b]);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(!button->autoRaise());
    QCOMPARE(button->iconSize(), QSize(16, 16));
    const QImage glyph = button->icon().pixmap(16, 16).toImage();
    QCOMPARE(glyph.size(), QSize(16, 16));
    const QColor middle = glyph.pixelColor(8, 8);
    QVERIFY2(middle.green() > middle.red() + 40 && middle.green() > middle.blue() + 40, "a green arrow");
    // Side by side, equal shares of the width, the full height.
    QCOMPARE(button->geometry().left(), right);
    QVERIFY(qAbs(button->width() - 223 / 4) <= 1);
    QCOMPARE(button->height(), 37);
    right = button->geometry().right() + 1;
  }
  QCOMPARE(right, 223);
  nav.resize(401, 50);
  QCOMPARE(nav.Button(nbLast)->geometry().right(), 400);
  QCOMPARE(nav.Button(nbNext)->height(), 50);
  // The glyphs differ: bar and arrow, arrow, mirrored.
  const QImage first = nav.Button(nbFirst)->icon().pixmap(16, 16).toImage();
  const QImage prior = nav.Button(nbPrior)->icon().pixmap(16, 16).toImage();
  const QImage last = nav.Button(nbLast)->icon().pixmap(16, 16).toImage();
  QVERIFY(first != prior);
  QCOMPARE(last, first.mirrored(true, false));

  // Tab never reaches the navigator.
  v.other->setFocus();
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != &nav && QApplication::focusWidget()->parent() != &nav);
  }
}

void ResultViewTest::statusLine() {
  View v;
  QVERIFY(v.Show());
  QLabel* panel = v.status->findChild<QLabel*>();
  QVERIFY(panel != nullptr);
  QVERIFY(v.status->isSizeGripEnabled());
  const QString text = QStringLiteral("12 Datensätze gefunden");
  v.status->SetSimpleText(text);
  QCOMPARE(v.status->SimpleText(), text);
  QCOMPARE(panel->text(), text);
  QVERIFY(panel->isVisible());
  QVERIFY(panel->alignment().testFlag(Qt::AlignLeft));
  QVERIFY(panel->x() < 10);  // at the left, across the bar
  QVERIFY(panel->width() > v.status->width() / 2);

  // What assistive technology reads is the text, not a name of the bar.
  QVERIFY(v.status->accessibleName().isEmpty());
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(v.status);
  bool found = false;
  for (int i = 0; i < bar->childCount(); ++i) found = found || bar->child(i)->text(QAccessible::Name) == text;
  QVERIFY(found);

  // A text longer than the window does not widen it.
  v.status->SetSimpleText(QString(2000, u'x'));
  QVERIFY(v.status->minimumSizeHint().width() < 663);
  v.status->SetSimpleText(QString());
  QCOMPARE(panel->text(), QString());
}

static RegisterResultsTest<ResultViewTest> registerResultViewTest;

#include "ResultViewTest.moc"
