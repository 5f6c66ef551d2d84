#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The run command under a real address-space limit, in a child process that
// sets RLIMIT_AS on itself: the endless statement ends in the Error dialog,
// never in a crash, and the program goes on working.
class MemoryLimitTest : public QObject {
  Q_OBJECT
private slots:
  void endlessStatement_data();
  void endlessStatement();
};

void MemoryLimitTest::endlessStatement_data() {
  QTest::addColumn<QString>("limitMiB");
  QTest::addColumn<QString>("bound");  // the lowered bound in bytes, or empty
  QTest::addColumn<QString>("sql");
  const QString endless = QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT * FROM r");
  // Once a segmentation fault: the rows held to the last byte, the grid's
  // row header then had no memory left to grow into.
  QTest::newRow("2 GB address space") << "2048" << QString() << endless;
  QTest::newRow("2 GB, wide rows") << "2048" << QString()
                                   << "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) "
                                      "SELECT x, printf('%200d', x) AS t FROM r";
  QTest::newRow("bound lowered, no limit") << "0" << "20000000" << endless;
}

void MemoryLimitTest::endlessStatement() {
  QFETCH(QString, limitMiB);
  QFETCH(QString, bound);
  QFETCH(QString, sql);
#if defined(__SANITIZE_ADDRESS__)
  if (limitMiB != QLatin1String("0")) QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
  QTemporaryDir cwd;
  QVERIFY(cwd.isValid());
  QProcess p;
  p.setWorkingDirectory(cwd.path());
  QStringList args{limitMiB, sql};
  if (!bound.isEmpty()) args << bound;
  p.start(QStringLiteral(QUORVEL_MEMORY_PROBE), args);
  QVERIFY(p.waitForFinished(240000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), 0);
  const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QRegularExpression dialog(QStringLiteral(
      "^DIALOG Fehler\\|SQL-Abfrage ist fehlerhaft:\\\\nDas Ergebnis ist zu groß für den Arbeitsspeicher: "
      "nach (\\d+) Datensätzen abgebrochen\\.$"));
  QCOMPARE(lines.size(), 4);
  const QRegularExpressionMatch m = dialog.match(lines[0]);
  QVERIFY2(m.hasMatch(), qPrintable(out));
  QVERIFY(m.captured(1).toLongLong() > 0);
  QCOMPARE(lines[1], QStringLiteral("STATUS "));
  QCOMPARE(lines[2], QStringLiteral("STATUS 1 Datensätze gefunden"));
  QCOMPARE(lines[3], QStringLiteral("END"));
}

QTEST_GUILESS_MAIN(MemoryLimitTest)
#include "MemoryLimitTest.moc"
