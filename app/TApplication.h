#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <utility>

class MainFormEnd;

// The Application object: owns the main window, reports every failure that no
// handler catches in the Unhandled-error dialog, and ends the program.
class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The executable's file name without folder and extension.
  QString Title() const;

  // The event loop's catch-all. A failure thrown by a widget's own event
  // handler (keyPressEvent, paintEvent, ...) unwinds through Qt's event
  // delivery up to here, the one place Qt supports catching it: it is
  // reported, the event counts as not handled, and nothing goes further into
  // the event loop. Signal handlers are wrapped in Guard instead.
  bool notify(QObject* receiver, QEvent* event) override;

  // The Unhandled-error dialog for the exception being handled (call inside a
  // catch block). OK returns; Cancel ends the program with exit code 0. A
  // second failure while the dialog shows ends the program the same way.
  void HandleCurrentException() noexcept;
  void ShowException(const QString& message) noexcept;

  // Wraps a signal handler so that a failure is reported inside the slot:
  // Qt's signal dispatch must not be unwound at all.
  template <typename F>
  auto Guard(F handler) {
    return [this, handler = std::move(handler)](auto&&... args) {
      try {
        handler(std::forward<decltype(args)>(args)...);
      } catch (...) {
        HandleCurrentException();
      }
    };
  }

  // The main window, once constructed; the Application object deletes it at
  // the end. `end` is the window's part in the program's end, the one way
  // the Application object reaches into it.
  QWidget* MainForm() const { return FMainForm; }
  void SetMainForm(QWidget* form, MainFormEnd* end) {
    FMainForm = form;
    FMainFormEnd = end;
  }

  // The system asks the program to end: a busy run is cancelled, every event
  // loop is left, and the program ends as after a close (rollback, exit code 0).
  void EndRequested() noexcept;
  // The program is ending because its display is gone, and the toolkit
  // leaves without returning through the event loop: the window's data end
  // here and now.
  void DisplayLost() noexcept;

  // Ends the program at once with `code`. The main window and what it owns
  // are still freed, so the open transaction is rolled back.
  [[noreturn]] void Halt(int code) noexcept;

private:
  QWidget* FMainForm = nullptr;
  MainFormEnd* FMainFormEnd = nullptr;
  bool FReporting = false;
};

extern TApplication* Application;

// When true, a window class whose window description is missing fails to construct.
extern bool RequireDerivedFormResource;

// The program entry: steps 1 to 6, returning the exit code. `running`, when
// given, is called once the window is shown and the event loop runs; tests
// drive a real process through it. In RunProgram.cpp, the one place beside
// the window's own that knows its class.
int RunProgram(int argc, char** argv, const std::function<void()>& running = {});
