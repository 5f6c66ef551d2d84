#include "AppTestSupport.h"
#include "TApplication.h"

#include <QtTest>

// One process for all window tests; each class runs with its own results.
int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  TApplication app(argc, argv);
  RequireDerivedFormResource = true;
  int failures = 0;
  for (QObject* test : AppTestRegistry()) {
    failures += QTest::qExec(test, argc, argv);
    delete test;
  }
  return failures == 0 ? 0 : 1;
}
