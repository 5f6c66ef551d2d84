#include "DatabaseFile.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <string>

namespace {

// One run of the sequence: the statement and what the run command reports,
// its status line or the second line of its Error dialog.
struct Step {
  QString statement;
  QString outcome;
};
using Steps = QList<Step>;

const QString kRefused = QStringLiteral("not authorized");
const QString kNonSelect = QStringLiteral("SQLQuery1 : Cannot open a non-select statement");

QByteArray Digest(const QString& path) { return FileDigest(path); }

// What the file holds, read by a connection of the test's own.
using Content = DatabaseContent;
Content Read(const QString& path) { return ReadDatabaseContent(path); }

}  // namespace

Q_DECLARE_METATYPE(Steps)

// Sequences a pupil could type, run through the real run command of the real
// program, which then ends normally or is killed: the sample database keeps
// every byte.
class HostileSequenceTest : public QObject {
  Q_OBJECT
private slots:
  void fileKeepsItsContent_data();
  void fileKeepsItsContent();
};

void HostileSequenceTest::fileKeepsItsContent_data() {
  QTest::addColumn<Steps>("steps");
  QTest::addColumn<bool>("killed");

  const QString deleted = kNonSelect;
  const std::vector<std::pair<const char*, Steps>> sequences = {
      {"journal off, tiny cache, deletes",
       {{"PRAGMA journal_mode=OFF", kRefused},
        {"PRAGMA cache_size=1", kNonSelect},
        {"DELETE FROM stadt", deleted},
        {"DELETE FROM grenze", deleted},
        {"DELETE FROM land", deleted},
        {"SELECT count(*) FROM land", "1 Datensätze gefunden"}}},
      {"journal in memory, tiny cache, delete",
       {{"PRAGMA journal_mode=MEMORY", kRefused}, {"PRAGMA cache_size=1", kNonSelect}, {"DELETE FROM stadt", deleted}}},
      {"journal mode spelled otherwise",
       {{"pragma Journal_Mode = off", kRefused},
        {"PRAGMA main.journal_mode=memory", kRefused},
        {"PRAGMA  main . JOURNAL_MODE  =  'OFF'", kRefused},
        {"PRAGMA \"journal_mode\"(wal)", kRefused},
        {"pragma temp.journal_mode=off", kRefused},
        {"PRAGMA journal_mode", "1 Datensätze gefunden"},
        {"PRAGMA cache_size = 1", kNonSelect},
        {"UPDATE stadt SET name = upper(name)", deleted}}},
      {"synchronous and locking mode",
       {{"PRAGMA synchronous=OFF", kRefused},
        {"pragma MAIN.synchronous = 0", kRefused},
        {"PRAGMA locking_mode = EXCLUSIVE", kRefused},
        {"PRAGMA main.locking_mode=exclusive", kRefused},
        {"PRAGMA temp_store_directory = '/tmp'", kRefused},
        {"PRAGMA cache_size=1", kNonSelect},
        {"DELETE FROM stadt", deleted}}},
      {"commit, then delete",
       {{"COMMIT", kRefused},
        {"DELETE FROM land WHERE code LIKE 'D%'", deleted},
        {"end", kRefused},
        {"Commit Transaction", kRefused},
        {"SELECT * FROM land WHERE code LIKE 'D%'", "0 Datensätze gefunden"}}},
      {"rollback, then more changes",
       {{"DELETE FROM stadt", deleted},
        {"ROLLBACK", kNonSelect},
        {"PRAGMA cache_size=1", kNonSelect},
        {"DELETE FROM land", deleted},
        {"rollback", kNonSelect},
        {"DROP TABLE stadt", deleted},
        {"CREATE TABLE neu (x)", deleted},
        {"INSERT INTO neu SELECT code FROM land", deleted},
        {"SELECT * FROM neu", "195 Datensätze gefunden"}}},
      {"attach and detach",
       {{"ATTACH DATABASE 'o.db' AS o", kRefused},
        {"attach 'o.db' as o", kRefused},
        {"CREATE TABLE o.t (x)", "unknown database o"},
        {"DETACH DATABASE main", kRefused},
        {"VACUUM INTO 'kopie.db'", "cannot VACUUM from within a transaction"}}},
      {"schema writes",
       {{"PRAGMA writable_schema = ON", kNonSelect},
        {"DELETE FROM sqlite_master", "table sqlite_master may not be modified"},
        {"PRAGMA schema_version = 1", kNonSelect},
        {"DROP TABLE grenze", deleted}}},
      {"endless statement cancelled after changes",
       {{"PRAGMA cache_size=1", kNonSelect},
        {"DELETE FROM stadt", deleted},
        {"CANCEL:WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT * FROM r", "interrupted"},
        {"UPDATE land SET name = name || 'x'", deleted}}},
  };
  for (const auto& [name, steps] : sequences) {
    QTest::newRow(qPrintable(QString::fromUtf8(name) + QStringLiteral(", closed"))) << steps << false;
    QTest::newRow(qPrintable(QString::fromUtf8(name) + QStringLiteral(", killed"))) << steps << true;
  }
}

void HostileSequenceTest::fileKeepsItsContent() {
  QFETCH(Steps, steps);
  QFETCH(bool, killed);

  QTemporaryDir cwd;
  QVERIFY(cwd.isValid());
  const QString file = cwd.filePath(QStringLiteral("welt.sdb"));
  QVERIFY(QFile::copy(QStringLiteral(QUORVEL_WELT_SDB), file));
  const QByteArray before = Digest(file);
  const Content original = Read(file);
  QCOMPARE(original.integrity, QStringLiteral("ok"));
  QCOMPARE(Digest(file), before);

  QStringList args{killed ? QStringLiteral("wait") : QStringLiteral("close")};
  for (const Step& s : steps) args << s.statement;
  QProcess p;
  p.setWorkingDirectory(cwd.path());
  // Text mode: a Windows child ends its lines with CR LF.
  p.start(QStringLiteral(QUORVEL_RUN_DRIVER), args, QIODevice::ReadWrite | QIODevice::Text);
  QVERIFY(p.waitForStarted());
  QString out;
  if (killed) {
    while (!out.contains(QStringLiteral("WAITING\n")) && p.state() == QProcess::Running) {
      p.waitForReadyRead(60000);
      out += QString::fromUtf8(p.readAllStandardOutput());
    }
    QVERIFY2(out.contains(QStringLiteral("WAITING\n")), qPrintable(out));
    p.kill();  // SIGKILL: no rollback, no close
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
  } else {
    QVERIFY(p.waitForFinished(120000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
  }

  // Each run reports what it did: a status line, or an Error dialog and an empty one.
  QStringList outcomes;
  QString dialog;
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1String("DIALOG Fehler|SQL-Abfrage ist fehlerhaft:\\n"))) {
      dialog = line.mid(QStringLiteral("DIALOG Fehler|SQL-Abfrage ist fehlerhaft:\\n").size());
    } else if (line.startsWith(QLatin1String("RAN "))) {
      outcomes << (dialog.isEmpty() ? line.mid(4) : dialog);
      if (!dialog.isEmpty()) QCOMPARE(line, QStringLiteral("RAN "));
      dialog.clear();
    } else if (line != u"WAITING") {
      QFAIL(qPrintable(QStringLiteral("unexpected: ") + line));
    }
  }
  const Content after = Read(file);
  QCOMPARE(after.integrity, QStringLiteral("ok"));
  QVERIFY(after.rows == original.rows);
  QCOMPARE(Digest(file), before);
  // No other file written. A kill before the journal was first synced leaves
  // it behind without its header: not hot, ignored and reused by the engine.
  QStringList files = QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden);
  if (killed) files.removeOne(QStringLiteral("welt.sdb-journal"));
  QCOMPARE(files, QStringList{QStringLiteral("welt.sdb")});

  // What the runs said, after what the file says: the file is the promise.
  QCOMPARE(outcomes.size(), steps.size());
  for (int i = 0; i < steps.size(); ++i)
    QCOMPARE(outcomes[i] + QStringLiteral(" <- ") + steps[i].statement,
             steps[i].outcome + QStringLiteral(" <- ") + steps[i].statement);
}

QTEST_GUILESS_MAIN(HostileSequenceTest)
#include "HostileSequenceTest.moc"
