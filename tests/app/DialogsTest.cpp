/*
 * Checks the wording and the key handling of the two message boxes, one for an expected error and
 * one for an unhandled one. The text helpers are compared directly with rows of sample strings,
 * and the shape tests only build a box and read its properties. The key tests enter the box's
 * modal loop, so they queue the key press before the call that blocks.
 */
#include "AppTestSupport.h"
#include "Dialogs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class DialogsTest : public QObject {
  Q_OBJECT
private slots:
  void lineBreaks_data();
  void lineBreaks();
  void unhandledText_data();
  void unhandledText();
  void errorDialogShape();
  void errorDialogClosesLikeOk_data();
  void errorDialogClosesLikeOk();
  void unhandledDialogShape();
  void unhandledDialogAnswers_data();
  void unhandledDialogAnswers();
};

void DialogsTest::lineBreaks_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("CR LF") << "a\r\nb" << "a\nb";
  QTest::newRow("bare LF") << "a\nb\nc" << "a\nb\nc";
  QTest::newRow("bare CR") << "a\rb" << "a\nb";
  QTest::newRow("LF CR is one") << "a\n\rb" << "a\nb";
  // Pairs are taken from the left: CR LF, then CR LF, gives two breaks. Pairing the middle LF CR
  // instead would leave three.
  QTest::newRow("two CR LF are two") << "a\r\n\r\nb" << "a\n\nb";
  QTest::newRow("LF LF are two") << "a\n\nb" << "a\n\nb";
  QTest::newRow("none") << "plain" << "plain";
}

void DialogsTest::lineBreaks() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(NormalizeLineBreaks(in), out);
}

void DialogsTest::unhandledText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  // The helper's own text keeps CR LF. The line feeds that unhandledDialogShape expects appear
  // only once the text is in a box.
  const QString tail = QStringLiteral("\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.");
  QTest::newRow("dot added") << "DBConnection : unable to open database file"
                             << "DBConnection : unable to open database file." + tail;
  QTest::newRow("no second dot") << "Check your installation." << "Check your installation." + tail;
  // An empty message gets no dot, so the text starts straight with the blank line.
  QTest::newRow("empty gets none") << "" << tail;
}

void DialogsTest::unhandledText() {
  QFETCH(QString, message);
  QFETCH(QString, text);
  QCOMPARE(UnhandledErrorText(message), text);
}

void DialogsTest::errorDialogShape() {
  auto box = MakeErrorDialog(nullptr, QStringLiteral("Fehler"), QStringLiteral("SQL-Abfrage ist fehlerhaft:\r\n<b>x</b>"));
  QCOMPARE(box->windowTitle(), QStringLiteral("Fehler"));
  QCOMPARE(box->icon(), QMessageBox::Critical);
  QCOMPARE(box->text(), QStringLiteral("SQL-Abfrage ist fehlerhaft:\n<b>x</b>"));
  QCOMPARE(box->textFormat(), Qt::PlainText);  // an engine message is never markup
  QCOMPARE(box->buttons().size(), 1);
  QCOMPARE(box->buttons().first()->text(), QStringLiteral("&OK"));
  QCOMPARE(box->defaultButton(), box->buttons().first());
}

void DialogsTest::errorDialogClosesLikeOk_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void DialogsTest::errorDialogClosesLikeOk() {
  QFETCH(int, key);
  auto box = MakeErrorDialog(nullptr, QStringLiteral("Fehler"), QStringLiteral("x"));
  QMessageBox* b = box.get();
  // exec() blocks until the box closes, so the press is queued first and fires inside its loop.
  // With b as context, the timer cannot fire on a destroyed box.
  QTimer::singleShot(0, b, [b, key] { QTest::keyClick(b, Qt::Key(key)); });
  b->exec();
  // The box has a single button, so Escape must report that button as clicked, just as Return
  // does.
  QCOMPARE(b->clickedButton(), b->buttons().first());
  QVERIFY(!b->isVisible());
}

void DialogsTest::unhandledDialogShape() {
  auto box = MakeUnhandledErrorDialog(QStringLiteral("quorvel"), QStringLiteral("boom"));
  QCOMPARE(box->windowTitle(), QStringLiteral("quorvel"));
  QCOMPARE(box->icon(), QMessageBox::Critical);
  QVERIFY(box->text().startsWith(QStringLiteral("boom.\n\nPress OK")));
  const auto buttons = box->buttons();
  QCOMPARE(buttons.size(), 2);
  QCOMPARE(box->defaultButton()->text(), QStringLiteral("&OK"));
  QCOMPARE(box->escapeButton()->property("text").toString(), QStringLiteral("Cancel"));
}

void DialogsTest::unhandledDialogAnswers_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("ok");
  QTest::newRow("Enter is OK") << int(Qt::Key_Return) << true;
  QTest::newRow("Escape is Cancel") << int(Qt::Key_Escape) << false;
}

void DialogsTest::unhandledDialogAnswers() {
  QFETCH(int, key);
  QFETCH(bool, ok);
  // The box is created inside the call below, so there is no pointer to capture; the timer finds
  // it as the active modal widget.
  QTimer::singleShot(0, [key] {
    if (QWidget* w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key(key));
  });
  QCOMPARE(ShowUnhandledErrorDialog(QStringLiteral("quorvel"), QStringLiteral("boom")), ok);
}

static RegisterAppTest<DialogsTest> registerDialogsTest;
#include "DialogsTest.moc"
