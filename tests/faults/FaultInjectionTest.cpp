#include "DatabaseFile.h"
#include "FaultPlan.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A pupil's session: reads, changes that a one-page cache pushes towards
// the file (one that grows it), a TEMP table, a computed result, a result large enough for
// mapped memory, the pupil's own ROLLBACK, more changes and reads after it.
// No read's row count depends on whether an earlier change survived a
// fault, so each run must give the fault-free outcome or an Error dialog.
const QStringList kSession = {
    QStringLiteral("SELECT * FROM land WHERE kontinent = 'Europa'"),
    QStringLiteral("SELECT l.name, count(*) AS staedte FROM land l JOIN stadt s ON s.land = l.code "
                   "GROUP BY l.name ORDER BY staedte DESC"),
    QStringLiteral("PRAGMA cache_size=1"),
    QStringLiteral("INSERT INTO stadt (name, land, einwohner, breite, laenge) "
                   "SELECT name, land, einwohner, breite, laenge FROM stadt"),
    QStringLiteral("DELETE FROM grenze"),
    QStringLiteral("UPDATE stadt SET name = upper(name)"),
    QStringLiteral("DELETE FROM sprache WHERE amtlich = 0"),
    QStringLiteral("CREATE TEMP TABLE notiz AS SELECT name FROM stadt"),
    QStringLiteral("INSERT INTO notiz SELECT name FROM land"),
    QStringLiteral("SELECT * FROM notiz ORDER BY name DESC LIMIT 50"),
    QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r LIMIT 2000) SELECT x, x * x FROM r"),
    QStringLiteral("SELECT a.name, b.name FROM land a, land b"),
    QStringLiteral("SELECT k.name, sum(l.flaeche) FROM kontinent k LEFT JOIN land l ON l.kontinent = k.name "
                   "GROUP BY k.name"),
    QStringLiteral("ROLLBACK"),
    QStringLiteral("UPDATE land SET einwohner = einwohner + 1 WHERE kontinent = 'Europa'"),
    QStringLiteral("SELECT DISTINCT land FROM stadt WHERE einwohner > (SELECT avg(einwohner) FROM stadt) ORDER BY land"),
    QStringLiteral("SELECT count(*) FROM grenze"),
};

// The control's changes: enough pages that a one-page cache writes them to the file.
const QStringList kControlSession = {
    QStringLiteral("DELETE FROM grenze"),
    QStringLiteral("UPDATE stadt SET name = upper(name)"),
    QStringLiteral("DELETE FROM land"),
};

// Each kind of point: the site and how it fails. Every relevant error code
// of each file operation, once or for good; a power loss that drops or
// tears the unsynced writes; the two allocators, once or for good. A short
// read is no fault to inject: the engine takes it for the end of the file
// and the zeros for the page, by the file layer's contract, so inside the
// file it is storage handing back wrong data, which nothing can survive.
// The program never writes the file itself (no commit, and changed pages
// never spill) and deletes its journal at a rollback, so a session syncs and
// truncates nothing, except where it starts on a file that another program
// left in the middle of a transaction: the first statement plays the hot
// journal back, writing the pages, truncating the grown file and syncing it.
// Those kinds start there.
struct Kind {
  const char* site;
  const char* variant;
  bool hotJournal = false;
};
const Kind kKinds[] = {
    {"read", "IOERR_READ/once"},       {"read", "IOERR_READ/always"},
    {"write", "IOERR_WRITE/once"},     {"write", "IOERR_WRITE/always"},
    {"write", "FULL/once"},            {"write", "FULL/always"},
    {"sync", "IOERR_FSYNC/once", true},      {"sync", "IOERR_FSYNC/always", true},
    {"truncate", "IOERR_TRUNCATE/once", true}, {"truncate", "IOERR_TRUNCATE/always", true},
    {"delete", "IOERR_DELETE/once"},   {"delete", "IOERR_DELETE/always"},
    {"lock", "BUSY/once"},             {"lock", "BUSY/always"},
    {"lock", "IOERR_LOCK/once"},       {"lock", "IOERR_LOCK/always"},
    {"filesize", "IOERR_FSTAT/once"},  {"filesize", "IOERR_FSTAT/always"},
    {"power", "drop"},                 {"power", "torn"},
    {"engine_memory", "once"},         {"engine_memory", "always"},
    {"own_memory", "once"},            {"own_memory", "always"},
};

constexpr long kSubsetPoints = 2000;
constexpr long kControlSubsetPoints = 30;  // per variant

QString KindName(const Kind& k) { return QString::fromLatin1(k.site) + QLatin1Char(':') + QString::fromLatin1(k.variant); }

// The sample as another program leaves it when it ends in the middle of a
// transaction that has spilled its changes: the file grown and partly
// overwritten, beside the journal that holds its pages as they were.
struct HotStart {
  QByteArray file, journal;
};
HotStart LeftInATransaction(const QString& sample) {
  HotStart hot;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("welt.sdb"));
  if (!dir.isValid() || !QFile::copy(sample, path)) return hot;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(db,
                   "PRAGMA cache_size=1; BEGIN; INSERT INTO stadt (name, land, einwohner, breite, laenge) "
                   "SELECT name, land, einwohner, breite, laenge FROM stadt",
                   nullptr, nullptr, nullptr) == SQLITE_OK) {
    QFile file(path), journal(path + QStringLiteral("-journal"));
    if (file.open(QIODevice::ReadOnly) && journal.open(QIODevice::ReadOnly)) {
      hot.file = file.readAll();
      hot.journal = journal.readAll();
    }
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return hot;
}

QByteArray Digest(const QString& path) { return FileDigest(path); }

// A journal the next open must play back: present, with its header written.
bool HotJournal(const QString& database) {
  QFile journal(database + QStringLiteral("-journal"));
  if (!journal.open(QIODevice::ReadOnly)) return false;
  static const QByteArray kMagic = QByteArray::fromHex("d9d505f920a163d7");
  return journal.read(8) == kMagic;
}

// What the file holds, read by a fresh connection of the test's own.
using Content = DatabaseContent;
Content Read(const QString& path) { return ReadDatabaseContent(path); }

// The Nth points of a kind that a run takes: all of them, or `quota` spread
// evenly from the first to the last.
std::vector<long> Spread(long count, long quota) {
  std::vector<long> points;
  if (count <= quota) {
    for (long n = 1; n <= count; ++n) points.push_back(n);
    return points;
  }
  for (long i = 0; i < quota; ++i) points.push_back(1 + i * (count - 1) / (quota - 1));
  return points;
}

// One child process and what it left behind: the first thing wrong with
// the program's behaviour, and with the file.
struct Outcome {
  QString behaviour;
  QString file;
  bool damaged = false;  // the file's content or bytes differ after a fresh open
  QStringList runs;  // per statement: the status line, or "E|" and the Error dialog's text
  std::map<QString, long> points;
  bool Held() const { return behaviour.isEmpty() && file.isEmpty(); }
  QString Why() const { return file.isEmpty() ? behaviour : file; }
  void Fail(const QString& reason) {
    if (behaviour.isEmpty()) behaviour = reason;
  }
  void FileFail(const QString& reason) {
    if (file.isEmpty()) file = reason;
    damaged = true;
  }
};

}  // namespace

// A pupil's session through the real run command of the real program, in a
// child process with one fault at the Nth point of one kind, for the points
// a fault-free counting run finds: the program ends normally (or by the
// simulated power loss), tells of the fault in an Error dialog or gives the
// fault-free outcome, and the sample database keeps every byte.
class FaultInjectionTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void sessionHoldsAtEveryPoint_data();
  void sessionHoldsAtEveryPoint();
  void controlWithSyncHolds();
  void controlWithoutSyncShowsDamage();

private:
  Outcome RunChild(const QStringList& args, const QStringList& statements, bool program, bool hot = false) const;
  const Outcome& FaultFree(const Kind& k) const { return k.hotJournal ? FHotFree : FFaultFree; }
  std::vector<long> PointsOfShard(const std::vector<long>& points, long offset) const;
  // The control's file layer over a connection of its own, every (or a
  // spread of) power-loss point: how many points held and how many damaged.
  void RunControl(const char* synchronous, long& held, long& damaged, QStringList& failures) const;

  QByteArray FOriginalDigest;
  Content FOriginal;
  Outcome FFaultFree;
  HotStart FHot;
  Outcome FHotFree;  // the same, started on the file left in a transaction
  bool FAll = false;
  int FShard = 0;
  int FShards = 1;
};

void FaultInjectionTest::initTestCase() {
  FAll = qEnvironmentVariable("QUORVEL_FAULT_POINTS") == u"all";
  const QStringList shard = qEnvironmentVariable("QUORVEL_FAULT_SHARD", QStringLiteral("0/1")).split(QLatin1Char('/'));
  QCOMPARE(shard.size(), 2);
  FShard = shard[0].toInt();
  FShards = shard[1].toInt();
  QVERIFY(FShards >= 1 && FShard >= 0 && FShard < FShards);

  FOriginalDigest = Digest(QStringLiteral(QUORVEL_WELT_SDB));
  FOriginal = Read(QStringLiteral(QUORVEL_WELT_SDB));
  QCOMPARE(FOriginal.integrity, QStringLiteral("ok"));
  QCOMPARE(Digest(QStringLiteral(QUORVEL_WELT_SDB)), FOriginalDigest);

  // The fault-free run: what every point is held against, and how many points each site has.
  FFaultFree = RunChild({QStringLiteral("count")}, kSession, true);
  QVERIFY2(FFaultFree.Held(), qPrintable(FFaultFree.Why()));
  const QString changed = QStringLiteral("E|SQLQuery1 : Cannot open a non-select statement");
  const QStringList expected = {
      QStringLiteral("45 Datensätze gefunden"),    QStringLiteral("195 Datensätze gefunden"),
      changed, changed, changed, changed, changed, changed, changed,
      QStringLiteral("50 Datensätze gefunden"),    QStringLiteral("2000 Datensätze gefunden"),
      QStringLiteral("38025 Datensätze gefunden"), QStringLiteral("7 Datensätze gefunden"),
      changed, changed,
      QStringLiteral("54 Datensätze gefunden"),   QStringLiteral("1 Datensätze gefunden"),
  };
  QCOMPARE(FFaultFree.runs, expected);
  // Started on the file another program left: its journal played back, the
  // session gives the same, and the file is the sample's again.
  FHot = LeftInATransaction(QStringLiteral(QUORVEL_WELT_SDB));
  QVERIFY(!FHot.journal.isEmpty());
  QVERIFY(FHot.file.size() > QFileInfo(QStringLiteral(QUORVEL_WELT_SDB)).size());
  FHotFree = RunChild({QStringLiteral("count")}, kSession, true, true);
  QVERIFY2(FHotFree.Held(), qPrintable(FHotFree.Why()));
  QCOMPARE(FHotFree.runs, expected);
  // The session reaches every kind's site (the allocators' where this build
  // can inject them): a kind without points would pass having injected nothing.
  for (const Kind& k : kKinds) {
    const Outcome& free = FaultFree(k);
    const auto it = free.points.find(QString::fromLatin1(k.site));
    QVERIFY2(it == free.points.end() ? QByteArray(k.site).endsWith("_memory") : it->second > 0, k.site);
  }
  QString counts, hotCounts;
  for (const auto& [site, n] : FFaultFree.points) counts += QStringLiteral(" %1=%2").arg(site).arg(n);
  for (const auto& [site, n] : FHotFree.points) hotCounts += QStringLiteral(" %1=%2").arg(site).arg(n);
  qInfo("points per site:%s; started on a file left in a transaction:%s", qPrintable(counts), qPrintable(hotCounts));
}

Outcome FaultInjectionTest::RunChild(const QStringList& args, const QStringList& statements, bool program,
                                     bool hot) const {
  Outcome o;
  QTemporaryDir cwd;
  const QString file = cwd.filePath(QStringLiteral("welt.sdb"));
  if (!cwd.isValid() || !QFile::copy(QStringLiteral(QUORVEL_WELT_SDB), file)) {
    o.FileFail(QStringLiteral("no copy of the sample"));
    return o;
  }
  if (hot) {
    QFile grown(file), journal(file + QStringLiteral("-journal"));
    if (!grown.open(QIODevice::WriteOnly) || grown.write(FHot.file) != FHot.file.size() ||
        !journal.open(QIODevice::WriteOnly) || journal.write(FHot.journal) != FHot.journal.size()) {
      o.FileFail(QStringLiteral("no file left in a transaction"));
      return o;
    }
  }
  QProcess p;
  p.setWorkingDirectory(cwd.path());
  p.setProcessChannelMode(QProcess::SeparateChannels);
  // The window with its faulty engine, or that engine alone for the control.
  p.start(program ? QStringLiteral(QUORVEL_FAULT_DRIVER) : QStringLiteral(QUORVEL_FAULT_ENGINE), args + statements);
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    o.Fail(QStringLiteral("no end within two minutes"));
    return o;
  }
  const bool powerLoss = args.last().startsWith(QLatin1String("power:"));
  const QString output = QString::fromUtf8(p.readAllStandardOutput());
  const QString errors = QString::fromUtf8(p.readAllStandardError());
  // A power loss in the engine ends the window with it, at once; alone, the
  // engine ends with its own code.
  const bool lostPower =
      powerLoss && (program ? output.contains(QLatin1String("LOST POWER\n"))
                            : p.exitStatus() == QProcess::NormalExit && p.exitCode() == kPowerLossExit);
  if (lostPower) {
  } else if (p.exitStatus() != QProcess::NormalExit) {
    o.Fail(QStringLiteral("ended by a signal: ") + errors.right(2000));
  } else if (p.exitCode() != 0) {
    o.Fail(QStringLiteral("exit code %1: ").arg(p.exitCode()) + errors.right(2000));
  }

  // What the runs reported, run by run.
  QString dialog;
  bool fired = false;
  for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line == u"LOST POWER") continue;
    // An engine that died is no answer to a fault: it must report it.
    if (line.contains(QLatin1String("Der Prozess der Datenbank wurde unerwartet beendet"))) {
      o.Fail(QStringLiteral("the engine died: ") + line + QLatin1Char(' ') + errors.right(2000));
      continue;
    }
    if (line.startsWith(QLatin1String("DIALOG E|Fehler|SQL-Abfrage ist fehlerhaft:\\n"))) {
      dialog = QStringLiteral("E|") + line.mid(QStringLiteral("DIALOG E|Fehler|SQL-Abfrage ist fehlerhaft:\\n").size());
    } else if (line.startsWith(QLatin1String("DIALOG "))) {
      o.Fail(QStringLiteral("unexpected dialog: ") + line);
    } else if (line.startsWith(QLatin1String("RAN "))) {
      if (!dialog.isEmpty() && line != u"RAN ") o.Fail(QStringLiteral("a status line after an Error dialog: ") + line);
      o.runs << (dialog.isEmpty() ? line.mid(4) : dialog);
      dialog.clear();
    } else if (line.startsWith(QLatin1String("POINTS "))) {
      for (const QString& pair : line.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        o.points[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toLong();
    } else if (line.startsWith(QLatin1String("FIRED "))) {
      fired = line.mid(6).toLong() > 0;
    } else {
      o.Fail(QStringLiteral("unexpected output: ") + line);
    }
  }
  if (!dialog.isEmpty() && !lostPower) o.Fail(QStringLiteral("a dialog outside a run: ") + dialog);
  const bool counting = args.last() == u"count";
  if (!counting && !fired && !lostPower) o.Fail(QStringLiteral("the fault did not fire"));
  if (program) {
    const int expected = lostPower ? std::min(o.runs.size(), statements.size()) : statements.size();
    if (o.runs.size() != expected) o.Fail(QStringLiteral("%1 runs reported").arg(o.runs.size()));
    for (int i = 0; i < o.runs.size() && i < FFaultFree.runs.size(); ++i)
      if (!counting && o.runs[i] != FFaultFree.runs[i] && !o.runs[i].startsWith(QLatin1String("E|")))
        o.Fail(QStringLiteral("run %1 gave \"%2\" instead of \"%3\"").arg(i + 1).arg(o.runs[i], FFaultFree.runs[i]));
  }

  // The file: no transaction's end left it changed (that would be a
  // commit), and after a fresh open it holds what it held, byte for byte.
  if (!HotJournal(file) && Digest(file) != FOriginalDigest)
    o.FileFail(QStringLiteral("the file changed with no journal to undo it"));
  const Content after = Read(file);
  if (after.integrity != u"ok")
    o.FileFail(QStringLiteral("integrity_check: ") + after.integrity.left(200));
  else if (!(after == FOriginal))
    o.FileFail(QStringLiteral("row counts changed"));
  if (Digest(file) != FOriginalDigest) o.FileFail(QStringLiteral("digest changed"));
  const QStringList files = QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden);
  for (const QString& f : files)
    if (f != u"welt.sdb" && f != u"welt.sdb-journal") o.FileFail(QStringLiteral("file left behind: ") + f);
  return o;
}

std::vector<long> FaultInjectionTest::PointsOfShard(const std::vector<long>& points, long offset) const {
  std::vector<long> mine;
  for (std::size_t i = 0; i < points.size(); ++i)
    if ((static_cast<long>(i) + offset) % FShards == FShard) mine.push_back(points[i]);
  return mine;
}

void FaultInjectionTest::sessionHoldsAtEveryPoint_data() {
  QTest::addColumn<QString>("site");
  QTest::addColumn<QString>("variant");
  QTest::addColumn<long>("quota");  // points of the kind this run takes, 0 for all
  QTest::addColumn<bool>("hot");    // started on the file left in a transaction

  // The subset: the same share for every kind, what a kind with few points
  // leaves over going to the others.
  std::vector<std::pair<long, std::size_t>> bySize;
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    const Outcome& free = FaultFree(kKinds[i]);
    const auto it = free.points.find(QString::fromLatin1(kKinds[i].site));
    bySize.emplace_back(it == free.points.end() ? -1 : it->second, i);
  }
  std::sort(bySize.begin(), bySize.end());
  std::vector<long> quota(std::size(kKinds), 0);
  long left = kSubsetPoints;
  std::size_t kindsLeft = bySize.size();
  for (const auto& [count, i] : bySize) {
    const long share = left / static_cast<long>(kindsLeft--);
    quota[i] = std::clamp(count, 0L, share);
    left -= quota[i];
  }
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    QTest::newRow(qPrintable(KindName(kKinds[i]))) << QString::fromLatin1(kKinds[i].site)
                                                   << QString::fromLatin1(kKinds[i].variant) << (FAll ? 0L : quota[i])
                                                   << kKinds[i].hotJournal;
}

void FaultInjectionTest::sessionHoldsAtEveryPoint() {
  QFETCH(QString, site);
  QFETCH(QString, variant);
  QFETCH(long, quota);
  QFETCH(bool, hot);
  const Outcome& free = hot ? FHotFree : FFaultFree;
  const auto it = free.points.find(site);
  if (it == free.points.end()) QSKIP("this build cannot inject the kind (allocations under AddressSanitizer)");
  const long count = it->second;
  const std::vector<long> all = Spread(count, quota == 0 ? count : quota);
  // Kinds start at different shards, so that small kinds do not all land on the first.
  const long offset = static_cast<long>(qHash(site + variant) % static_cast<size_t>(FShards));
  const std::vector<long> points = PointsOfShard(all, offset);
  QStringList file, behaviour;
  long failed = 0;
  QElapsedTimer clock;
  clock.start();
  for (long n : points) {
    const Outcome o =
        RunChild({site + QLatin1Char(':') + variant + QLatin1Char(':') + QString::number(n)}, kSession, true, hot);
    const QString at = QStringLiteral("N=%1: ").arg(n);
    if (!o.file.isEmpty()) file << at + o.file;
    if (!o.behaviour.isEmpty()) behaviour << at + o.behaviour;
    if (!o.Held()) ++failed;
  }
  qInfo("%s:%s: %ld of %ld points here, %ld held, %ld failed, %lld ms", qPrintable(site), qPrintable(variant),
        static_cast<long>(points.size()), count, static_cast<long>(points.size()) - failed, failed,
        static_cast<long long>(clock.elapsed()));
  QVERIFY2(file.isEmpty(), qPrintable(file.mid(0, 20).join(QLatin1Char('\n'))));
  QVERIFY2(behaviour.isEmpty(), qPrintable(behaviour.mid(0, 20).join(QLatin1Char('\n'))));
}

void FaultInjectionTest::RunControl(const char* synchronous, long& held, long& damaged, QStringList& failures) const {
  const QString sync = QString::fromLatin1(synchronous);
  const Outcome counted = RunChild({QStringLiteral("--direct"), sync, QStringLiteral("count")}, kControlSession, false);
  QVERIFY2(counted.Held(), qPrintable(counted.Why()));
  const long count = counted.points.at(QStringLiteral("power"));
  QVERIFY(count > 0);
  held = damaged = 0;
  for (const char* variant : {"drop", "torn"}) {
    for (long n : Spread(count, FAll ? count : kControlSubsetPoints)) {
      const QString plan = QStringLiteral("power:%1:%2").arg(QString::fromLatin1(variant)).arg(n);
      const Outcome o = RunChild({QStringLiteral("--direct"), sync, plan}, kControlSession, false);
      if (o.Held()) ++held;
      if (o.damaged) ++damaged;
      if (!o.Held()) failures << plan + QStringLiteral(": ") + o.Why();
    }
  }
  qInfo("control, synchronous=%s: %ld power-loss points, %ld held, %ld damaged", synchronous, count, held, damaged);
}

// The same file layer and power-loss model under a connection that syncs
// as the engine does by default: every point holds, so the model does not
// damage what it should not.
void FaultInjectionTest::controlWithSyncHolds() {
  if (FShard != 0) QSKIP("the control runs in the first shard");
  long held = 0, damaged = 0;
  QStringList failures;
  RunControl("FULL", held, damaged, failures);
  QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join(QLatin1Char('\n'))));
  QVERIFY(held > 0);
}

// The same again with synchronous=OFF: the model must find damage, or it
// could not have found any in the program either.
void FaultInjectionTest::controlWithoutSyncShowsDamage() {
  if (FShard != 1 % FShards) QSKIP("the control runs in the second shard");
  long held = 0, damaged = 0;
  QStringList failures;
  RunControl("OFF", held, damaged, failures);
  QVERIFY(damaged > 0);
}

QTEST_GUILESS_MAIN(FaultInjectionTest)
#include "FaultInjectionTest.moc"
