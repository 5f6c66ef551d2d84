#include "ResultsTestSupport.h"

#include <QApplication>

// One process for the result-view tests; see RunQtTests for the arguments.
int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  return RunQtTests(argc, argv);
}
