#include "ResultsTestSupport.h"

#include <QApplication>
#include <QtTest>

// One process for all result-view tests; each class runs with its own results.
int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  int failures = 0;
  for (QObject* test : ResultsTestRegistry()) {
    failures += QTest::qExec(test, argc, argv);
    delete test;
  }
  return failures == 0 ? 0 : 1;
}
