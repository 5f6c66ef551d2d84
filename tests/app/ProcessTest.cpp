/*
 * Runs two probe programs as child processes, each in a fresh temporary folder, and checks the
 * exit code, the dialog line and whether the window came up. The data function lists the cases;
 * the test function starts the child with the row's arguments, waits for its end and picks its
 * output apart line by line. The arguments tell the probe how to answer dialogs and whether to
 * fail, so no case needs a user.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real program entry in a process and checks what it reports and how it ends.
class ProcessTest : public QObject {
  Q_OBJECT
private slots:
  void exitCodes_data();
  void exitCodes();
};

void ProcessTest::exitCodes_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("blockDatabase");  // welt.sdb is a folder: the connect fails
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("dialog");  // expected start of the one dialog line, or empty
  QTest::addColumn<bool>("shown");

  const QString withDesc = QStringLiteral(QUORVEL_PROBE);
  const QString noDesc = QStringLiteral(QUORVEL_PROBE_NODESC);
  // The doubled backslashes are meant: the probe prints a line break as the two characters \n, so
  // a whole dialog stays on one output line.
  const QString formMissing = QStringLiteral(
      "DIALOG quorvel_probe_nodesc|Form resource TForm1 not found. For resourceless forms CreateNew "
      "constructor must be used. See the global variable RequireDerivedFormResource.\\n\\n"
      "Press OK to ignore and risk data corruption.\\nPress Cancel to kill the program.");
  const QString connectFailed = QStringLiteral(
      "DIALOG quorvel_probe|DBConnection : unable to open database file.\\n\\nPress OK");
  const QString handlerFailed = QStringLiteral("DIALOG quorvel_probe|handler failed.\\n\\nPress OK");

  QTest::newRow("normal start, window closed") << withDesc << QStringList{"ok"} << false << 0 << QString() << true;
  // The same dialog leads to two ends: OK gives exit code 217, Cancel gives 0, and in neither case
  // is the window shown.
  QTest::newRow("no window description, OK") << noDesc << QStringList{"ok"} << false << 217 << formMissing << false;
  QTest::newRow("no window description, Cancel") << noDesc << QStringList{"cancel"} << false << 0 << formMissing << false;
  QTest::newRow("connect fails, OK shows the window") << withDesc << QStringList{"ok"} << true << 0 << connectFailed << true;
  QTest::newRow("connect fails, Cancel ends before the window") << withDesc << QStringList{"cancel"} << true << 0 << connectFailed << false;
  QTest::newRow("handler fails, Cancel ends at once") << withDesc << QStringList{"cancel", "throw"} << false << 0 << handlerFailed << true;
  // The probe's presenter prints the dialog and then throws, so the first failure is still seen in
  // the output, once.
  QTest::newRow("failure while reporting ends at once") << withDesc << QStringList{"ok", "nested"} << false << 0 << handlerFailed << true;
}

void ProcessTest::exitCodes() {
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  QFETCH(bool, blockDatabase);
  QFETCH(int, exitCode);
  QFETCH(QString, dialog);
  QFETCH(bool, shown);

  QTemporaryDir cwd;
  QVERIFY(cwd.isValid());
  // SQLite cannot open a folder as a database file, which makes the connect fail on every platform
  // without touching access rights.
  if (blockDatabase) QVERIFY(QDir(cwd.path()).mkdir(QStringLiteral("welt.sdb")));

  QProcess p;
  p.setWorkingDirectory(cwd.path());
  // Text mode: a Windows child ends its lines with CR LF.
  p.start(program, args, QIODevice::ReadWrite | QIODevice::Text);
  QVERIFY(p.waitForFinished(60000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);

  // Checked before the exit code, which means nothing after a crash.
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), exitCode);
  const QStringList dialogs = lines.filter(QRegularExpression(QStringLiteral("^DIALOG ")));
  if (dialog.isEmpty()) {
    QVERIFY2(dialogs.isEmpty(), qPrintable(out));
  } else {
    // Exactly one line, so a failure that is reported twice fails the test too.
    QCOMPARE(dialogs.size(), 1);
    QVERIFY2(dialogs.first().startsWith(dialog), qPrintable(dialogs.first()));
  }
  QCOMPARE(lines.contains(QStringLiteral("SHOWN")), shown);
  // A normal start leaves an empty database file where none was.
  if (!blockDatabase && program.endsWith(QLatin1String("quorvel_probe")))
    QVERIFY(QFileInfo(cwd.filePath(QStringLiteral("welt.sdb"))).isFile());
}

QTEST_GUILESS_MAIN(ProcessTest)
#include "ProcessTest.moc"
