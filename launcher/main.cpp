// quorvel-start: starts Quorvel in the user's own folder on the user's own
// copy of the class database (pupils sharing one file lock each other out
// of writing), one program per copy. Every failure is said in a dialog and
// on stderr; a pupil is never left without a working copy.
#include "Console.h"
#include "CopyLock.h"
#include "DatabaseCopy.h"
#include "Reason.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

#ifdef Q_OS_WIN
const char kUsage[] =
    "Aufruf: quorvel-start [--neu] [Qt-Optionen …]\n"
    "\n"
    "Startet Quorvel im eigenen Arbeitsordner (%LOCALAPPDATA%\\quorvel). Fehlt\n"
    "dort welt.sdb, wird die Beispieldatenbank aus dem Programmordner\n"
    "hineinkopiert. Mit einer Kopie läuft immer nur ein Quorvel.\n"
    "\n"
    "  --neu    die bisherige welt.sdb mit dem Datum im Namen aufheben und\n"
    "           eine frische Kopie nehmen\n"
    "\n"
    "QUORVEL_DB=C:\\Pfad\\datei.sdb  kopiert diese Datei statt der Beispieldatenbank.\n";
#else
const char kUsage[] =
    "Aufruf: quorvel-start [--neu] [Qt-Optionen …]\n"
    "\n"
    "Startet Quorvel im eigenen Arbeitsordner ($XDG_DATA_HOME/quorvel, sonst\n"
    "~/.local/share/quorvel). Fehlt dort welt.sdb, wird die Beispieldatenbank\n"
    "hineinkopiert. Mit einer Kopie läuft immer nur ein Quorvel.\n"
    "\n"
    "  --neu    die bisherige welt.sdb mit dem Datum im Namen aufheben und\n"
    "           eine frische Kopie nehmen\n"
    "\n"
    "QUORVEL_DB=/pfad/datei.sdb  kopiert diese Datei statt der Beispieldatenbank.\n";
#endif

const QString kTitle = QStringLiteral("Quorvel");

void PrintLine(const QString& text) {
  QString line = text;
  line.replace(u'\n', u' ');
  WriteError(QStringLiteral("quorvel-start: ") + line + u'\n');
}

// Said on stderr and, where there is a screen, in a dialog with `buttons`
// (the first the default); returns the index of the button clicked, the
// default one where no dialog can be shown. A test names a file in
// QUORVEL_DIALOG_LOG: the dialog is built as always and what it shows
// (title, icon, text, buttons) is written there instead of waiting for a
// click; QUORVEL_DIALOG_ANSWER then names the button to click.
int Ask(QMessageBox::Icon icon, const QString& text, const QStringList& buttons) {
  PrintLine(text);
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
  QMessageBox box(icon, kTitle, text, QMessageBox::NoButton);
  QList<QPushButton*> shown;
  for (const QString& b : buttons) shown << box.addButton(b, shown.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
  box.setDefaultButton(shown.front());
  box.setEscapeButton(shown.back());
  const QString log = qEnvironmentVariable("QUORVEL_DIALOG_LOG");
  if (log.isEmpty()) {
    box.exec();
    return std::max(0, static_cast<int>(shown.indexOf(qobject_cast<QPushButton*>(box.clickedButton()))));
  }
  QFile file(log);
  if (file.open(QIODevice::Append | QIODevice::Text)) {
    QTextStream out(&file);
    const char* iconName = icon == QMessageBox::Critical ? "critical" : icon == QMessageBox::Warning ? "warning" : "information";
    QStringList texts;
    for (QAbstractButton* b : box.buttons()) texts << b->text();
    out << box.windowTitle() << u'\t' << iconName << u'\t' << box.text() << u'\t' << texts.join(u',') << u'\n';
  }
  return std::max(0, static_cast<int>(buttons.indexOf(qEnvironmentVariable("QUORVEL_DIALOG_ANSWER"))));
}

void Say(QMessageBox::Icon icon, const QString& text) { Ask(icon, text, {QStringLiteral("OK")}); }

// A window can be shown where a display is named or a platform is chosen;
// without one Qt would stop the process, so only stderr speaks then.
bool CanShowWindows() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
         qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

QString ProgramBeside(const QString& folder) {
#ifdef Q_OS_WIN
  return QDir(folder).filePath(QStringLiteral("quorvel.exe"));
#else
  return QDir(folder).filePath(QStringLiteral("quorvel"));
#endif
}

// The sample lies relative to the launcher, wherever the tree was unpacked.
QString InstalledSample(const QString& launcherFolder) {
  const QString share = QStringLiteral(QUORVEL_SHARE);
  return QDir::cleanPath(QDir(launcherFolder).filePath(share + QStringLiteral("/welt.sdb")));
}

struct Options {
  bool fresh = false;
  bool help = false;
  QStringList passOn;  // every other argument goes to the program as given
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  int first = 1;
  if (argc > 1) {
    const QByteArray a = argv[1];
    if (a == "--neu") {
      o.fresh = true;
      first = 2;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    }
  }
  for (int i = first; i < argc; ++i) o.passOn << QString::fromLocal8Bit(argv[i]);
  return o;
}

int Launch(const Options& options) {
  // A relative XDG_DATA_HOME is invalid and to be ignored, which Qt's
  // lookup does not do; the default under HOME applies then.
  if (!QDir::isAbsolutePath(qEnvironmentVariable("XDG_DATA_HOME"))) qunsetenv("XDG_DATA_HOME");
  // QUORVEL_WORKDIR, QUORVEL_SAMPLE and QUORVEL_PROGRAM let ./run and the
  // tests use the same steps on the build tree.
  QString folder = qEnvironmentVariable("QUORVEL_WORKDIR");
  // The local data folder: on Windows %LOCALAPPDATA%, which roaming
  // profiles do not carry; elsewhere the same as the data folder.
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (folder.isEmpty())
    throw LaunchFailure(QStringLiteral("Es gibt keinen Ordner für die eigene Kopie der Datenbank (HOME ist nicht gesetzt)."));
  folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
  const QString shownFolder = QDir::toNativeSeparators(folder);
  QString source = qEnvironmentVariable("QUORVEL_DB");
  if (source.isEmpty()) source = qEnvironmentVariable("QUORVEL_SAMPLE");
  if (source.isEmpty()) source = InstalledSample(QCoreApplication::applicationDirPath());
  QString program = qEnvironmentVariable("QUORVEL_PROGRAM");
  if (program.isEmpty()) program = ProgramBeside(QCoreApplication::applicationDirPath());
  const QString database = QDir(folder).filePath(QStringLiteral("welt.sdb"));
  // Before anything is touched: a broken installation changes no copy.
  if (!QFileInfo(program).isFile())
    throw LaunchFailure(QStringLiteral("Das Programm %1 wurde nicht gefunden.").arg(QDir::toNativeSeparators(program)));
  if (!QFileInfo(program).isExecutable())
    throw LaunchFailure(QStringLiteral("Quorvel kann nicht gestartet werden: %1 (%2).")
                            .arg(QDir::toNativeSeparators(program), ReasonOf(std::make_error_code(std::errc::permission_denied))));

  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
  if (error || !QFileInfo(folder).isDir())
    throw LaunchFailure(QStringLiteral("Der Arbeitsordner %1 kann nicht angelegt werden (%2).")
                            .arg(shownFolder, ReasonOf(error ? error : std::make_error_code(std::errc::file_exists))));

  CopyLock lock(folder);
  if (lock.Status() == CopyLock::State::InUse) {
    if (options.fresh)
      throw LaunchFailure(QStringLiteral("Quorvel läuft noch mit dieser Datenbank. Eine frische Kopie gibt es erst, "
                                         "wenn Quorvel beendet ist; die bisherige bleibt, wie sie ist."));
    Say(QMessageBox::Information, QStringLiteral("Quorvel läuft bereits mit dieser Datenbank."));
    return 1;
  }
  if (lock.Status() == CopyLock::State::Failed)
    Say(QMessageBox::Warning, QStringLiteral("Der Arbeitsordner %1 lässt sich nicht sperren (%2). Ein zweites Quorvel-Fenster "
                                             "mit derselben Kopie wird deshalb nicht verhindert.")
                                  .arg(shownFolder, lock.Error()));

  // A journal beside a copy that stays is that copy's own: the engine plays
  // it back. Beside a fresh copy it would not belong, so it goes aside too.
  const bool exists = QFileInfo::exists(database);
  if (options.fresh || !exists) {
    QString putAside;
    try {
      TakeCopy(source, database, putAside);
    } catch (const LaunchFailure& f) {
      if (exists) throw LaunchFailure(f.Text() + QStringLiteral(" Die bisherige Kopie bleibt, wie sie ist."));
      throw;
    }
    if (!putAside.isEmpty())
      PrintLine(QStringLiteral("die bisherige Datenbank liegt jetzt in %1").arg(QDir::toNativeSeparators(putAside)));
  } else if (!QFileInfo(source).isFile()) {
    // A teacher's file that went missing: the pupil decides whether to go
    // on with what they have.
    const int answer = Ask(QMessageBox::Warning,
                           QStringLiteral("Die Datenbank %1 wurde nicht gefunden. Quorvel kann mit der bisherigen Kopie "
                                          "%2 starten.")
                               .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(database)),
                           {QStringLiteral("Mit der bisherigen Kopie starten"), QStringLiteral("Abbrechen")});
    if (answer != 0) return 1;
  } else if (QFileInfo(source).lastModified() > QFileInfo(database).lastModified()) {
    PrintLine(QStringLiteral("%1 ist neuer als %2; quorvel-start --neu nimmt eine frische Kopie")
                  .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(database)));
  }

  // Nothing of the launcher's own stays open in the program but the lock.
  delete QCoreApplication::instance();
  QString reason;
  const int code = lock.Run(program, options.passOn, folder, reason);
  if (code >= 0) return code;
  throw LaunchFailure(QStringLiteral("Quorvel kann nicht gestartet werden: %1 (%2).").arg(QDir::toNativeSeparators(program), reason));
}

// Made again for a failure after the launcher's own application has gone,
// with the arguments that are left once Qt took its options.
int* gArgc = nullptr;
char** gArgv = nullptr;

void MakeApplication() {
  if (CanShowWindows()) new QApplication(*gArgc, gArgv);
  else new QCoreApplication(*gArgc, gArgv);
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt takes its own options out of argv: they go on to the program.
  const Options options = ReadOptions(argc, argv);
  if (options.help) {
    WriteOut(QString::fromUtf8(kUsage));
    return 0;
  }
  QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
  QCoreApplication::setOrganizationName(QString());
  gArgc = &argc;
  gArgv = argv;
  // Ended by Launch just before the program starts, otherwise below.
  MakeApplication();
  int code = 1;
  QString failure;
  try {
    code = Launch(options);
  } catch (const LaunchFailure& f) {
    failure = f.Text();
  } catch (const std::exception& e) {
    failure = QStringLiteral("Quorvel kann nicht gestartet werden (%1).").arg(QString::fromLocal8Bit(e.what()));
  }
  if (!failure.isEmpty()) {
    if (QCoreApplication::instance() == nullptr) MakeApplication();
    Say(QMessageBox::Critical, failure);
    code = 1;
  }
  delete QCoreApplication::instance();
  return code;
}
