#pragma once

#include "Dialogs.h"
#include "QtTestClasses.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class TForm1;

// Every test class of app_tests registers itself with this.
template <typename T>
using RegisterAppTest = RegisterQtTest<T>;

// Records every dialog instead of showing it; answers with `answer`.
class DialogRecorder {
public:
  explicit DialogRecorder(bool answer = true);
  ~DialogRecorder();
  std::vector<DialogRequest> dialogs;
};

// A working folder made current for the test's lifetime (the program opens
// welt.sdb relative to it), restored afterwards.
class WorkingFolder {
public:
  WorkingFolder();
  ~WorkingFolder();
  QString File(const QString& name) const { return FDir.filePath(name); }
  // Runs SQL on welt.sdb in this folder through the engine library, committed.
  void Prepare(const std::string& sql) const;

private:
  QTemporaryDir FDir;
  QString FPrevious;
};

// The main window as the program builds it, in the current folder.
std::unique_ptr<TForm1> MakeForm();

// Ends the process `pid` at once, as the system's memory killer would.
void KillProcess(long pid);
