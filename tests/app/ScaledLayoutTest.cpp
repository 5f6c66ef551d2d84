// The window on a scaled screen: Qt's high-DPI scaling is on, so the stored
// layout is in device-independent pixels and everything grows together.
// Run once per scale; the environment sets the scale (QT_SCALE_FACTOR or
// the offscreen screen's logical DPI, as Xft.dpi does on X11) and names the
// factor the screen should have.
#include "AppTestSupport.h"
#include "TApplication.h"
#include "fMain.h"

#include <Qsci/qsciscintilla.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

double ExpectedScale() { return qEnvironmentVariable("QUORVEL_EXPECTED_SCALE", QStringLiteral("1")).toDouble(); }

// The font as it is drawn on the device: hinting at the device's pixel size
// can make a text wider than its logical width times the factor.
double DeviceAdvance(QFont font, const QString& text, double scale) {
  font.setPointSizeF(font.pointSizeF() * scale);
  return QFontMetricsF(font).horizontalAdvance(text);
}

double DeviceHeight(QFont font, double scale) {
  font.setPointSizeF(font.pointSizeF() * scale);
  return QFontMetricsF(font).height();
}

}  // namespace

class ScaledLayoutTest : public QObject {
  Q_OBJECT
private slots:
  void init() {
    FFolder = std::make_unique<WorkingFolder>();
    FForm = MakeForm();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  }
  void cleanup() {
    FForm.reset();
    FFolder.reset();
  }

  void screenIsScaled() {
    QCOMPARE(FForm->devicePixelRatioF(), ExpectedScale());
    // The stored rect in device-independent pixels, the device pixels that
    // many times more (the screen is large enough for the window to stay put).
    QCOMPARE(FForm->geometry(), QRect(518, 177, 663, 513));
    QCOMPARE(FForm->grab().size(), QSize(663, 513) * ExpectedScale());
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("edSQL") << "edSQL" << QRect(15, 13, 636, 140);
    QTest::newRow("btnSQLQuery") << "btnSQLQuery" << QRect(16, 160, 120, 37);
    QTest::newRow("DBNavigator1") << "DBNavigator1" << QRect(153, 160, 223, 37);
    QTest::newRow("btnCopy") << "btnCopy" << QRect(392, 160, 120, 37);
    QTest::newRow("btnClear") << "btnClear" << QRect(531, 160, 120, 37);
    QTest::newRow("DBGrid1") << "DBGrid1" << QRect(16, 208, 635, 272);
    QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 490, 663, 23);
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    auto* w = FForm->findChild<QWidget*>(name);
    QVERIFY(w != nullptr);
    QCOMPARE(w->geometry(), rect);
  }

  void captionsFitTheirButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("btnSQLQuery") << "btnSQLQuery";
    QTest::newRow("btnCopy") << "btnCopy";
    QTest::newRow("btnClear") << "btnClear";
  }
  void captionsFitTheirButtons() {
    QFETCH(QString, name);
    auto* b = FForm->findChild<QPushButton*>(name);
    QVERIFY(b != nullptr);
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    const double scale = b->devicePixelRatioF();
    QVERIFY2(DeviceAdvance(b->font(), b->text(), scale) <= contents.width() * scale,
             qPrintable(QStringLiteral("%1 is wider than %2 px").arg(b->text()).arg(contents.width() * scale)));
    QVERIFY(DeviceHeight(b->font(), scale) <= contents.height() * scale);
  }

  void statusTextFitsTheBar() {
    FForm->edSQL->Lines().Clear();
    FForm->edSQL->Lines().Add(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12345) SELECT i FROM n"));
    FForm->btnSQLQueryClick(nullptr);
    QCOMPARE(FForm->StatusBar1->SimpleText(), QStringLiteral("12345 Datensätze gefunden"));
    auto* panel = FForm->StatusBar1->findChild<QLabel*>(QStringLiteral("SimplePanel"));
    QVERIFY(panel != nullptr);
    const double scale = panel->devicePixelRatioF();
    const QRect text = panel->contentsRect();
    QVERIFY(DeviceAdvance(panel->font(), panel->text(), scale) <= text.width() * scale);
    QVERIFY(DeviceHeight(panel->font(), scale) <= text.height() * scale);
    QVERIFY(panel->geometry().bottom() < FForm->StatusBar1->height());
  }

  // Row height, column widths, the gutter and the editor's font are in
  // device-independent pixels too: the same numbers at every scale.
  void gridAndEditorScaleWithTheWindow() {
    FForm->edSQL->Lines().Clear();
    FForm->edSQL->Lines().Add(QStringLiteral("SELECT 'Müller' AS name, 12 AS n"));
    FForm->btnSQLQueryClick(nullptr);
    const double scale = FForm->DBGrid1->devicePixelRatioF();
    QVERIFY(DeviceHeight(FForm->DBGrid1->font(), scale) <= FForm->DBGrid1->RowHeight() * scale);
    for (int column = 1; column <= 2; ++column) {
      const QString title = FForm->DBGrid1->model()->headerData(column, Qt::Horizontal).toString();
      QVERIFY2(DeviceAdvance(FForm->DBGrid1->font(), title, scale) <= FForm->DBGrid1->columnWidth(column) * scale,
               qPrintable(title));
    }
    QCOMPARE(FForm->edSQL->DrawnFont().pixelSize(), 16);
    long gutter = 0;
    for (int m = 0; m < 5; ++m) gutter += FForm->edSQL->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, m);
    QCOMPARE(gutter, 12L);
  }

private:
  std::unique_ptr<WorkingFolder> FFolder;
  std::unique_ptr<TForm1> FForm;
};

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  RequireDerivedFormResource = true;
  ScaledLayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ScaledLayoutTest.moc"
