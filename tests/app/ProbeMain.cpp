// The program entry under remote control, for exit-code tests:
//   quorvel_probe ok|cancel [throw|nested]
// Every dialog is printed as "DIALOG <title>|<text>" (line breaks as \n) and
// answered with OK or Cancel. Once the window is up, "SHOWN" is printed and
// the window is closed, or with "throw" a handler fails first, and with
// "nested" the failure report itself fails.
#include "Dialogs.h"
#include "Exception.h"
#include "TApplication.h"

#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool ok = argc > 1 && std::strcmp(argv[1], "ok") == 0;
  const char* mode = argc > 2 ? argv[2] : "";
  static bool nested = std::strcmp(mode, "nested") == 0;
  SetDialogPresenter([ok](const DialogRequest& r) {
    QString text = r.text;
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("DIALOG %s|%s\n", r.title.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stdout);
    if (nested) throw Exception("second failure");
    return ok;
  });
  const bool fail = std::strcmp(mode, "throw") == 0 || nested;
  return RunProgram(1, argv, [fail] {
    std::printf("SHOWN\n");
    std::fflush(stdout);
    if (fail) throw Exception("handler failed");
    Application->MainForm()->close();
  });
}
