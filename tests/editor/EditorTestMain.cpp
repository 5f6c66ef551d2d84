#include "EditorTestSupport.h"

#include <QApplication>
#include <QtTest>

// One process for all editor tests; each class runs on its own.
int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  int failures = 0;
  for (const auto& make : EditorTestRegistry()) {
    QObject* test = make();
    failures += QTest::qExec(test, argc, argv);
    delete test;
  }
  return failures == 0 ? 0 : 1;
}
