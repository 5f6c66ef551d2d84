// A window to look at, not a test: the grid, the navigator and the status
// line over one result, placed as in the main window.
//
//   results_showcase kinds     a column of every field kind, NULLs included
//   results_showcase million   1,000,000 rows, moved far down by the row bar
//   results_showcase closed    the closed shape
//   results_showcase hundred   100 rows, moved to the last
//
// Add "--after-large" to run a 100,000-row result to its end first.
//
// Add "--scroll-right" to show the last columns.
// Add "--quit-after MS" to close it by itself (for screenshots).

#include "ResultsTestSupport.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TStatusBar.h"

#include <QApplication>
#include <QMainWindow>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

void FillKinds(ResultData& data) {
  data.Exec(
      "CREATE TABLE k(i INTEGER, big BIGINT, s SMALLINT, w WORD, b BOOLEAN, r REAL, c CURRENCY,"
      " n NUMERIC(10,2), f NUMERIC(20,5), dt DATETIME, d DATE, t TIME, v VARCHAR(12), ch CHAR(4),"
      " nv NVARCHAR(8), nc NCHAR(3), tx TEXT, ncl NCLOB, bl BLOB, vb VARBINARY(6), bi BINARY(4))");
  data.Exec(
      "INSERT INTO k VALUES"
      " (1, 9007199254740993, -7, 65535, 1, 3.14159265358979, 1234.5, 12.25, 123456789012345.6789,"
      "  '2015-03-07 13:45:10', '2015-03-07', '08:30:00', 'Rhein', 'ab', 'Straße', 'xyz', 'lang', 'wide',"
      "  x'00ff', 'bytes!', 'abcd'),"
      " (2, -1, 0, 0, 0, 0.1, -3, -0.5, 0, '2020-02-29', '1999-12-31', '23:59:59', 'Elbe', 'cd', 'Öl', 'q',"
      "  'x', 'y', x'01', 'raw', 'ef'),"
      " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
      "  NULL, NULL, NULL, NULL),"
      " (4, 42, 1, 2, 1, 1e20, 0, 99999999.99, 1.5, '1899-12-30 00:00:00', '2000-01-01', '00:00:01', '', 'z',"
      "  '', '', '', '', x'', '', '')");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  const QString mode = args.size() > 1 ? args[1] : QStringLiteral("kinds");
  const qsizetype quit = args.indexOf(QStringLiteral("--quit-after"));

  ResultData data;
  QMainWindow frame;  // a frame for assistive technology, like the main window
  auto* central = new QWidget(&frame);
  frame.setCentralWidget(central);
  QWidget& window = *central;
  const bool wide = mode == u"kinds";
  frame.setWindowTitle(QStringLiteral("Quorvel: ") + mode);
  frame.setGeometry(10, 10, wide ? 1260 : 663, 513);
  window.resize(frame.size());
  auto* grid = new TDBGrid(&window);
  grid->setGeometry(16, 208, window.width() - 28, 272);
  auto* navigator = new TDBNavigator(&window);
  navigator->setGeometry(153, 160, 223, 37);
  auto* status = new TStatusBar(&window);
  status->setGeometry(0, 490, window.width(), 23);
  // Named as the main window names them, for assistive technology.
  grid->setAccessibleName(QStringLiteral("Ergebnis"));
  navigator->setAccessibleName(QStringLiteral("Datensatznavigator"));
  grid->SetDataSource(&data.Datasource1);
  navigator->SetDataSource(&data.Datasource1);
  frame.show();

  try {
    int count = 0;
    if (args.contains(QStringLiteral("--after-large"))) {
      data.Run(
          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<100000) "
          "SELECT x, 'Zeile ' || x AS text, x * 0.5 AS half FROM c");
      data.SQLQuery1.Last();
    }
    if (mode == u"kinds") {
      FillKinds(data);
      count = data.Run("SELECT * FROM k ORDER BY i");
    } else if (mode == u"million") {
      count = data.Run(
          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<1000000) "
          "SELECT x, 'Zeile ' || x AS text, x * 0.5 AS half FROM c");
      // As a user dragging the thumb far down and letting go.
      QScrollBar* bar = grid->RowScrollBar();
      bar->setSliderDown(true);
      bar->setSliderPosition(987'654);
      bar->setSliderDown(false);
    } else if (mode == u"hundred") {
      count = data.Run(
          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<100) "
          "SELECT x, 'Zeile ' || x AS text, x * 0.5 AS half FROM c");
      navigator->Button(nbLast)->click();
    }
    if (mode != u"closed") status->SetSimpleText(QString::number(count) + QStringLiteral(" Datensätze gefunden"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  grid->setFocus();
  if (args.contains(QStringLiteral("--scroll-right")))
    QTimer::singleShot(200, [grid] { grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum()); });
  if (qEnvironmentVariableIsSet("SHOWCASE_DEBUG"))
    QTimer::singleShot(1000, [grid] {
      QScrollBar* b = grid->RowScrollBar();
      std::fprintf(stderr, "bar %d..%d page %d value %d pos %d visible %d geom %d,%d %dx%d\n", b->minimum(), b->maximum(),
                   b->pageStep(), b->value(), b->sliderPosition(), b->isVisible(), b->x(), b->y(), b->width(), b->height());
    });
  if (quit >= 0 && quit + 1 < args.size()) QTimer::singleShot(args[quit + 1].toInt(), &app, &QApplication::quit);
  const int rc = QApplication::exec();
  grid->SetDataSource(nullptr);
  navigator->SetDataSource(nullptr);
  return rc;
}
