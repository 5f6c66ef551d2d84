#include "TApplication.h"

#include "Dialogs.h"
#include "MainFormEnd.h"
#include "OrderlyEnd.h"
#include "QtTranslation.h"

#include "BackgroundRelease.h"
#include "EngineLink.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

TApplication* Application = nullptr;

namespace {

// The engine's program: beside this one (the build tree, Windows), else
// where an installed tree keeps it.
QString EngineProgram() {
  const QDir here(QCoreApplication::applicationDirPath());
  for (const QString& at : {here.filePath(QStringLiteral("quorvel-engine")),
                            here.filePath(QStringLiteral(QUORVEL_ENGINE_DIR "/quorvel-engine"))})
    for (const QString& suffix : {QString(), QStringLiteral(".exe")})
      if (QFileInfo(at + suffix).isFile()) return QDir::cleanPath(at + suffix);
  return here.filePath(QStringLiteral("quorvel-engine"));
}

}  // namespace
bool RequireDerivedFormResource = false;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Application = this;
  // The releasing thread's state is made before the orderly end registers
  // its exit handler, so that it is destroyed after that handler has used
  // it (a lost display ends the program through exit()).
  AwaitBackgroundRelease();
  setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
  // The desktop entry's name, so that docks and Wayland match the window to
  // the entry (its app id, and on X11 the window's class).
  setDesktopFileName(QStringLiteral("de.quorvel.quorvel"));
  QIcon icon;
  for (int size : {16, 32, 48, 128}) icon.addFile(QStringLiteral(":/icons/quorvel-%1.png").arg(size));
  setWindowIcon(icon);
  if (!EngineLink::ProgramSet()) EngineLink::SetProgram(QDir::toNativeSeparators(EngineProgram()).toStdString());
  InstallQtTranslation(QLocale::system());
  // The window is the only one: closing it ends the program.
  setQuitOnLastWindowClosed(true);
  // The data end before anything of the window is taken down, so that no
  // failure there can keep the transaction from rolling back.
  connect(this, &QCoreApplication::aboutToQuit, this, [this] {
    if (FMainFormEnd != nullptr) FMainFormEnd->EndData();
  });
}

TApplication::~TApplication() {
  OrderlyEnd::Uninstall();
  FMainFormEnd = nullptr;
  delete FMainForm;
  FMainForm = nullptr;
  Application = nullptr;
}

QString TApplication::Title() const {
  return QFileInfo(applicationFilePath()).completeBaseName();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleCurrentException();
    return false;
  }
}

void TApplication::HandleCurrentException() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowException(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowException(QStringLiteral("Unknown failure"));
  }
}

void TApplication::ShowException(const QString& message) noexcept {
  if (FReporting) Halt(0);  // a failure while reporting one
  FReporting = true;
  bool ok = false;
  try {
    ok = ShowUnhandledErrorDialog(Title(), message);
  } catch (...) {
    Halt(0);
  }
  FReporting = false;
  if (!ok) Halt(0);
}

void TApplication::EndRequested() noexcept {
  if (FMainFormEnd != nullptr) FMainFormEnd->RequestEnd();
  QCoreApplication::exit(0);
}

void TApplication::DisplayLost() noexcept {
  if (FMainFormEnd != nullptr) FMainFormEnd->EndNow();
}

void TApplication::Halt(int code) noexcept {
  // The data objects roll back in their destructors; nothing may be reported now.
  FReporting = true;
  FMainFormEnd = nullptr;
  try {
    delete FMainForm;
  } catch (...) {
  }
  FMainForm = nullptr;
  std::fflush(nullptr);
  std::_Exit(code);
}
