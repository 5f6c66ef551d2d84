// The query editor in the real window: TForm1 on an X display with Qt's
// accessibility bridge on, keys sent to the window as the platform sends
// them, each followed by its repaint and the events it leaves (among them
// what the bridge tells assistive technology). Prints the median time of a
// key in the middle of one long line (50,000 and 265,000 characters of
// code, of one comment, of INSERT values) and of a caret move beside an
// unmatched bracket on the first of 10,000 and 100,000 lines, each beside
// the time it may take. The processor time of the window's thread is
// printed beside the time on the clock: on a busy machine the clock also
// counts the time the thread waited for a processor.
//
//   bench/editor-window     starts Xvfb, a session bus and the accessibility
//                           bus, runs editor_bench offscreen and then this
//   editor_window_bench [text]   on the display and buses already in place;
//                                only the rows whose name holds `text`

#include "Dialogs.h"
#include "EditorText.h"
#include "TSynEdit.h"
#include "fMain.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using S = QsciScintillaBase;
using bench::LongLine;
using bench::LongLineContent;
using bench::QueryLines;

struct Times {
  double wallMs, cpuMs;
};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// One key through the window, its repaint and what it posted.
Times TimedKey(QWidget& window, TSynEdit& editor, Qt::Key key, char text) {
  QElapsedTimer t;
  const double cpu = ThreadCpuMs();
  t.start();
  if (text != 0) QTest::keyClick(window.windowHandle(), text);
  else QTest::keyClick(window.windowHandle(), key);
  editor.repaint();
  QApplication::processEvents();
  return {static_cast<double>(t.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu};
}

Times Medians(const std::vector<Times>& times) {
  std::vector<double> wall, cpu;
  for (const Times& t : times) {
    wall.push_back(t.wallMs);
    cpu.push_back(t.cpuMs);
  }
  return {Median(wall), Median(cpu)};
}

void LoadLines(TSynEdit& editor, const std::vector<std::string>& lines) {
  editor.Lines().Clear();
  for (const std::string& l : lines) editor.Lines().Add(QString::fromStdString(l));
  Settle();
}

Times LongLineKey(QWidget& window, TSynEdit& editor, const std::string& line, int keys) {
  LoadLines(editor, {line});
  editor.SendScintilla(S::SCI_GOTOPOS, static_cast<unsigned long>(line.size() / 2));
  editor.SendScintilla(S::SCI_SCROLLCARET);
  editor.repaint();
  Settle();
  const std::string typed = "SELECT name FROM land WHERE x = 1 ";
  std::vector<Times> times;
  for (int i = 0; i < keys; ++i) times.push_back(TimedKey(window, editor, Qt::Key_unknown, typed[i % typed.size()]));
  return Medians(times);
}

Times BracketMove(QWidget& window, TSynEdit& editor, int lineCount, int moves) {
  std::vector<std::string> lines = QueryLines(lineCount);
  lines[0] = "(" + lines[0];
  LoadLines(editor, lines);
  editor.SendScintilla(S::SCI_GOTOPOS, 0UL);
  editor.repaint();
  Settle();
  std::vector<Times> times;
  for (int i = 0; i < moves; ++i)
    times.push_back(TimedKey(window, editor, i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left, 0));
  return Medians(times);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SetDialogPresenter([](const DialogRequest&) { return true; });
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  std::unique_ptr<TForm1> form(CreateForm1());
  form->show();
  form->activateWindow();
  if (!QTest::qWaitForWindowExposed(form.get())) {
    std::fprintf(stderr, "the window was not shown\n");
    return 1;
  }
  form->edSQL->setFocus();
  Settle();
  std::printf("platform %s, accessibility %s\n", qPrintable(QGuiApplication::platformName()),
              QAccessible::isActive() ? "on" : "OFF (figures without the bridge)");

  const int keys = 15;
  std::printf("the real window: one key, its repaint and its events; the median of %d\n", keys);
  std::printf("%-50s %12s %12s %8s %12s\n", "", "window", "target", "ratio", "processor");
  const std::string only = argc > 1 ? argv[1] : "";
  auto wanted = [&only](const std::string& what) { return what.find(only) != std::string::npos; };
  auto row = [](const std::string& what, Times t, double targetMs) {
    std::printf("%-50s %9.2f ms %9.0f ms %8.2f %9.2f ms\n", what.c_str(), t.wallMs, targetMs, t.wallMs / targetMs,
                t.cpuMs);
    std::fflush(stdout);
  };
  const struct {
    std::size_t length;
    LongLineContent content;
    const char* what;
    double targetMs;
  } longLines[] = {
      {50000, LongLineContent::Code, "key on 50,000 characters of code", 8},
      {50000, LongLineContent::Comment, "key on 50,000 characters, a comment", 8},
      {50000, LongLineContent::Values, "key on 50,000 characters of INSERT values", 8},
      {265000, LongLineContent::Code, "key on 265,000 characters of code", 33},
      {265000, LongLineContent::Comment, "key on 265,000 characters, a comment", 33},
      {265000, LongLineContent::Values, "key on 265,000 characters of INSERT values", 33},
  };
  for (const auto& l : longLines)
    if (wanted(l.what))
      row(l.what, LongLineKey(*form, *form->edSQL, LongLine(l.length, l.content), keys), l.targetMs);
  for (const int lines : {10000, 100000}) {
    const std::string what = "caret beside an unmatched bracket, " + std::to_string(lines) + " lines";
    if (wanted(what)) row(what, BracketMove(*form, *form->edSQL, lines, 2 * keys), 4);
  }
  form.reset();
  return 0;
}
