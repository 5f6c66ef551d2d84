#include "AppTestSupport.h"
#include "TApplication.h"

// One process for the window tests; see RunQtTests for the arguments.
int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  TApplication app(argc, argv);
  RequireDerivedFormResource = true;
  return RunQtTests(argc, argv);
}
