// quorvel-start: starts Quorvel in the user's own folder on the user's own
// copy of the class database (pupils sharing one file lock each other out
// of writing), one program per copy. Every failure is said in a dialog and
// on stderr; a pupil is never left without a working copy.
#include "CopyLock.h"
#include "DatabaseCopy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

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

const QString kTitle = QStringLiteral("Quorvel");

void PrintLine(const QString& text) {
  QString line = text;
  line.replace(u'\n', u' ');
  std::fputs(("quorvel-start: " + line + u'\n').toLocal8Bit().constData(), stderr);
}

// Said on stderr and, where there is a screen, in a dialog. A test names a
// file in QUORVEL_DIALOG_LOG: the dialog is built as always and what it
// shows (title, icon, text, buttons) is written there instead of waiting
// for a click.
void Say(QMessageBox::Icon icon, const QString& text) {
  PrintLine(text);
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QMessageBox box(icon, kTitle, text, QMessageBox::Ok);
  const QString log = qEnvironmentVariable("QUORVEL_DIALOG_LOG");
  if (log.isEmpty()) {
    box.exec();
    return;
  }
  QFile file(log);
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  QTextStream out(&file);
  const char* iconName = icon == QMessageBox::Critical ? "critical" : icon == QMessageBox::Warning ? "warning" : "information";
  QStringList buttons;
  for (QAbstractButton* b : box.buttons()) buttons << b->text();
  out << box.windowTitle() << u'\t' << iconName << u'\t' << box.text() << u'\t' << buttons.join(u',') << u'\n';
}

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
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
  if (!QFileInfo(program).isExecutable())
    throw LaunchFailure(QStringLiteral("Das Programm %1 wurde nicht gefunden.").arg(QDir::toNativeSeparators(program)));

  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
  if (error || !QFileInfo(folder).isDir())
    throw LaunchFailure(QStringLiteral("Der Arbeitsordner %1 kann nicht angelegt werden (%2).")
                            .arg(shownFolder, QString::fromLocal8Bit(error ? error.message() : std::string("not a folder"))));

  CopyLock lock(folder);
  if (lock.Status() == CopyLock::State::InUse) {
    if (options.fresh)
      throw LaunchFailure(QStringLiteral("Quorvel läuft noch mit dieser Datenbank. Eine frische Kopie gibt es erst, "
                                         "wenn Quorvel beendet ist; die bisherige bleibt, wie sie ist."));
    Say(QMessageBox::Information, QStringLiteral("Quorvel läuft bereits mit dieser Datenbank."));
    return 1;
  }
  if (lock.Status() == CopyLock::State::Failed)
    PrintLine(QStringLiteral("%1 lässt sich nicht sperren (%2); ein zweites Quorvel mit dieser Kopie wird nicht erkannt.")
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
    PrintLine(QStringLiteral("%1 fehlt; es bleibt bei %2").arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(database)));
  } else if (QFileInfo(source).lastModified() > QFileInfo(database).lastModified()) {
    PrintLine(QStringLiteral("%1 ist neuer als %2; quorvel-start --neu nimmt eine frische Kopie")
                  .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(database)));
  }

  // Nothing of the launcher's own stays open in the program but the lock.
  delete QCoreApplication::instance();
  QString reason;
  const int code = lock.Run(program, options.passOn, folder, reason);
  if (code >= 0) return code;
  PrintLine(QStringLiteral("Quorvel kann nicht gestartet werden: %1 (%2).").arg(QDir::toNativeSeparators(program), reason));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt takes its own options out of argv: they go on to the program.
  const Options options = ReadOptions(argc, argv);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
  QCoreApplication::setOrganizationName(QString());
  // Ended by Launch just before the program starts, otherwise below.
  if (CanShowWindows()) new QApplication(argc, argv);
  else new QCoreApplication(argc, argv);
  int code = 1;
  try {
    code = Launch(options);
  } catch (const LaunchFailure& f) {
    Say(QMessageBox::Critical, f.Text());
  } catch (const std::exception& e) {
    Say(QMessageBox::Critical, QStringLiteral("Quorvel kann nicht gestartet werden (%1).").arg(QString::fromLocal8Bit(e.what())));
  }
  delete QCoreApplication::instance();
  return code;
}
