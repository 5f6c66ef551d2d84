// The query text, the line list, trailing blanks and the undo history.
#include "EditorTestSupport.h"

#include "TSynEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include <memory>

using S = QsciScintillaBase;
Q_DECLARE_METATYPE(Qt::Key)

class EditorTextTest : public QObject {
  Q_OBJECT

private:
  // Owned here and replaced for each run, so a test may change modes, text and history freely.
  std::unique_ptr<TSynEdit> FEditor;
  TSynEdit& Ed() { return *FEditor; }

private slots:
  // Qt Test calls this before each test function and again before each data row, so no caret,
  // history or overwrite mode is carried from one row into the next.
  void init() {
    FEditor = std::make_unique<TSynEdit>(96, nullptr);
    FEditor->resize(400, 140);
  }
  void cleanup() { FEditor.reset(); }

  // No line and one empty line are different states: the count is 0 with an empty text, but 1 with
  // a lone CR LF once an empty string has been added. Clearing an editor without lines must leave
  // the count at 0.
  void newEditorHoldsNoLine() {
    QCOMPARE(Ed().Lines().Count(), 0);
    QCOMPARE(Ed().Text(), QString());
    Ed().Lines().Clear();  // nothing to clear
    QCOMPARE(Ed().Lines().Count(), 0);
    Ed().Lines().Add(QString());
    QCOMPARE(Ed().Lines().Count(), 1);
    QCOMPARE(Ed().Text(), QStringLiteral("\r\n"));
  }

  // Each line ends in CR LF, the last one too, so an empty list gives an empty text and a list
  // with one empty string gives just the break.
  void text_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << QStringList{"SELECT "} << "SELECT \r\n";
    QTest::newRow("two lines") << QStringList{"SELECT *", "FROM land"} << "SELECT *\r\nFROM land\r\n";
    QTest::newRow("one empty line") << QStringList{""} << "\r\n";
    QTest::newRow("no line") << QStringList{} << "";
    QTest::newRow("added blanks stay") << QStringList{"a  ", "  ", ""} << "a  \r\n  \r\n\r\n";
    // Two Add calls, each with one break inside, give four lines; a lone LF and a CR LF both come
    // out as CR LF.
    QTest::newRow("breaks inside an added string") << QStringList{"x\ny", "z\r\nw"} << "x\r\ny\r\nz\r\nw\r\n";
    QTest::newRow("non-ASCII") << QStringList{"SELECT 'Größe'"} << "SELECT 'Größe'\r\n";
  }
  void text() {
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    // Other text goes in first, so that anything the second Load failed to clear would show in the
    // comparison.
    Load(Ed(), {"something else", "to be cleared"});
    Load(Ed(), lines);
    // Taken before the first read, so a caret or selection moved by reading the text shows up
    // below.
    const SelectionState selection = Selection(Ed());
    QCOMPARE(Ed().Text(), text);
    // Reading changes nothing: the same text again, caret and history as they were.
    QCOMPARE(Ed().Text(), text);
    QCOMPARE(Selection(Ed()), selection);
    QCOMPARE(Ed().UndoSteps(), 0);
    // Every line brings exactly one CR LF, so counting the breaks gives the line count, 0 for the
    // empty text included.
    QCOMPARE(Ed().Lines().Count(), text.count(QStringLiteral("\r\n")));
  }

  // Seven characters with the stored blank, plus CR and LF, make nine.
  void startTextIsNineCharacters() {
    Load(Ed(), {"SELECT "});
    QCOMPARE(Ed().Text().size(), 9);
    QCOMPARE(Ed().Lines().Strings(0), QStringLiteral("SELECT "));
    // Index 1 lies past the only line: reading there gives an empty string.
    QCOMPARE(Ed().Lines()[1], QString());
    QCOMPARE(Ed().CaretX(), 1);
    QCOMPARE(Ed().CaretY(), 1);
  }

  // The typed b is an undo step, the added line is not. The caret stays behind the b, at column 2,
  // although text is appended below it. One undo then takes back the b alone and leaves the added
  // c in place.
  void addIsNotUndoneAndLeavesTheCaret() {
    Load(Ed(), {"a"});
    QTest::keyClick(&Ed(), 'b');
    Ed().Lines().Add(QStringLiteral("c"));
    QCOMPARE(Ed().CaretX(), 2);
    QCOMPARE(Ed().CaretY(), 1);
    QCOMPARE(Ed().Text(), QStringLiteral("ba\r\nc\r\n"));
    QTest::keyClick(&Ed(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("a\r\nc\r\n"));
    QCOMPARE(Ed().UndoSteps(), 0);
  }

  // Reloading must empty both histories. Ctrl+Z and Alt+Backspace try to undo, Ctrl+Shift+Z tries
  // to redo, and none of them may bring back the typed words or move the caret.
  void clearThenUndoChangesNothing() {
    Load(Ed(), {"SELECT "});
    QTest::keyClicks(&Ed(), "name FROM land");
    QTest::keyClick(&Ed(), Qt::Key_Return);
    QVERIFY(Ed().UndoSteps() > 0);
    Load(Ed(), {"SELECT "});
    QCOMPARE(Ed().UndoSteps(), 0);
    QCOMPARE(Ed().RedoSteps(), 0);
    QTest::keyClick(&Ed(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&Ed(), Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(&Ed(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT \r\n"));
    QCOMPARE(Ed().CaretX(), 1);
  }

  void clearResetsCaretSelectionAndView() {
    QStringList lines;
    // 60 lines of 200 characters overflow a window of 400 by 140 in both directions, so the view
    // can be scrolled down and sideways.
    for (int i = 0; i < 60; ++i) lines << QString(200, QLatin1Char('x'));
    Load(Ed(), lines);
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    PutCaret(Ed(), 45, 150);
    Ed().SendScintilla(S::SCI_SETSELECTIONNANCHOR, 0, Ed().SendScintilla(S::SCI_POSITIONFROMLINE, 40L));
    Ed().SendScintilla(S::SCI_SCROLLCARET);
    // These two checks prove that the view did scroll; without them the zero offsets expected
    // after Load could hold for a view that never moved.
    QVERIFY(Ed().SendScintilla(S::SCI_GETFIRSTVISIBLELINE) > 0);
    QVERIFY(Ed().SendScintilla(S::SCI_GETXOFFSET) > 0);
    Load(Ed(), {"SELECT "});
    QCOMPARE(Ed().SendScintilla(S::SCI_GETFIRSTVISIBLELINE), 0L);
    QCOMPARE(Ed().SendScintilla(S::SCI_GETXOFFSET), 0L);
    QCOMPARE(Selection(Ed()), (SelectionState{0, 0, 0, 0}));
  }

  // Blanks typed at a line's end are shown (the caret stands after them) but
  // are no part of the text, and are gone once the caret leaves the line.
  void typedBlankIsHeld() {
    Load(Ed(), {"", "second"});
    QTest::keyClicks(&Ed(), "SELECT * FROM land ");
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT * FROM land\r\nsecond\r\n"));
    // 18 characters and the held blank put the caret at column 20. After leaving the line and
    // coming back, End stops at 19, because the blank is gone.
    QCOMPARE(Ed().CaretX(), 20);
    QTest::keyClick(&Ed(), Qt::Key_Down);
    QCOMPARE(Ed().CaretY(), 2);
    QTest::keyClick(&Ed(), Qt::Key_Up);
    QTest::keyClick(&Ed(), Qt::Key_End);
    QCOMPARE(Ed().CaretX(), 19);
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT * FROM land\r\nsecond\r\n"));
  }

  // Both blanks are held while they end the line and become text when the b is typed behind them.
  void blankBetweenWordsIsKept() {
    Load(Ed(), {""});
    QTest::keyClicks(&Ed(), "a  b");
    QCOMPARE(Ed().Text(), QStringLiteral("a  b\r\n"));
    QCOMPARE(Ed().UndoSteps(), 1);  // typing, held blanks included, is one step
    QTest::keyClick(&Ed(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("\r\n"));
  }

  // Only blanks left by editing are held or dropped. One that came in through Add is text: End
  // goes behind it, and typing x at the line's start does not remove it.
  void storedLineKeepsItsBlank() {
    Load(Ed(), {"SELECT "});
    QTest::keyClick(&Ed(), Qt::Key_End);
    QCOMPARE(Ed().CaretX(), 8);  // the stored blank is text
    QTest::keyClick(&Ed(), Qt::Key_Home);
    QTest::keyClick(&Ed(), 'x');
    QCOMPARE(Ed().Text(), QStringLiteral("xSELECT \r\n"));
    QTest::keyClick(&Ed(), Qt::Key_End);
    QTest::keyClick(&Ed(), '*');
    QCOMPARE(Ed().Text(), QStringLiteral("xSELECT *\r\n"));
  }

  // Edits that leave blanks at a line's end: the blanks go, the caret keeps
  // its column, and the edit stays one undo step.
  void editsLeavingBlanks_data() {
    // Line and column count from 0, as PutCaret takes them, while caretX and caretY count from 1.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");  // see Press()
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretX");
    QTest::addColumn<int>("caretY");
    // Deleting the c leaves "ab" and a blank. The blank is trimmed, but the caret stays behind
    // where it stood: column 4, one past the line end at 3.
    QTest::newRow("backspace") << QStringList{"ab c"} << 0 << 4 << "BS" << "ab\r\n" << 4 << 1;
    QTest::newRow("shift+backspace") << QStringList{"ab c"} << 0 << 4 << "S-BS" << "ab\r\n" << 4 << 1;
    QTest::newRow("delete") << QStringList{"ab c"} << 0 << 3 << "DEL" << "ab\r\n" << 4 << 1;
    QTest::newRow("delete word") << QStringList{"ab cd"} << 0 << 3 << "C-T" << "ab\r\n" << 4 << 1;
    QTest::newRow("delete last word") << QStringList{"ab cd"} << 0 << 5 << "C-BS" << "ab\r\n" << 4 << 1;
    QTest::newRow("delete to line end") << QStringList{"ab cd"} << 0 << 3 << "C-S-Y" << "ab\r\n" << 4 << 1;
    // The break falls behind both blanks, so they end the first line and are trimmed; "cd" moves
    // down with the caret before it.
    QTest::newRow("line break in blanks") << QStringList{"ab  cd"} << 0 << 4 << "RET" << "ab\r\ncd\r\n" << 1 << 2;
    // The new line takes over the indent of two, but with nothing behind it the indent is only
    // held: the caret is at column 3 on a line whose text is empty. In the next row the b follows
    // the indent, which makes it text.
    QTest::newRow("auto indent held") << QStringList{"  ab"} << 0 << 4 << "RET" << "  ab\r\n\r\n" << 3 << 2;
    QTest::newRow("auto indent before text") << QStringList{"  ab"} << 0 << 3 << "RET" << "  a\r\n  b\r\n" << 3 << 2;
    QTest::newRow("insert line") << QStringList{"ab  cd"} << 0 << 4 << "C-N" << "ab\r\ncd\r\n" << 5 << 1;
    // The tab fills with blanks up to offset 8, caret column 9. At the line end they are held and
    // not in the text; in the next row seven of them stand between a and b.
    QTest::newRow("tab at line end") << QStringList{"ab"} << 0 << 2 << "TAB" << "ab\r\n" << 9 << 1;
    QTest::newRow("tab inside") << QStringList{"ab"} << 0 << 1 << "TAB" << "a       b\r\n" << 9 << 1;
    // On the empty second line the tab goes to offset 4, below the x of the line above, and not to
    // 8.
    QTest::newRow("smart tab") << QStringList{"sel x", ""} << 1 << 0 << "TAB" << "sel x\r\n\r\n" << 5 << 2;
    // From offset 10 back to the tab stop at 8: two of the ten blanks are removed.
    QTest::newRow("shift+tab over blanks") << QStringList{"a          b"} << 0 << 10 << "S-TAB" << "a        b\r\n"
                                           << 9 << 1;
    // In overwrite mode the blank replaces the c, then ends the line and is trimmed.
    QTest::newRow("overwrite with blank") << QStringList{"abc"} << 0 << 2 << "INS SPACE" << "ab\r\n" << 4 << 1;
    // Removing the x leaves the stored and the typed blank at the end, and both go: an edit at the
    // end trims stored blanks too. The caret keeps offset 8, column 9.
    QTest::newRow("stored blank, edit at end") << QStringList{"SELECT "} << 0 << 7 << "SPACE x BS" << "SELECT\r\n" << 9
                                               << 1;
  }
  // Trimming must not add an undo step of its own: a row with one key would then show two steps
  // and break the bound checked below.
  void editsLeavingBlanks() {
    QFETCH(QStringList, lines);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, caretX);
    QFETCH(int, caretY);
    Load(Ed(), lines);
    PutCaret(Ed(), line, column);
    const QString before = Ed().Text();
    for (const QString& k : keys.split(u' ')) Press(k);
    QCOMPARE(Ed().Text(), text);
    QCOMPARE(Ed().CaretX(), caretX);
    QCOMPARE(Ed().CaretY(), caretY);
    // Undoing everything comes back to the loaded text, one step per key
    // at most (typing into a line coalesces).
    QVERIFY(Ed().UndoSteps() <= keys.split(u' ').size());
    while (Ed().UndoSteps() > 0) QTest::keyClick(&Ed(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), before);
  }

  // One undo brings back the c and the trimmed blank together, and one redo takes both away again.
  void trimAndDeletionAreOneStep() {
    Load(Ed(), {"ab c"});
    PutCaret(Ed(), 0, 4);
    QTest::keyClick(&Ed(), Qt::Key_Backspace);
    QCOMPARE(Ed().Text(), QStringLiteral("ab\r\n"));
    QCOMPARE(Ed().UndoSteps(), 1);
    QTest::keyClick(&Ed(), Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("ab c\r\n"));
    QCOMPARE(Ed().UndoSteps(), 0);
    QTest::keyClick(&Ed(), Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("ab\r\n"));
  }

  void consecutiveBackspacesCoalesce() {
    Load(Ed(), {"abcdef"});
    PutCaret(Ed(), 0, 6);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&Ed(), Qt::Key_Backspace);
    QCOMPARE(Ed().Text(), QStringLiteral("abc\r\n"));
    QCOMPARE(Ed().UndoSteps(), 1);
  }

  void pastedLinesAreTrimmed() {
    Load(Ed(), {""});
    QApplication::clipboard()->setText(QStringLiteral("a  \r\nb  "));
    QTest::keyClick(&Ed(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("a\r\nb\r\n"));
    QCOMPARE(Ed().CaretX(), 4);
    QCOMPARE(Ed().CaretY(), 2);
    QTest::keyClick(&Ed(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("\r\n"));
  }

  // Line breaks do not coalesce, so 1030 of them would be 1030 steps. The oldest six are dropped,
  // and undoing more often than there are steps does nothing further: 1031 lines less 1024 leaves
  // 7. Redo then restores all 1031.
  void undoHistoryHoldsAtMost1024Steps() {
    Load(Ed(), {"x"});
    PutCaret(Ed(), 0, 1);
    for (int i = 0; i < 1030; ++i) Ed().ExecuteCommand(ecLineBreak);
    QCOMPARE(Ed().Lines().Count(), 1031);
    QCOMPARE(Ed().UndoSteps(), TSynEdit::MaxUndo);
    for (int i = 0; i < 1100; ++i) Ed().ExecuteCommand(ecUndo);
    QCOMPARE(Ed().Lines().Count(), 1031 - 1024);
    QCOMPARE(Ed().RedoSteps(), 1024);
    for (int i = 0; i < 1100; ++i) Ed().ExecuteCommand(ecRedo);
    QCOMPARE(Ed().Lines().Count(), 1031);
  }

private:
  // Sends one key by its name in the table; a name not listed is typed as text, such as the x in
  // "SPACE x BS". A blank needs a name because the key list is split at blanks.
  void Press(const QString& k) {
    // Shift+Tab is listed as Backtab, the key Qt reports for it.
    static const QHash<QString, std::pair<int, Qt::KeyboardModifiers>> keys = {
        {"BS", {Qt::Key_Backspace, {}}},      {"S-BS", {Qt::Key_Backspace, Qt::ShiftModifier}},
        {"C-BS", {Qt::Key_Backspace, Qt::ControlModifier}},
        {"DEL", {Qt::Key_Delete, {}}},        {"C-T", {Qt::Key_T, Qt::ControlModifier}},
        {"C-S-Y", {Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier}},
        {"RET", {Qt::Key_Return, {}}},        {"C-N", {Qt::Key_N, Qt::ControlModifier}},
        {"TAB", {Qt::Key_Tab, {}}},           {"S-TAB", {Qt::Key_Backtab, Qt::ShiftModifier}},
        {"INS", {Qt::Key_Insert, {}}},        {"SPACE", {Qt::Key_Space, {}}},
    };
    const auto it = keys.find(k);
    if (it == keys.end()) QTest::keyClicks(&Ed(), k);
    else if (it->first == Qt::Key_Space) QTest::keyClick(&Ed(), ' ');
    else QTest::keyClick(&Ed(), static_cast<Qt::Key>(it->first), it->second);
  }
};

// Constructed before main runs, so the class is already in the registry when main goes through it.
static RegisterEditorTest<EditorTextTest> registerEditorTextTest;

#include "EditorTextTest.moc"
