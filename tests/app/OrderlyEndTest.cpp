#include "DatabaseFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QByteArray Digest(const QString& path) { return FileDigest(path); }

// Opens the file and reads it as the program's next start would, playing
// back a journal left behind.
bool OpenAndRead(const QString& path) { return ReadDatabaseContent(path).integrity == u"ok"; }

const QString kEndless = QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT * FROM r");
// One call of minutes in which the engine never looks whether it is to
// stop, merging a JSON object of 400,000 keys with itself (the object made
// by the statement before): only ending its process ends it.
const QString kManyKeys = QStringLiteral(
    "CREATE TEMP TABLE j AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<400000) "
    "SELECT json_group_object('k'||i, i) AS v FROM c");
const QString kStuck = QStringLiteral("SELECT length(json_patch(v, v)) AS n FROM j");
// Changes that reach the file itself while the program runs (the tiny cache
// spills), so that only a rollback gives the file its bytes back.
const QStringList kChanges{QStringLiteral("PRAGMA cache_size=1"), QStringLiteral("DELETE FROM stadt"),
                           QStringLiteral("DELETE FROM grenze")};

// An X server of the test's own, on a display number it picks itself.
class XServer {
public:
  bool Start() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    FProcess.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    if (!FProcess.waitForStarted(10000)) return false;
    while (!FDisplay.contains(QLatin1Char('\n')) && FProcess.waitForReadyRead(10000))
      FDisplay += QString::fromLatin1(FProcess.readAllStandardOutput());
    FDisplay = FDisplay.trimmed();
    return !FDisplay.isEmpty();
  }
  QString Display() const { return QStringLiteral(":") + FDisplay; }
  void Kill() {
    FProcess.kill();
    FProcess.waitForFinished(10000);
  }
  ~XServer() {
    if (FProcess.state() != QProcess::NotRunning) Kill();
  }

private:
  QProcess FProcess;
  QString FDisplay;
};

}  // namespace

// The program ended from outside, in a real process: by the system's signals,
// by the loss of its display, by a close during a run. Each time the
// transaction is rolled back before the process is gone: the file has its
// bytes right after the end, before anything else opens it, and no journal
// is left for a next start to replay.
class OrderlyEndTest : public QObject {
  Q_OBJECT
private slots:
  void endsInOrder_data();
  void endsInOrder();
};

void OrderlyEndTest::endsInOrder_data() {
  // A signal's name, "display", "close", "close box" or "halt" (Cancel in
  // the Unhandled-error dialog).
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("run");  // the statement running at the end, or empty
  QTest::addColumn<int>("exitCode");

  for (const char* signal : {"SIGTERM", "SIGHUP", "SIGINT"}) {
    QTest::addRow("%s while idle", signal) << signal << QString() << 0;
    QTest::addRow("%s during a run", signal) << signal << kEndless << 0;
  }
  QTest::newRow("SIGTERM during a stuck call") << "SIGTERM" << kStuck << 0;
  // The X11 platform itself ends the process, with its own exit code.
  QTest::newRow("display lost while idle") << "display" << QString() << 1;
  QTest::newRow("display lost during a run") << "display" << kEndless << 1;
  QTest::newRow("display lost during a stuck call") << "display" << kStuck << 1;
  QTest::newRow("window closed during a run") << "close" << kEndless << 0;
  // The window manager's close request while the run's dialog blocks the
  // window, which Qt itself would drop: the only way this process ends.
  QTest::newRow("close box during a run (X11)") << "close box" << kEndless << 0;
  QTest::newRow("close box during a stuck call (X11)") << "close box" << kStuck << 0;
  QTest::newRow("Cancel in the Unhandled-error dialog during a run") << "halt" << kEndless << 0;
  QTest::newRow("Cancel in the Unhandled-error dialog during a stuck call") << "halt" << kStuck << 0;
}

void OrderlyEndTest::endsInOrder() {
  QFETCH(QString, how);
  QFETCH(QString, run);
  QFETCH(int, exitCode);
  const bool duringRun = !run.isEmpty();

  QTemporaryDir cwd;
  QVERIFY(cwd.isValid());
  const QString file = cwd.filePath(QStringLiteral("welt.sdb"));
  QVERIFY(QFile::copy(QStringLiteral(QUORVEL_WELT_SDB), file));
  const QByteArray before = Digest(file);

  XServer x;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (how == u"display" || how == u"close box") {
    QVERIFY2(x.Start(), "Xvfb did not start");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Under AddressSanitizer, two findings in the X11 platform's libraries,
    // not ours: the keyboard library hands strndup a buffer without a NUL
    // within its length (strndup reads no further, the strict string checks
    // object anyway), and the session bus library keeps one buffer to the end.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
      env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                     QStringLiteral(":strict_string_checks=0:detect_leaks=0"));
    env.insert(QStringLiteral("DISPLAY"), x.Display());
  }
  QStringList args{how == u"close" ? QStringLiteral("close") : QStringLiteral("wait")};
  args << kChanges;
  const QString prefix = how == u"close"       ? QStringLiteral("CLOSE:")
                         : how == u"close box" ? QStringLiteral("CLOSEBOX:")
                         : how == u"halt"      ? QStringLiteral("HALT:")
                                               : QStringLiteral("HOLD:");
  if (run == kStuck) args << kManyKeys;
  if (duringRun) args << prefix + run;

  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(cwd.path());
  p.start(QStringLiteral(QUORVEL_RUN_DRIVER), args);
  QVERIFY(p.waitForStarted());
  const QString mark = duringRun ? QStringLiteral("BUSY\n") : QStringLiteral("WAITING\n");
  QString out;
  QElapsedTimer waited;
  waited.start();
  while (!out.contains(mark) && p.state() == QProcess::Running && waited.elapsed() < 60000) {
    p.waitForReadyRead(30000);
    out += QString::fromUtf8(p.readAllStandardOutput());
  }
  QVERIFY2(out.contains(mark), qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
  // The changes are in the file (or its journal) now: it must differ or be
  // accompanied, or the test would prove nothing. A close comes from the
  // program itself right after "BUSY" and may be over already; the same
  // changes are seen here in the other rows.
  if (!how.startsWith(u"close") && how != u"halt")
    QVERIFY(Digest(file) != before || QFile::exists(file + QStringLiteral("-journal")));

  if (how == u"display")
    x.Kill();
  else if (!how.startsWith(u"close") && how != u"halt")
    ::kill(static_cast<pid_t>(p.processId()), how == u"SIGTERM" ? SIGTERM : how == u"SIGHUP" ? SIGHUP : SIGINT);
  QVERIFY(p.waitForFinished(30000));
  out += QString::fromUtf8(p.readAllStandardOutput());

  QCOMPARE(Digest(file), before);
  QStringList left{QStringLiteral("welt.sdb")};
  if (run == kStuck) {
    // A stuck engine is ended, not waited for: its journal is left, never
    // synced and so not hot; the next start reads the file as it was.
    QVERIFY(OpenAndRead(file));
    QCOMPARE(Digest(file), before);
    if (QFile::exists(file + QStringLiteral("-journal"))) left << QStringLiteral("welt.sdb-journal");
  }
  QCOMPARE(QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden), left);
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), exitCode);
  // A run stopped by the end reports nothing: no one is there to read it.
  if (duringRun) QVERIFY2(!out.contains(QStringLiteral("interrupted")), qPrintable(out));
}

QTEST_GUILESS_MAIN(OrderlyEndTest)
#include "OrderlyEndTest.moc"
