// The key table through real key events.
#include "EditorTestSupport.h"

#include "TSynEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

using S = QsciScintillaBase;

// Sends key events to a TSynEdit and compares the resulting text, caret, selection, clipboard and
// undo counts with expected values. QtTest runs the private slots as tests: a slot ending in _data
// fills a table, and the slot it is named after then runs once per row. The usual path is to load
// lines, place the caret, press keys and compare, on an editor that init() builds anew. pageKeys()
// and ctrlTabLeavesTheEditor() use widgets kept between rows and rely on Load() for fresh text.
// PutCaret() counts lines and columns from 0, CaretY() and CaretX() from 1.
class EditorKeysTest : public QObject {
  Q_OBJECT

private:
  // Replaced by init() and dropped by cleanup() around each test or table row, so that overwrite
  // mode, selection mode, bookmarks and undo history cannot leak from one row into the next.
  std::unique_ptr<TSynEdit> FEditor;
  // Valid between init() and cleanup() only, since it dereferences FEditor without a check.
  TSynEdit& Ed() { return *FEditor; }
  // Shown once for all the rows of a test: showing a window is slow on some
  // platforms (wine).
  std::unique_ptr<TSynEdit> FShown;
  // Parent and therefore owner of the two buttons and the editor that ctrlTabLeavesTheEditor()
  // puts in it; resetting it deletes them too.
  std::unique_ptr<QWidget> FWindow;
  // Sends press and release straight to the editor widget, so the editor needs neither focus nor a
  // visible window.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&Ed(), key, modifiers); }

private slots:
  // QtTest calls this by its name before each test function and again before each row of a table.
  // The fixed size keeps the number of visible lines small, which the paging tests count on.
  void init() {
    FEditor = std::make_unique<TSynEdit>(96, nullptr);
    FEditor->resize(400, 140);
  }
  void cleanup() { FEditor.reset(); }
  // Runs once after the last test, unlike cleanup(), so the two widgets built on first use survive
  // from row to row until here.
  void cleanupTestCase() {
    FShown.reset();
    FWindow.reset();
  }

  // Ctrl+Y takes the line and its line break (the last line: the break
  // before it); undo brings both back and the caret where it was.
  void deleteLine_data() {
    // Columns: the lines to load, the caret's line and column from 0, the text after the deletion,
    // and the line (from 1) on which the caret must then stand.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretY");
    QTest::newRow("middle line") << QStringList{"a", "bb", "c"} << 1 << 1 << "a\r\nc\r\n" << 2;
    QTest::newRow("first line") << QStringList{"a", "bb"} << 0 << 1 << "bb\r\n" << 1;
    QTest::newRow("last line") << QStringList{"a", "bb"} << 1 << 1 << "a\r\n" << 1;
    QTest::newRow("last of three") << QStringList{"a", "bb", "ccc"} << 2 << 3 << "a\r\nbb\r\n" << 2;
    QTest::newRow("empty last line") << QStringList{"a", ""} << 1 << 0 << "a\r\n" << 1;
    QTest::newRow("the only line") << QStringList{"SELECT "} << 0 << 3 << "" << 1;
  }
  void deleteLine() {
    QFETCH(QStringList, lines);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, caretY);
    Load(Ed(), lines);
    // Taken from the editor and not built from the rows, so that the undo check compares like with
    // like, line breaks included.
    const QString before = Ed().Text();
    PutCaret(Ed(), line, column);
    Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), text);
    QCOMPARE(Ed().Lines().Count(), lines.size() - 1);
    QCOMPARE(Ed().CaretY(), caretY);
    QCOMPARE(Ed().CaretX(), 1);
    // Text and line break must go as one undo step, or a single Ctrl+Z would bring back half a
    // line.
    QCOMPARE(Ed().UndoSteps(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), before);
    // The caret returns to where it was before the deletion, not to the start of the restored
    // line; the + 1 turns the row's values from 0 into the caret's count from 1.
    QCOMPARE(Ed().CaretY(), line + 1);
    QCOMPARE(Ed().CaretX(), column + 1);
    QCOMPARE(Ed().UndoSteps(), 0);
    QCOMPARE(Ed().RedoSteps(), 1);
    // Ctrl+Shift+Z is redo: it moves the step from the redo side back to the undo side and gives
    // the deleted text again.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), text);
    QCOMPARE(Ed().UndoSteps(), 1);
    QCOMPARE(Ed().RedoSteps(), 0);
  }

  void deleteToLineEnd() {
    Load(Ed(), {"SELECT name FROM land", "x"});
    // Column 11 lies right after "SELECT name", so " FROM land" is taken and the line break stays;
    // the caret keeps its place, reported as 12.
    PutCaret(Ed(), 0, 11);
    Key(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT name\r\nx\r\n"));
    QCOMPARE(Ed().CaretX(), 12);
  }

  void deleteWord() {
    Load(Ed(), {"SELECT * FROM land"});
    // Straight after Load() the caret is at the start of the text. Ctrl+T takes the word and the
    // blank after it, "SELECT ", so the line starts with the star.
    Key(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("* FROM land\r\n"));
    // Column 11 is the end of "* FROM land". Ctrl+Backspace takes "land"; the blank left at the
    // end of the line does not appear in Text(), hence "* FROM" in the expected value.
    PutCaret(Ed(), 0, 11);
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("* FROM\r\n"));
  }

  void insertTogglesOverwrite() {
    Load(Ed(), {"abc"});
    QVERIFY(Ed().InsertMode());
    // The caret's shape shows the mode: a line while inserting, a block while overwriting.
    QCOMPARE(Ed().SendScintilla(S::SCI_GETCARETSTYLE), long(S::CARETSTYLE_LINE));
    Key(Qt::Key_Insert);
    QVERIFY(!Ed().InsertMode());
    QCOMPARE(Ed().SendScintilla(S::SCI_GETCARETSTYLE), long(S::CARETSTYLE_BLOCK));
    // Scintilla's own overtype would draw an underline whatever the style.
    QCOMPARE(Ed().SendScintilla(S::SCI_GETOVERTYPE), 0L);
    // In overwrite mode "X" takes the place of "a". After the second Insert key "Y" goes in
    // between "X" and "b" and nothing is lost, which gives "XYbc".
    QTest::keyClick(&Ed(), 'X');
    QCOMPARE(Ed().Text(), QStringLiteral("Xbc\r\n"));
    Key(Qt::Key_Insert);
    QVERIFY(Ed().InsertMode());
    QTest::keyClick(&Ed(), 'Y');
    QCOMPARE(Ed().Text(), QStringLiteral("XYbc\r\n"));
  }

  // Overwrite replaces characters, not bytes, and not past the line end.
  void overwriteTyping() {
    // The first letter is an a with diaeresis, two bytes in UTF-8. Replacing one byte would leave
    // half a character in front of "bc".
    Load(Ed(), {"\u00e4bc"});
    Key(Qt::Key_Insert);
    QTest::keyClick(&Ed(), 'x');
    QCOMPARE(Ed().Text(), QStringLiteral("xbc\r\n"));
    // Sent with its text spelled out, because the character forms of keyClick() are meant for
    // ASCII. The one typed letter must replace exactly the one letter "b".
    QTest::sendKeyEvent(QTest::Click, &Ed(), Qt::Key_Odiaeresis, QStringLiteral("\u00f6"), Qt::NoModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("x\u00f6c\r\n"));
    // "y" replaces "c", the last letter; "z" then finds nothing to replace and is appended,
    // leaving the line break alone.
    QTest::keyClicks(&Ed(), "yz");
    QCOMPARE(Ed().Text(), QStringLiteral("x\u00f6yz\r\n"));
    while (Ed().UndoSteps() > 0) Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("\u00e4bc\r\n"));
  }

  // In overwrite mode the characters typed in a row are one undo step, as
  // in insert mode, and undo puts the caret back where the row began. In the
  // script, '>' is Right and '^' the Insert key; the rest is typed.
  void overwriteUndoSteps_data() {
    // The column undone is the text after one Ctrl+Z, and caretX the caret's column after it,
    // counted from 1.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("undone");
    QTest::addColumn<int>("caretX");
    // Typing starts at column 1, so undoing the whole row of three letters puts the caret back
    // there, reported as 2.
    QTest::newRow("a row") << "abcdef" << 1 << "XYZ" << "aXYZef\r\n" << 1 << "abcdef\r\n" << 2;
    // "X" replaces "b" while "Y" and "Z" are appended; replacing and appending still make up one
    // step.
    QTest::newRow("over the line end") << "ab" << 1 << "XYZ" << "aXYZ\r\n" << 1 << "ab\r\n" << 2;
    QTest::newRow("at the line end") << "ab" << 2 << "XY" << "abXY\r\n" << 1 << "ab\r\n" << 3;
    QTest::newRow("a blank inside") << "abcdef" << 0 << "X Y" << "X Ydef\r\n" << 1 << "abcdef\r\n" << 1;
    // "X" replaces "b", Right passes over "c", and "Y" replaces "d". The two letters are two
    // steps, so one undo restores only "d", with the caret before it at column 3, reported as 4.
    QTest::newRow("a caret move ends the row") << "abcdef" << 1 << "X>Y" << "aXcYef\r\n" << 2 << "aXcdef\r\n"
                                               << 4;
    // Leaving overwrite mode ends the row as well: "Z" is inserted as a second step, and undo
    // removes it while "XY" stays.
    QTest::newRow("then insert mode") << "abcdef" << 1 << "XY^Z" << "aXYZdef\r\n" << 2 << "aXYdef\r\n" << 4;
  }
  void overwriteUndoSteps() {
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, script);
    QFETCH(QString, text);
    QFETCH(int, steps);
    QFETCH(QString, undone);
    QFETCH(int, caretX);
    Load(Ed(), {line});
    PutCaret(Ed(), 0, column);
    // The script therefore starts in overwrite mode, and a '^' in it switches back to insert mode.
    Key(Qt::Key_Insert);
    for (const QChar c : script) {
      if (c == u'>') Key(Qt::Key_Right);
      else if (c == u'^') Key(Qt::Key_Insert);
      else QTest::keyClick(&Ed(), c.toLatin1());
    }
    QCOMPARE(Ed().Text(), text);
    QCOMPARE(Ed().UndoSteps(), steps);
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), undone);
    QCOMPARE(Ed().CaretY(), 1);
    QCOMPARE(Ed().CaretX(), caretX);
    // Redo must restore exactly the step that was undone, also where earlier steps remain, as in
    // the rows with two steps.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), text);
  }

  // Held blanks are part of the line as long as the caret stays on it: End
  // goes after them, Shift+End selects them and Ctrl+C copies them; without
  // held blanks End goes to the end of the text, also from past it. In the
  // script: < Left, > Right, H Home, E End, S Shift+End, v Down, ^ Up,
  // B Backspace, C Ctrl+C; the rest is typed.
  void endAndHeldBlanks_data() {
    // In the rows, caretX is the caret's final column counted from 1. An empty selected means that
    // the clipboard is not compared. text never shows held blanks, because Text() leaves them out.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("caretX");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("text");
    const QStringList abc{"abc", "x"};
    // Three blanks typed at column 3 bring the caret to column 6, two Lefts to 4, and End back to
    // 6, reported as 7. The text still reads "abc".
    QTest::newRow("End after held blanks") << abc << 3 << "   <<E" << 7 << "" << "abc\r\nx\r\n";
    QTest::newRow("End from the line start") << abc << 3 << "   HE" << 7 << "" << "abc\r\nx\r\n";
    // Typing after the held blanks makes them ordinary text: they now stand between "abc" and "y"
    // and show up in Text().
    QTest::newRow("typed after End") << abc << 3 << "   HEy" << 8 << "" << "abc   y\r\nx\r\n";
    QTest::newRow("Shift+End selects them") << abc << 3 << "   HSC" << 7 << "abc   " << "abc\r\nx\r\n";
    // From column 4, inside the held blanks, to their end at column 6: two blanks are selected and
    // copied.
    QTest::newRow("Shift+End from within them") << abc << 3 << "   <<SC" << 7 << "  " << "abc\r\nx\r\n";
    // Backspace takes "c" and leaves "ab" and a blank, which is held though it was loaded and not
    // typed; End goes after it, to column 3, reported as 4.
    QTest::newRow("blanks left by a deletion") << QStringList{"ab c"} << 4 << "BHE" << 4 << "" << "ab\r\n";
    // The two Rights move the caret past the end without creating blanks, so End comes back to
    // column 3, right after "abc".
    QTest::newRow("past the end without blanks") << abc << 3 << ">>E" << 4 << "" << "abc\r\nx\r\n";
    QTest::newRow("Shift+End past the end without blanks") << abc << 3 << ">>HSC" << 4 << "abc" << "abc\r\nx\r\n";
    // Down and Up bring the caret back to the same line, but leaving it has already dropped the
    // blanks, so End stops after "abc".
    QTest::newRow("gone once the caret left the line") << abc << 3 << "   v^E" << 4 << "" << "abc\r\nx\r\n";
    QTest::newRow("Backspace takes one") << abc << 3 << "   BE" << 6 << "" << "abc\r\nx\r\n";
    // Text typed before them leaves no blank at the end: none is held.
    QTest::newRow("text typed before them") << abc << 3 << "   <<<yE" << 5 << "" << "abcy\r\nx\r\n";
  }
  void endAndHeldBlanks() {
    QFETCH(QStringList, lines);
    QFETCH(int, column);
    QFETCH(QString, script);
    QFETCH(int, caretX);
    QFETCH(QString, selected);
    QFETCH(QString, text);
    Load(Ed(), lines);
    PutCaret(Ed(), 0, column);
    // A marker that no row expects as its selection, so a Ctrl+C that copies nothing cannot pass
    // on what an earlier row left in the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("-"));
    for (const QChar c : script) {
      switch (c.unicode()) {
        case '<': Key(Qt::Key_Left); break;
        case '>': Key(Qt::Key_Right); break;
        case 'H': Key(Qt::Key_Home); break;
        case 'E': Key(Qt::Key_End); break;
        case 'S': Key(Qt::Key_End, Qt::ShiftModifier); break;
        case 'v': Key(Qt::Key_Down); break;
        case '^': Key(Qt::Key_Up); break;
        case 'B': Key(Qt::Key_Backspace); break;
        case 'C': Key(Qt::Key_C, Qt::ControlModifier); break;
        default: QTest::keyClick(&Ed(), c.toLatin1());
      }
    }
    QCOMPARE(Ed().CaretY(), 1);
    QCOMPARE(Ed().CaretX(), caretX);
    // The caret is drawn where CaretX says: the control's caret with its
    // part past the line end.
    const SelectionState state = Selection(Ed());
    // A caret past the line end has no text position of its own; it is the line end's position
    // plus a count of virtual columns. The column of the position and that count must add up to
    // CaretX() - 1.
    QCOMPARE(Ed().SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, state.caret) + state.caretVirtual, long(caretX - 1));
    // Rows without Ctrl+C leave selected empty, and the clipboard has nothing to say about them.
    if (!selected.isEmpty()) QCOMPARE(QApplication::clipboard()->text(), selected);
    QCOMPARE(Ed().Text(), text);
  }

  // Keys outside the table do nothing, among them the control's own
  // bindings (Ctrl+D duplicates a line, Ctrl+L cuts it, Ctrl+U lowers case).
  void unboundKeysChangeNothing_data() {
    // Key and modifiers travel through the table as plain int, hence the casts in the rows; the
    // test turns the modifiers back into Qt's type.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Converted to int once here, so that they can be combined with | and still match the int
    // column.
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl;
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl;
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << ctrl;
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << ctrl;
    QTest::newRow("Ctrl+Shift+Up") << int(Qt::Key_Up) << (ctrl | shift);
    QTest::newRow("Ctrl+Alt+Shift+Left") << int(Qt::Key_Left) << (ctrl | alt | shift);
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl;
    QTest::newRow("Alt+X") << int(Qt::Key_X) << alt;
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << ctrl;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0;
    QTest::newRow("Meta+A") << int(Qt::Key_A) << int(Qt::MetaModifier);
    // Alt+Shift is also the modifier pair for column selection, so the unchanged selection checked
    // by the test matters in these rows.
    QTest::newRow("fold level 1") << int(Qt::Key_1) << (alt | shift);
    QTest::newRow("fold level 3") << int(Qt::Key_3) << (alt | shift);
    QTest::newRow("fold level 4") << int(Qt::Key_4) << (alt | shift);
    QTest::newRow("fold level 5") << int(Qt::Key_5) << (alt | shift);
    QTest::newRow("fold level 0") << int(Qt::Key_0) << (alt | shift);
    QTest::newRow("fold current") << int(Qt::Key_Insert) << (alt | shift);
    QTest::newRow("unfold current") << int(Qt::Key_Execute) << (alt | shift);
    QTest::newRow("markup word") << int(Qt::Key_M) << alt;
  }
  void unboundKeysChangeNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Load(Ed(), {"SELECT name", "FROM land", "WHERE x"});
    PutCaret(Ed(), 1, 4);
    // Text in the clipboard makes an unexpected paste visible as a change in the editor's text.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Compared again after the key, so that a key which only moves the caret or selects something
    // fails too, though it leaves text and undo count alone.
    const SelectionState before = Selection(Ed());
    // Sent as a plain event: QTest cannot type every key (Execute, for one).
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(&Ed(), &press);
    // Press and release form a pair as with a real key. Both events carry no text, so what is
    // tested is the key and its modifiers, not typed characters.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(&Ed(), &release);
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT name\r\nFROM land\r\nWHERE x\r\n"));
    QCOMPARE(Selection(Ed()), before);
    // Catches a command that edits the text and then arrives at the same text again; it would
    // still have left an undo step.
    QCOMPARE(Ed().UndoSteps(), 0);
  }

  void markupWordToggles() {
    Load(Ed(), {"abc"});
    QVERIFY(!Ed().MarkupWordActive());
    // The same key switches the state on and off; a fresh editor starts with it off.
    Key(Qt::Key_M, Qt::AltModifier);
    QVERIFY(Ed().MarkupWordActive());
    Key(Qt::Key_M, Qt::AltModifier);
    QVERIFY(!Ed().MarkupWordActive());
  }

  void copyCopiesOnlyTheSelection() {
    Load(Ed(), {"SELECT * FROM land"});
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Key(Qt::Key_C, Qt::ControlModifier);  // nothing selected: nothing copied
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Six steps from the start of the text select "SELECT". Copying keeps the selection, so the
    // seventh step below extends it by the blank instead of starting a new one.
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("SELECT"));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    // Ctrl+Insert is the second key for copying; the longer selection shows that it copied and
    // that the result of Ctrl+C was not merely still there.
    Key(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("SELECT "));
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT * FROM land\r\n"));
    // Copying must not count as an edit.
    QCOMPARE(Ed().UndoSteps(), 0);
  }

  void cutAndPaste() {
    Load(Ed(), {"ab cd"});
    for (int i = 0; i < 2; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral(" cd\r\n"));
    // The cut leaves the caret at the line start; End moves it so that the paste appends "ab"
    // behind " cd".
    Key(Qt::Key_End);
    Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral(" cdab\r\n"));
    // Shift+Insert is the second key for pasting. It adds another "ab", which also shows that
    // pasting does not empty the clipboard.
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), QStringLiteral(" cdabab\r\n"));
    // Selects the last "b", and Shift+Delete, the second key for cutting, both removes it and puts
    // it in the clipboard in place of "ab".
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), QStringLiteral(" cdaba\r\n"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("b"));
  }

  void lineBreaksAndInsertLine() {
    Load(Ed(), {"abcd"});
    PutCaret(Ed(), 0, 2);
    Key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("ab\r\ncd\r\n"));
    QCOMPARE(Ed().CaretY(), 1);
    QCOMPARE(Ed().CaretX(), 3);
    Key(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("ab\r\n\r\ncd\r\n"));
    QCOMPARE(Ed().CaretY(), 2);
    Key(Qt::Key_Enter);  // the keypad's Enter is Return
    QCOMPARE(Ed().Lines().Count(), 4);
  }

  void caretMovement_data() {
    // The rows give the caret's place after the key, column before line, both counted from 1.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("caretX");
    QTest::addColumn<int>("caretY");
    const int ctrl = Qt::ControlModifier;
    // From line 2, column 5 of "SELECT a,", "  name FROM", "land".
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << 4 << 2;
    QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 6 << 2;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 5 << 1;
    QTest::newRow("Down past the line end") << int(Qt::Key_Down) << 0 << 5 << 3;
    // Home goes to the very start of the line, column 1, and not to the first letter behind the
    // two blanks.
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << 1 << 2;
    QTest::newRow("End") << int(Qt::Key_End) << 0 << 12 << 2;
    // Starting inside "name", the caret goes to the start of that word, behind the two blanks, at
    // column 3.
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << 3 << 2;
    // The next word start is "FROM": two blanks, four letters and one blank precede it, so it
    // begins at column 8.
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << 8 << 2;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << 1 << 1;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << 5 << 3;
    QTest::newRow("Ctrl+PageUp") << int(Qt::Key_PageUp) << ctrl << 5 << 1;
    QTest::newRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << ctrl << 5 << 3;
  }
  void caretMovement() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, caretX);
    QFETCH(int, caretY);
    Load(Ed(), {"SELECT a,", "  name FROM", "land"});
    PutCaret(Ed(), 1, 4);
    QTest::keyClick(&Ed(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Ed().CaretX(), caretX);
    QCOMPARE(Ed().CaretY(), caretY);
    // Moves without Shift must leave nothing selected.
    QVERIFY(Ed().SendScintilla(S::SCI_GETSELECTIONEMPTY));
  }

  void rightMovesPastTheLineEnd() {
    Load(Ed(), {"ab"});
    PutCaret(Ed(), 0, 2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    // Column 2 is the end of "ab"; two more steps reach column 4, reported as 5.
    QCOMPARE(Ed().CaretX(), 5);
    // The gap is filled only now, when a letter is typed: two blanks for the columns 2 and 3, then
    // "x".
    QTest::keyClick(&Ed(), 'x');
    QCOMPARE(Ed().Text(), QStringLiteral("ab  x\r\n"));
  }

  void pageTopAndBottomUseTheView() {
    QStringList lines;
    for (int i = 0; i < 40; ++i) lines << QStringLiteral("line %1").arg(i);
    Load(Ed(), lines);
    // Shown because the test depends on a real view: what is on screen decides where the caret
    // goes.
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    Ed().SendScintilla(S::SCI_SETFIRSTVISIBLELINE, 10);
    PutCaret(Ed(), 12, 2);
    const long onScreen = Ed().SendScintilla(S::SCI_LINESONSCREEN);
    QVERIFY(onScreen > 2);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    // The lines in view are 10 to 10 + onScreen - 1 counted from 0, so the bottom one is 10 +
    // onScreen counted from 1. With six lines on screen that is 16.
    QCOMPARE(Ed().CaretY(), int(10 + onScreen));
    QCOMPARE(Ed().CaretX(), 3);
    Key(Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().CaretY(), 11);
    // From the bottom line to the top line of the view there are onScreen - 1 line breaks; six
    // lines make five.
    QCOMPARE(SelectedText(Ed()).count(u'\n'), int(onScreen - 1));
    Key(Qt::Key_Down, Qt::ControlModifier);  // scrolls the view by one line
    QCOMPARE(Ed().SendScintilla(S::SCI_GETFIRSTVISIBLELINE), 11L);
    // Twice, from 11 to 9, so that the view ends above where it started and scrolling up is seen
    // to work on its own.
    Key(Qt::Key_Up, Qt::ControlModifier);
    Key(Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(Ed().SendScintilla(S::SCI_GETFIRSTVISIBLELINE), 9L);
    QCOMPARE(Ed().Text().count(QStringLiteral("\r\n")), 40);
  }

  void selectionModes() {
    // SelectedText() separates lines with a bare "\n", whereas Text() ends them with "\r\n"; hence
    // the different forms in the expected values below.
    Load(Ed(), {"abcd", "efgh", "ijkl"});
    // Normal: Shift moves select a stream of text.
    PutCaret(Ed(), 0, 1);
    // From column 1 of the first line down to column 1 of the second, then one step right: the
    // rest of the first line, its break and "ef".
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(SelectedText(Ed()), QStringLiteral("bcd\nef"));
    // Alt+Shift always selects a column.
    PutCaret(Ed(), 0, 1);
    Key(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(Ed().SendScintilla(S::SCI_SELECTIONISRECTANGLE));
    Key(Qt::Key_C, Qt::ControlModifier);
    // Two steps right from column 1 cover columns 1 and 2 on both rows. The copied block ends its
    // last row with a line break too; carriage returns are removed so that the comparison does not
    // depend on the kind of break.
    QCOMPARE(QApplication::clipboard()->text().remove(u'\r'), QStringLiteral("bc\nfg\n"));
    // Column mode: Shift moves select columns too, down to the editor's end.
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().SelectionMode(), smColumn);
    // The mode stays on when the caret is placed anew, so the plain Shift+Right that follows
    // already starts a column selection.
    PutCaret(Ed(), 0, 2);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_End, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(Ed().SendScintilla(S::SCI_SELECTIONISRECTANGLE));
    QCOMPARE(Ed().CaretY(), 3);
    // Line mode: whole lines.
    Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().SelectionMode(), smLine);
    PutCaret(Ed(), 0, 2);
    // Although the caret starts in the middle of "abcd", both lines are selected from start to
    // end.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(SelectedText(Ed()), QStringLiteral("abcd\nefgh"));
    QVERIFY(!Ed().SendScintilla(S::SCI_SELECTIONISRECTANGLE));
    // Back to normal mode, where one Shift+Right again selects the single letter "f" and not its
    // line.
    Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().SelectionMode(), smNormal);
    PutCaret(Ed(), 1, 1);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(SelectedText(Ed()), QStringLiteral("f"));
    Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedText(Ed()), QStringLiteral("abcd\nefgh\nijkl"));
    // Changing modes, selecting and copying must leave the text as it was loaded.
    QCOMPARE(Ed().Text(), QStringLiteral("abcd\r\nefgh\r\nijkl\r\n"));
  }

  // In line mode a selection is whole lines, each with its line break (the
  // text's last line with the one it would have): Delete, Backspace and
  // Ctrl+X take them out with their breaks, Ctrl+C copies them so, typing
  // replaces them; undo brings the text back. Lines "a", "bb", "ccc", "dd";
  // the selection from `line` down `down` lines with Shift+Down.
  void lineSelection_data() {
    // A negative down selects upwards. how names the key to press, or is the text to type. A
    // clipboard of "-" means that it must be left untouched.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("down");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("caretY");
    QTest::newRow("Delete two lines") << 1 << 1 << "Delete" << "a\r\ndd\r\n" << "-" << 2;
    QTest::newRow("Backspace two lines") << 1 << 1 << "Backspace" << "a\r\ndd\r\n" << "-" << 2;
    QTest::newRow("Delete the first line") << 0 << 1 << "Delete" << "ccc\r\ndd\r\n" << "-" << 1;
    QTest::newRow("Delete down to the last line") << 2 << 1 << "Delete" << "a\r\nbb\r\n" << "-" << 2;
    QTest::newRow("Delete every line") << 0 << 3 << "Delete" << "" << "-" << 1;
    QTest::newRow("copy two lines") << 1 << 1 << "Ctrl+C" << "a\r\nbb\r\nccc\r\ndd\r\n" << "bb\nccc\n" << 3;
    // The last line is copied with a line break as well, so the clipboard holds two whole lines
    // wherever they came from.
    QTest::newRow("copy the last line") << 2 << 1 << "Ctrl+C" << "a\r\nbb\r\nccc\r\ndd\r\n" << "ccc\ndd\n" << 4;
    QTest::newRow("cut two lines") << 1 << 1 << "Ctrl+X" << "a\r\ndd\r\n" << "bb\nccc\n" << 2;
    // The break of "ccc" goes with the selection, so "x" lands at the start of the following line
    // and gives "xdd".
    QTest::newRow("typing over two lines") << 1 << 1 << "x" << "a\r\nxdd\r\n" << "-" << 2;
    // No line follows the selection here, so "x" gets a line of its own after "bb".
    QTest::newRow("typing over the last lines") << 2 << 1 << "x" << "a\r\nbb\r\nx\r\n" << "-" << 3;
    // Shift+Up from "ccc" reaches "bb", and both lines go: the line the selection started on
    // counts as selected too.
    QTest::newRow("one line, selected upwards") << 2 << -1 << "Delete" << "a\r\ndd\r\n" << "-" << 2;
  }
  void lineSelection() {
    QFETCH(int, line);
    QFETCH(int, down);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(int, caretY);
    Load(Ed(), {"a", "bb", "ccc", "dd"});
    const QString before = Ed().Text();
    // The marker that the rows expect back where neither copy nor cut is pressed.
    QApplication::clipboard()->setText(QStringLiteral("-"));
    // Line mode has to be on before the Shift moves, since the mode decides what they select.
    Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    PutCaret(Ed(), line, 1);
    for (int i = 0; i < std::abs(down); ++i) Key(down > 0 ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
    if (how == u"Delete") Key(Qt::Key_Delete);
    else if (how == u"Backspace") Key(Qt::Key_Backspace);
    else if (how == u"Ctrl+C") Key(Qt::Key_C, Qt::ControlModifier);
    else if (how == u"Ctrl+X") Key(Qt::Key_X, Qt::ControlModifier);
    else QTest::keyClicks(&Ed(), how);
    QCOMPARE(Ed().Text(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(Ed().CaretY(), caretY);
    // The copying rows change nothing, so there is no undo step to count or take back.
    if (text == before) return;
    QCOMPARE(Ed().UndoSteps(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), before);
  }

  // Page Up and Page Down move view and caret by the lines shown in full,
  // alone and in their selecting forms; the view stops at the first and last
  // page, the caret at the first and last line. 60 lines, the view from
  // `top` with the caret `below` lines under it.
  void pageKeys_data() {
    // top may lie beyond the last page: 60 asks for a line after the last one and so ends up on
    // the last page.
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("below");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int shift = Qt::ShiftModifier, altShift = Qt::AltModifier | Qt::ShiftModifier;
    const int down = Qt::Key_PageDown, up = Qt::Key_PageUp;
    QTest::newRow("Page Down at the top") << 0 << 2 << down << 0;
    QTest::newRow("Page Down in the middle") << 20 << 2 << down << 0;
    QTest::newRow("Page Down on the last page") << 60 << 2 << down << 0;
    QTest::newRow("Page Up at the top") << 0 << 2 << up << 0;
    QTest::newRow("Page Up in the middle") << 20 << 2 << up << 0;
    QTest::newRow("Page Up at the end") << 60 << 2 << up << 0;
    QTest::newRow("Shift+Page Down in the middle") << 20 << 2 << down << shift;
    QTest::newRow("Shift+Page Up at the end") << 60 << 2 << up << shift;
    QTest::newRow("Shift+Page Down on the last page") << 60 << 2 << down << shift;
    QTest::newRow("Alt+Shift+Page Down in the middle") << 20 << 2 << down << altShift;
    QTest::newRow("Alt+Shift+Page Up at the top") << 0 << 2 << up << altShift;
  }
  void pageKeys() {
    QFETCH(int, top);
    QFETCH(int, below);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // Built by the first row and kept for the rest. QVERIFY waits until the window is exposed, so
    // that the count of visible lines is taken from a real view.
    if (!FShown) {
      FShown = std::make_unique<TSynEdit>(96, nullptr);
      FShown->resize(400, 140);
      FShown->show();
      QVERIFY(QTest::qWaitForWindowExposed(FShown.get()));
    }
    TSynEdit& ed = *FShown;
    QStringList lines;
    for (int i = 0; i < 60; ++i) lines << QStringLiteral("line %1").arg(i);
    // The editor is shared between rows, so loading again replaces what the last row left behind.
    Load(ed, lines);
    const long page = ed.SendScintilla(S::SCI_LINESONSCREEN);
    // Makes sure that the caret, two lines below the top, stands inside the view before the key is
    // pressed; otherwise placing it could move the view.
    QVERIFY(page > 2);
    const long lastTop = 60 - page;
    ed.SendScintilla(S::SCI_SETFIRSTVISIBLELINE, top);
    // Read back instead of using top, because the editor limits the request: with a page of 7,
    // asking for 60 gives 53.
    const long first = ed.SendScintilla(S::SCI_GETFIRSTVISIBLELINE);
    const long from = first + below;
    PutCaret(ed, int(from), 3);
    const int step = key == Qt::Key_PageDown ? 1 : -1;
    QTest::keyClick(&ed, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    // View and caret are limited separately. With a page of 7, Page Down from a view at 20 gives
    // 27 and takes the caret from 22 to 29. On the last page the view stays at 53 while the caret
    // still goes from 55 to 59, not 62.
    QCOMPARE(ed.SendScintilla(S::SCI_GETFIRSTVISIBLELINE), std::clamp(first + step * page, 0L, lastTop));
    QCOMPARE(ed.CaretY() - 1, int(std::clamp(from + step * page, 0L, 59L)));
    QCOMPARE(ed.CaretX(), 4);
    // The distance really covered, which is less than a page at either end of the text. The
    // selection checks below use it: a stream over that many lines holds as many breaks, a column
    // selection has one range per row and so one more.
    const long movedBy = std::abs(ed.CaretY() - 1 - from);
    if (modifiers == 0) QVERIFY(ed.SendScintilla(S::SCI_GETSELECTIONEMPTY));
    else if (modifiers == Qt::ShiftModifier) QCOMPARE(SelectedText(ed).count(u'\n'), int(movedBy));
    else QCOMPARE(ed.SendScintilla(S::SCI_GETSELECTIONS), movedBy + 1);
  }

  // Ctrl+Tab and Ctrl+Shift+Tab lead out of the editor along the tab order;
  // Tab and Shift+Tab stay the editor's own.
  void ctrlTabLeavesTheEditor_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("text");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << "after" << "ab\r\n";
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Tab) << (ctrl | shift) << "before" << "ab\r\n";
    // Qt may report Tab with Shift held as Key_Backtab, so both forms have to lead to the button
    // before the editor.
    QTest::newRow("Ctrl+Shift+Tab as Backtab") << int(Qt::Key_Backtab) << (ctrl | shift) << "before" << "ab\r\n";
    // From column 1, behind "a", seven blanks are put in, so that "b" moves to column 8.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "editor" << "a       b\r\n";
    // With nothing selected, Shift+Tab changes no text and, unlike Ctrl+Shift+Tab, keeps the focus
    // in the editor.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << "editor" << "ab\r\n";
  }
  void ctrlTabLeavesTheEditor() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(QString, text);
    // Built once for all rows. The waiting matters more than the drawing here: a widget can hold
    // the keyboard focus only while its window is active.
    if (!FWindow) {
      FWindow = std::make_unique<QWidget>();
      auto* before = new QPushButton(QStringLiteral("before"), FWindow.get());
      auto* editor = new TSynEdit(96, FWindow.get());
      auto* after = new QPushButton(QStringLiteral("after"), FWindow.get());
      before->setObjectName(QStringLiteral("before"));
      editor->setObjectName(QStringLiteral("editor"));
      after->setObjectName(QStringLiteral("after"));
      // The order is set explicitly, before, editor, after, so the expected focus does not rest on
      // the order in which the widgets were created.
      QWidget::setTabOrder(before, editor);
      QWidget::setTabOrder(editor, after);
      FWindow->show();
      QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    }
    // Finds the editor by its type, which works as long as the window holds just one TSynEdit.
    auto* ed = FWindow->findChild<TSynEdit*>();
    Load(*ed, {"ab"});
    PutCaret(*ed, 0, 1);
    // The row before may have moved the focus to a button, so each row starts by taking it back.
    // The change can arrive late, hence the check that retries.
    ed->setFocus();
    QTRY_VERIFY(ed->hasFocus());
    QTest::keyClick(ed, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    // The object names given above stand in for the widgets, which lets the table name the
    // expected one as text.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(ed->Text(), text);
  }

  void typingReplacesTheSelection() {
    Load(Ed(), {"SELECT x FROM t"});
    PutCaret(Ed(), 0, 7);
    // Selects the "x" at column 7; typing the star replaces it and leaves the caret behind the
    // star.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&Ed(), '*');
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT * FROM t\r\n"));
    // Selects from behind the star back to the line start, "SELECT *", which Delete removes as a
    // whole.
    Key(Qt::Key_Home, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    QCOMPARE(Ed().Text(), QStringLiteral(" FROM t\r\n"));
  }

  // Over a column selection of three rows (Alt+Shift+arrows), each row
  // takes the edit; undo takes it back in one step.
  void columnSelectionEdits_data() {
    // column and width describe the block, and width 0 is a caret on all three rows. edit is a
    // verb and, after the first blank, its argument.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::newRow("type") << 1 << 2 << "type X" << "aXd\r\neXh\r\niXl\r\n";
    QTest::newRow("type two") << 1 << 2 << "type XY" << "aXYd\r\neXYh\r\niXYl\r\n";
    // Each row receives the whole pasted text, not a share of it.
    QTest::newRow("paste") << 1 << 2 << "paste XY" << "aXYd\r\neXYh\r\niXYl\r\n";
    QTest::newRow("Delete") << 1 << 2 << "delete" << "ad\r\neh\r\nil\r\n";
    QTest::newRow("Backspace") << 1 << 2 << "backspace" << "ad\r\neh\r\nil\r\n";
    QTest::newRow("type into an empty column") << 1 << 0 << "type X" << "aXbcd\r\neXfgh\r\niXjkl\r\n";
    QTest::newRow("paste into an empty column") << 1 << 0 << "paste XY" << "aXYbcd\r\neXYfgh\r\niXYjkl\r\n";
    // With nothing selected, Delete takes the letter after the caret on each row, "b", "f" and
    // "j"; Backspace in the next row takes the one before it.
    QTest::newRow("Delete an empty column") << 1 << 0 << "delete" << "acd\r\negh\r\nikl\r\n";
    QTest::newRow("Backspace an empty column") << 1 << 0 << "backspace" << "bcd\r\nfgh\r\njkl\r\n";
    // The two blanks in the edit are the separator and a blank to type. That blank is held at the
    // end of all three rows until the "X" after it makes it part of the text.
    QTest::newRow("blank then a letter at the line ends") << 4 << 0 << "type  X"
                                                          << "abcd X\r\nefgh X\r\nijkl X\r\n";
    // On each row "XY" replaces the two letters after the column, so "abcd" becomes "aXYd".
    QTest::newRow("overwrite an empty column") << 1 << 0 << "overwrite XY" << "aXYd\r\neXYh\r\niXYl\r\n";
    // A line break removes the block on every row, then breaks the caret's.
    QTest::newRow("Enter") << 1 << 2 << "key Return" << "ad\r\neh\r\ni\r\nl\r\n";
    QTest::newRow("Ctrl+M") << 1 << 2 << "key Ctrl+M" << "ad\r\neh\r\ni\r\nl\r\n";
    QTest::newRow("keypad Enter") << 1 << 2 << "key Enter" << "ad\r\neh\r\ni\r\nl\r\n";
  }
  void columnSelectionEdits() {
    QFETCH(int, column);
    QFETCH(int, width);
    QFETCH(QString, edit);
    QFETCH(QString, text);
    Load(Ed(), {"abcd", "efgh", "ijkl"});
    PutCaret(Ed(), 0, column);
    // Two steps down make three rows, with the caret on the last; that is why a line break splits
    // "il" and not "ad".
    Key(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    for (int i = 0; i < width; ++i) Key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    // Without a blank this is -1. left(-1) and mid(0) then both return the whole string, so
    // "delete" and "backspace" still arrive as words[0].
    const qsizetype space = edit.indexOf(u' ');
    const QStringList words = {edit.left(space), edit.mid(space + 1)};
    // Pressed after the selection is made, which also shows that changing the mode keeps the
    // column selection.
    if (words[0] == u"overwrite") Key(Qt::Key_Insert);
    if (words[0] == u"type" || words[0] == u"overwrite") QTest::keyClicks(&Ed(), words[1]);
    else if (words[0] == u"paste") {
      QApplication::clipboard()->setText(words[1]);
      Key(Qt::Key_V, Qt::ControlModifier);
    } else if (words[0] == u"key") {
      if (words[1] == u"Return") Key(Qt::Key_Return);
      else if (words[1] == u"Enter") Key(Qt::Key_Enter, Qt::KeypadModifier);
      else Key(Qt::Key_M, Qt::ControlModifier);
      // Removing the block on three rows and breaking one of them must together be a single undo
      // step.
      QCOMPARE(Ed().UndoSteps(), 1);
    } else if (words[0] == u"delete") Key(Qt::Key_Delete);
    else Key(Qt::Key_Backspace);
    QCOMPARE(Ed().Text(), text);
    while (Ed().UndoSteps() > 0) Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("abcd\r\nefgh\r\nijkl\r\n"));
  }

  // A NUL in the pasted text is kept with all that follows it.
  void pastedNulKeepsTheRest() {
    Load(Ed(), {"ab"});
    PutCaret(Ed(), 0, 2);
    QTest::keyClick(&Ed(), ' ');  // a held blank: the caret stands past the line end
    // Holds both kinds of break: "\r\n", and a lone "\r" before "y", which arrives in the text as
    // "\r\n".
    const QString pasted = QStringLiteral("1") + QChar(0) + QStringLiteral("2\r\nFROM x\ry");
    QApplication::clipboard()->setText(pasted);
    Key(Qt::Key_V, Qt::ControlModifier);
    // The held blank becomes real once text follows it, hence "ab 1".
    QCOMPARE(Ed().Text(), QStringLiteral("ab 1") + QChar(0) + QStringLiteral("2\r\nFROM x\r\ny\r\n"));
    // The caret ends behind the pasted text: after "y" on the third line.
    QCOMPARE(Ed().CaretY(), 3);
    QCOMPARE(Ed().CaretX(), 2);
    // Over a selection it replaces the selection.
    Key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("1") + QChar(0) + QStringLiteral("2\r\nFROM x\r\ny\r\n"));
    // One undo for each paste: the first brings back what the second paste replaced, the next
    // leaves "ab".
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("ab\r\n"));
  }

  void bookmarks() {
    Load(Ed(), {"one", "two", "three", "four"});
    PutCaret(Ed(), 1, 2);
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    // BookmarkLine() counts lines from 0, so 1 is the line that CaretY() calls 2.
    QCOMPARE(Ed().BookmarkLine(3), 1);
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_3, Qt::ControlModifier);
    // The jump restores the column as well as the line: the mark was set at column 2, reported as
    // 3.
    QCOMPARE(Ed().CaretY(), 2);
    QCOMPARE(Ed().CaretX(), 3);
    // The mark moves with its line.
    PutCaret(Ed(), 0, 0);
    Key(Qt::Key_Return);
    QCOMPARE(Ed().BookmarkLine(3), 2);
    Key(Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(Ed().CaretY(), 3);
    // Setting it again on its own line removes it; unset marks go nowhere.
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    // -1 stands for a mark that is not set. The caret was on the mark's line after the jump above,
    // which is what makes the key remove it.
    QCOMPARE(Ed().BookmarkLine(3), -1);
    PutCaret(Ed(), 0, 0);
    Key(Qt::Key_3, Qt::ControlModifier);
    Key(Qt::Key_7, Qt::ControlModifier);
    QCOMPARE(Ed().CaretY(), 1);
    // A bookmark set elsewhere moves there.
    Key(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    PutCaret(Ed(), 4, 1);
    Key(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().BookmarkLine(0), 4);
    // The empty first line comes from the Return above; the digit keys pressed with Ctrl must not
    // have typed anything.
    QCOMPARE(Ed().Text(), QStringLiteral("\r\none\r\ntwo\r\nthree\r\nfour\r\n"));
  }

  void blockIndent() {
    Load(Ed(), {"a", "", "  b", "c"});
    PutCaret(Ed(), 0, 0);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);  // ends at the start of line 4: "c" stays
    Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    // Two blanks are added to each line that has text. The empty line stays empty and gets no
    // blanks.
    QCOMPARE(Ed().Text(), QStringLiteral("  a\r\n\r\n    b\r\nc\r\n"));
    QCOMPARE(Ed().UndoSteps(), 1);
    // The first press undoes the indent, the second takes the two blanks that "b" was loaded with.
    // "a" has none left by then and stays as it is. The selection has to survive each command for
    // the next one to reach the same lines.
    Key(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().Text(), QStringLiteral("a\r\n\r\nb\r\nc\r\n"));
    Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);  // with lines selected: unindent
    QCOMPARE(Ed().Text(), QStringLiteral("a\r\n\r\nb\r\nc\r\n"));
  }

  void matchBracketJumps() {
    Load(Ed(), {"SELECT (a + (b))", "FROM t"});
    // Column 8 lies right behind the outer "(" at column 7, so the bracket before the caret
    // counts. Its partner is at column 15, and the caret lands behind it at 16, reported as 17;
    // the inner pair is skipped.
    PutCaret(Ed(), 0, 8);
    Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().CaretX(), 17);  // after the outer ")"
    Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Ed().CaretX(), 9);   // and back after the outer "("
    PutCaret(Ed(), 1, 2);
    Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);  // no bracket: stays
    QCOMPARE(Ed().CaretX(), 3);
    QCOMPARE(Ed().CaretY(), 2);
  }
};

// Nothing refers to this object by name; constructing it during static initialisation is its whole
// use. The include after it brings in the moc output that Q_OBJECT requires when a class is
// defined in a source file and not in a header.
static RegisterEditorTest<EditorKeysTest> registerEditorKeysTest;

#include "EditorKeysTest.moc"
