// The real program entry on a screen the environment describes: once the
// window is shown and exposed, its client rect must be the one given on the
// command line (x y width height, in device-independent pixels).
//   quorvel_placement_probe X Y W H
// Prints the rect it found and exits 0 when it matches, 1 when not.
#include "TApplication.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const QRect expected(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  static int result = 1;
  const int code = RunProgram(1, argv, [expected] {
    auto* poll = new QTimer(Application);
    QObject::connect(poll, &QTimer::timeout, [poll, expected] {
      QWidget* form = Application->MainForm();
      if (form->windowHandle() == nullptr || !form->windowHandle()->isExposed()) return;
      poll->stop();
      // One more round, for the placement that follows the first expose.
      QTimer::singleShot(50, [form, expected] {
        const QRect got = form->geometry();
        std::printf("PLACED %d,%d %dx%d\n", got.x(), got.y(), got.width(), got.height());
        std::fflush(stdout);
        result = got == expected ? 0 : 1;
        form->close();
      });
    });
    poll->start(10);
  });
  return code != 0 ? code : result;
}
