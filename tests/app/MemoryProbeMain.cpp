// The program entry under a memory limit, for the memory-bound tests:
//   quorvel_memory_probe <limit in MiB, 0 for none> <statement> [<bound in bytes>]
// Sets the limit on itself (LimitOwnMemory), starts the program, runs the
// statement through the run command, then "SELECT 1" to show the program
// still works. Prints every dialog as "DIALOG <title>|<text>" (line
// breaks as \n), the status line after each run as "STATUS <text>", and
// "END" before it closes the window.
#include "Dialogs.h"
#include "MemoryBudget.h"
#include "OwnMemoryLimit.h"
#include "TApplication.h"
#include "fMain.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Run(TForm1& form, const QString& sql) {
  form.edSQL->Lines().Clear();
  form.edSQL->Lines().Add(sql);
  form.btnSQLQueryClick(nullptr);
  std::printf("STATUS %s\n", form.StatusBar1->SimpleText().toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const unsigned long long mib = std::strtoull(argv[1], nullptr, 10);
  if (mib > 0) {
    if (!LimitOwnMemory(static_cast<std::size_t>(mib << 20))) return 3;
  }
  if (argc > 3) SetMemoryBudgetOverride(std::strtoull(argv[3], nullptr, 10));
  const QString sql = QString::fromUtf8(argv[2]);
  SetDialogPresenter([](const DialogRequest& r) {
    QString text = r.text;
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("DIALOG %s|%s\n", r.title.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stdout);
    return true;
  });
  return RunProgram(1, argv, [sql] {
    auto& form = *static_cast<TForm1*>(Application->MainForm());
    Run(form, sql);
    Run(form, QStringLiteral("SELECT 1"));
    std::printf("END\n");
    std::fflush(stdout);
    form.close();
  });
}
