// What the editor shows: settings, SQL colouring, font sizes, bracket
// emphasis, scroll bars, the popup menu and the accessible text.
#include "EditorTestSupport.h"
#include "TokenLetters.h"

#include "TSynEdit.h"
#include "TSynSQLSyn.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QFontInfo>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <vector>

using S = QsciScintillaBase;

namespace {


// The style of every byte of line `line`, as letters (see SqlTokenizerTest).
QString StyleMask(TSynEdit& editor, int line) {
  // Scintilla styles lazily, so the whole text is coloured first. Without this, SCI_GETSTYLEAT
  // could return styles left from before the last edit.
  editor.SendScintilla(S::SCI_COLOURISE, 0L, -1L);
  const long start = editor.SendScintilla(S::SCI_POSITIONFROMLINE, line);
  // The line end position lies before the CR and LF, so the mask has exactly one letter per byte
  // of visible text.
  const long end = editor.SendScintilla(S::SCI_GETLINEENDPOSITION, line);
  QString mask;
  // The style number stored with a byte is also the numeric value of its SqlTokenKind, which is
  // why a plain cast turns it into a letter.
  for (long p = start; p < end; ++p) mask += QLatin1Char(KindLetter(static_cast<SqlTokenKind>(editor.SendScintilla(S::SCI_GETSTYLEAT, p))));
  return mask;
}

// Everything a style decides about how its text is drawn.
struct StyleLook {
  QByteArray font;
  long size, weight, italic, underline, fore, back, eolFilled, letterCase, visible;
  // The defaulted comparison covers every member, so a property added to the struct is compared
  // without further work, provided LookOf fills it in the same order.
  friend bool operator==(const StyleLook&, const StyleLook&) = default;
};

// Reads the look from the control's live style table, not from the highlighter, so it shows what
// would be drawn at the moment of the call.
StyleLook LookOf(TSynEdit& editor, long style) {
  auto get = [&](int message) { return editor.SendScintilla(message, style); };
  QByteArray font(64, '\0');
  editor.SendScintilla(S::SCI_STYLEGETFONT, style, font.data());
  // The 64 byte buffer is cut at the first NUL, leaving the font name alone. The remaining values
  // follow the order of the members in StyleLook.
  return {font.left(static_cast<int>(qstrlen(font.constData()))),
          get(S::SCI_STYLEGETSIZEFRACTIONAL), get(S::SCI_STYLEGETWEIGHT), get(S::SCI_STYLEGETITALIC),
          get(S::SCI_STYLEGETUNDERLINE), get(S::SCI_STYLEGETFORE), get(S::SCI_STYLEGETBACK),
          get(S::SCI_STYLEGETEOLFILLED), get(S::SCI_STYLEGETCASE), get(S::SCI_STYLEGETVISIBLE)};
}

// The first byte of line `line` that is not drawn in the look of the token
// the tokenizer finds there, or -1.
int FirstByteOffLook(TSynEdit& editor, int line) {
  // Compares looks and not style numbers: a byte with another style number passes if that style
  // draws exactly the same. Only bytes covered by a token are checked.
  editor.SendScintilla(S::SCI_COLOURISE, 0L, -1L);
  SqlLineState state = SqlLineState::Normal;
  std::vector<SqlToken> tokens;
  for (int l = 0; l <= line; ++l) {
    tokens.clear();
    state = TokenizeSqlLine(editor.Lines().Strings(l).toStdString(), state, tokens);
  }
  // Token starts count bytes of the UTF-8 line, so adding the line's start position gives a
  // document position. The returned offset is again relative to the line.
  const long start = editor.SendScintilla(S::SCI_POSITIONFROMLINE, line);
  for (const SqlToken& t : tokens) {
    const StyleLook look = LookOf(editor, static_cast<long>(t.kind));
    for (int p = t.start; p < t.start + t.length; ++p)
      if (!(LookOf(editor, editor.SendScintilla(S::SCI_GETSTYLEAT, start + p)) == look)) return p;
  }
  return -1;
}

// QScintilla hands Qt font weights to the control as negative numbers.
bool IsBold(const TSynEdit& editor, long style) {
  // Text counts as bold from a weight of 600 on; the normal weight of 400 stays below that.
  return std::abs(editor.SendScintilla(S::SCI_STYLEGETWEIGHT, style)) >= 600;
}

}  // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so no test
// sees text, caret, font or undo steps of another. The class is declared in a .cpp file, which is
// why the .moc file is included at the end.
class EditorLookTest : public QObject {
  Q_OBJECT

private:
  // Declared before the editor, so that it is destroyed after it: members go in reverse order, the
  // same order that cleanup() uses.
  std::unique_ptr<TSynSQLSyn> FHighlighter;
  std::unique_ptr<TSynEdit> FEditor;
  // Valid only between init() and cleanup(); outside them the pointer is empty.
  TSynEdit& Ed() { return *FEditor; }

private slots:
  void init() {
    FHighlighter = std::make_unique<TSynSQLSyn>();
    FHighlighter->SetEnabled(false);  // as stored with the window: colours all the same
    // 96 is the resolution that the font sizes below are reckoned with: a height of 16 pixels is
    // 16 * 72 / 96 = 12 points.
    FEditor = std::make_unique<TSynEdit>(96, nullptr);
    // The size is kept small on purpose: the tests on scrolling need 50 lines to be too high and
    // 200 characters to be too wide for it.
    FEditor->resize(400, 140);
    FEditor->SetHighlighter(FHighlighter.get());
  }
  void cleanup() {
    // The editor goes first, while its highlighter still exists. A test may have reset the
    // highlighter already; a second reset() does nothing.
    FEditor.reset();
    FHighlighter.reset();
  }

  void storedSettings() {
    // Gutter of 12 pixels: 1 white, 1 grey, a 10 pixel strip in the button face colour.
    const long widths[] = {1, 1, 10, 0, 0};
    long total = 0;
    // All five margins are checked, the two unused ones for a width of 0, so that 1 + 1 + 10 is
    // the whole gutter.
    for (int m = 0; m < 5; ++m) {
      QCOMPARE(Ed().SendScintilla(S::SCI_GETMARGINWIDTHN, m), widths[m]);
      QCOMPARE(Ed().SendScintilla(S::SCI_GETMARGINMASKN, m), 0L);  // no marks, bookmarks included
      total += Ed().SendScintilla(S::SCI_GETMARGINWIDTHN, m);
    }
    QCOMPARE(total, 12L);
    QCOMPARE(Ed().marginBackgroundColor(0), QColor(Qt::white));
    QCOMPARE(Ed().marginBackgroundColor(1), QColor(128, 128, 128));
    QCOMPARE(Ed().marginBackgroundColor(2), QApplication::palette().color(QPalette::Button));
    QCOMPARE(Ed().edgeMode(), QsciScintilla::EdgeLine);
    QCOMPARE(Ed().edgeColumn(), 80);
    QCOMPARE(Ed().edgeColor(), QColor(192, 192, 192));
    QCOMPARE(Ed().SendScintilla(S::SCI_GETCARETLINEVISIBLE), 0L);
    QCOMPARE(Ed().tabWidth(), 8);
    QCOMPARE(Ed().indentationWidth(), 2);
    QVERIFY(!Ed().indentationsUseTabs());
    // The option is a set of flags. Masking it checks the one that lets the user move the caret
    // past the line end and leaves the others open.
    QCOMPARE(Ed().SendScintilla(S::SCI_GETVIRTUALSPACEOPTIONS) & S::SCVS_USERACCESSIBLE, long(S::SCVS_USERACCESSIBLE));
    QCOMPARE(Ed().SendScintilla(S::SCI_GETHSCROLLBAR), 0L);
    QVERIFY(!Ed().isReadOnly());
    QVERIFY(Ed().InsertMode());
    QVERIFY(!Ed().acceptDrops());
    QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETBACK, long(S::STYLE_DEFAULT)), 0xFFFFFFL);  // white (BGR)
  }

  void colouring_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("masks");
    QTest::newRow("reserved in any case") << QStringList{"select SELECT SeLeCt"}
                                          << QStringList{"KKKKKK_KKKKKK_KKKKKK"};
    QTest::newRow("longer words plain") << QStringList{"selected select1 my_select"}
                                        << QStringList{"IIIIIIII_IIIIIII_IIIIIIIII"};
    QTest::newRow("comments") << QStringList{"-- select", "/* select */"}
                              << QStringList{"CCCCCCCCC", "CCCCCCCCCCCC"};
    // The quotes belong to the string and the @ to the variable: 8 bytes of S, a blank, then 7
    // bytes of V. A reserved word inside either is not marked as one.
    QTest::newRow("string and variable") << QStringList{"'select' @select"} << QStringList{"SSSSSSSS_VVVVVVV"};
    // The middle line is a reserved word by itself but stays a comment, because the state from the
    // line above is still open. On the last line only the two bytes of the closing mark are C.
    QTest::newRow("block comment over lines") << QStringList{"/* a", "select", "*/ select"}
                                              << QStringList{"CCCC", "CCCCCC", "CC_KKKKKK"};
    // A number ends at the first letter even without a blank, so the 1 is N and the six letters
    // after it are a reserved word.
    QTest::newRow("number then word") << QStringList{"1select"} << QStringList{"NKKKKKK"};
  }
  void colouring() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, masks);
    Load(Ed(), lines);
    // All lines are loaded before the first is checked, so that each line is coloured in the
    // context of those above it.
    for (int i = 0; i < lines.size(); ++i) QCOMPARE(StyleMask(Ed(), i), masks[i]);
  }

  // Comments and strings of hundreds of bytes on a line are drawn exactly as
  // short ones, also after typing in them and after a change of font.
  void longRunsLookAsShortOnes_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("line");
    // 42 characters repeated 20 times make a run of 840 bytes. The double blanks and the brackets
    // are there because they must not break the look inside a comment or string.
    const QString words = QStringLiteral("nur  grosse Laender (mit [Klammern]) und  ").repeated(20);
    QTest::newRow("line comment") << QStringList{"select a -- " + words} << 0;
    QTest::newRow("block comment") << QStringList{"/* " + words + "*/ select 'a b'"} << 0;
    QTest::newRow("block comment over lines") << QStringList{"select /* a", words, words + "*/ b"} << 2;
    QTest::newRow("string") << QStringList{"select '" + words + "' as x"} << 0;
    QTest::newRow("string over lines") << QStringList{"select 'a", words + "' b"} << 1;
    QTest::newRow("double-quoted string") << QStringList{"select \"" + words + "\" c"} << 0;
    QTest::newRow("unterminated double quote") << QStringList{"select \"" + words} << 0;
    // The opposite case: 25 characters repeated 40 times give 1000 bytes with many changes of
    // style and no long run.
    QTest::newRow("many short tokens") << QStringList{QStringLiteral("select 'a b' /* c */ -1, ").repeated(40)} << 0;
  }
  void longRunsLookAsShortOnes() {
    QFETCH(QStringList, lines);
    QFETCH(int, line);
    Load(Ed(), lines);
    QCOMPARE(FirstByteOffLook(Ed(), line), -1);
    // Column 200 lies inside the long run in the rows that have one, so the typed text splits it
    // and forces a restyle in its middle.
    PutCaret(Ed(), line, 200);
    QTest::keyClicks(&Ed(), "x y  ");
    QCOMPARE(FirstByteOffLook(Ed(), line), -1);
    // Both sides of the comparison read the new font, so this finds bytes whose style was left out
    // when the font changed.
    Ed().Font().SetSize(20);
    QCOMPARE(FirstByteOffLook(Ed(), line), -1);
  }

  void stylesAreBoldItalicAndUncoloured() {
    Load(Ed(), {"select"});
    // Style 0 serves as the reference: the text colour has to be the same for every token kind,
    // whatever colour that is.
    const long fore = Ed().SendScintilla(S::SCI_STYLEGETFORE, 0L);
    for (int style = 0; style < kSqlTokenKindCount; ++style) {
      // Comparing two truth values tests both directions: reserved words must be bold and every
      // other kind must not be. The next check does the same for italics and comments.
      QCOMPARE(IsBold(Ed(), style), style == int(SqlTokenKind::ReservedWord));
      QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETITALIC, style) != 0, style == int(SqlTokenKind::Comment));
      QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETFORE, style), fore);
      QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETBACK, style), 0xFFFFFFL);  // white (BGR)
    }
  }

  // An edit restyles from its line on: opening a comment reaches the lines
  // below, closing it gives them back.
  void restylesWhenTheStateChanges() {
    Load(Ed(), {"select a", "from b", "where c"});
    QCOMPARE(StyleMask(Ed(), 2), QStringLiteral("KKKKK_I"));
    PutCaret(Ed(), 0, 0);
    QTest::keyClicks(&Ed(), "/*");
    QCOMPARE(StyleMask(Ed(), 1), QStringLiteral("CCCCCC"));
    QCOMPARE(StyleMask(Ed(), 2), QStringLiteral("CCCCCCC"));
    PutCaret(Ed(), 1, 6);
    QTest::keyClicks(&Ed(), "*/");
    QCOMPARE(StyleMask(Ed(), 1), QStringLiteral("CCCCCCCC"));
    QCOMPARE(StyleMask(Ed(), 2), QStringLiteral("KKKKK_I"));
    // Backspace takes away only the slash. The comment is open again, and the line below must turn
    // back although it was not edited.
    QTest::keyClick(&Ed(), Qt::Key_Backspace);
    QCOMPARE(StyleMask(Ed(), 2), QStringLiteral("CCCCCCC"));
  }

  void plainWithoutHighlighter() {
    Ed().SetHighlighter(nullptr);
    Load(Ed(), {"select"});
    Ed().SendScintilla(S::SCI_COLOURISE, 0L, -1L);
    QVERIFY(!IsBold(Ed(), 0));
    QCOMPARE(Ed().SendScintilla(S::SCI_GETSTYLEAT, 0L), 0L);
    // Setting the highlighter again has to colour the text already there, without another Load().
    Ed().SetHighlighter(FHighlighter.get());
    QCOMPARE(StyleMask(Ed(), 0), QStringLiteral("KKKKKK"));
    // A highlighter destroyed first detaches itself.
    FHighlighter.reset();
    QCOMPARE(Ed().Highlighter(), nullptr);
    // The editor must go on working after the highlighter is gone; the letter lands in front
    // because the caret stands at the start after Load().
    QTest::keyClick(&Ed(), 'x');
    QCOMPARE(Ed().Text(), QStringLiteral("xselect\r\n"));
  }

  void fontSizeAndHeight() {
    QCOMPARE(Ed().Font().Name(), QStringLiteral("Courier New"));
    QCOMPARE(Ed().Font().Height(), -16);
    QCOMPARE(Ed().Font().Size(), 12);
    QCOMPARE(Ed().DrawnFont().pixelSize(), 16);
    QVERIFY(QFontInfo(Ed().DrawnFont()).fixedPitch());
    // The height stays at 16 pixels and only the points change with the resolution: 16 * 72 / 120
    // = 9.6, rounded to 10, and 16 * 72 / 144 = 8.
    QCOMPARE(TSynEdit(120, nullptr).Font().Size(), 10);
    QCOMPARE(TSynEdit(144, nullptr).Font().Size(), 8);
  }

  void fontChangeKeepsTextCaretAndHistory() {
    Load(Ed(), {"select a", "from b"});
    PutCaret(Ed(), 1, 2);
    // Selects the "o" of "from", so that typing replaces it and gives "frXm b". The selection made
    // afterwards runs backwards, and the font change must keep that direction too.
    QTest::keyClick(&Ed(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&Ed(), 'X');
    QTest::keyClick(&Ed(), Qt::Key_Left, Qt::ShiftModifier);
    const SelectionState selection = Selection(Ed());
    const long lineHeight = Ed().SendScintilla(S::SCI_TEXTHEIGHT, 0L);
    Ed().Font().SetSize(20);
    // 20 * 96 / 72 = 26.67, rounded to 27 pixels. The minus sign is kept for heights that come
    // from a positive size.
    QCOMPARE(Ed().Font().Height(), -27);
    QCOMPARE(Ed().DrawnFont().pixelSize(), 27);
    QVERIFY(Ed().SendScintilla(S::SCI_TEXTHEIGHT, 0L) > lineHeight);
    QCOMPARE(Ed().Text(), QStringLiteral("select a\r\nfrXm b\r\n"));
    QCOMPARE(Selection(Ed()), selection);
    // Replacing the selected letter is one step, and the font change must add none.
    QCOMPARE(Ed().UndoSteps(), 1);
    // Every style, the bracket one included, got the new font.
    const long size = Ed().SendScintilla(S::SCI_STYLEGETSIZEFRACTIONAL, 0L);
    for (int style = 1; style < kSqlTokenKindCount; ++style)
      QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETSIZEFRACTIONAL, style), size);
    QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETSIZEFRACTIONAL, long(S::STYLE_BRACELIGHT)), size);
    // Reading the size and adding one must not drift through rounding: 27 pixels are 20.25 points,
    // read as 20, and 21 points are exactly 28 pixels.
    Ed().Font().SetSize(Ed().Font().Size() + 1);
    QCOMPARE(Ed().Font().Size(), 21);
  }

  // No bounds: small and negative sizes give heights the widget still draws.
  void tinyAndNegativeSizes_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("height");
    QTest::newRow("1") << 1 << -1;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-1") << -1 << 1;
    // The height is the size times 96 / 72, rounded and with its sign turned: -2 gives 2.67 and so
    // 3, while 100000 gives -133333.
    QTest::newRow("-2") << -2 << 3;
    QTest::newRow("-40") << -40 << 53;
    QTest::newRow("huge") << 100000 << -133333;
  }
  void tinyAndNegativeSizes() {
    QFETCH(int, size);
    QFETCH(int, height);
    Load(Ed(), {"select 1"});
    Ed().Font().SetSize(size);
    QCOMPARE(Ed().Font().Height(), height);
    QCOMPARE(Ed().Font().Size(), size);
    // The stored font keeps the odd values, and only the font used for drawing is held between 1
    // and 4096 pixels.
    QVERIFY(Ed().DrawnFont().pixelSize() >= 1);
    QVERIFY(Ed().DrawnFont().pixelSize() <= 4096);
    Ed().show();
    // A hidden widget does not paint, so the window has to be exposed before repaint() can try the
    // extreme font.
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    Ed().repaint();
    QTest::keyClick(&Ed(), 'x');
    QCOMPARE(Ed().Text(), QStringLiteral("xselect 1\r\n"));
  }

  void bracketEmphasis_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("bracket");  // -1: none
    QTest::addColumn<int>("partner");
    QTest::newRow(")( between") << ")(" << 1 << -1 << -1;
    QTest::newRow("after closing") << "(a)" << 3 << 2 << 0;
    QTest::newRow("nested") << "((a))" << 1 << 0 << 4;
    // The caret stands between "=" and the first quote. The character before it is no bracket, so
    // the one after it, at 2, counts. In the nested row the one before the caret wins over the one
    // after it.
    QTest::newRow("quotes") << "x='ab'" << 2 << 2 << 5;
    QTest::newRow("no partner") << "(a" << 1 << -1 << -1;
    // Past the line end a held blank stands before the caret.
    QTest::newRow("past the line end") << "(a)" << 4 << -1 << -1;
  }
  void bracketEmphasis() {
    QFETCH(QString, line);
    QFETCH(int, caret);
    QFETCH(int, bracket);
    QFETCH(int, partner);
    Load(Ed(), {line});
    QTest::keyClick(&Ed(), Qt::Key_End);
    // The caret is moved by keys from the line end, so the emphasis has to follow real caret
    // movement. At most one of the two loops runs: a caret of 4 in "(a)" needs one step to the
    // right into virtual space.
    for (int i = line.size(); i > caret; --i) QTest::keyClick(&Ed(), Qt::Key_Left);
    for (int i = line.size(); i < caret; ++i) QTest::keyClick(&Ed(), Qt::Key_Right);
    const auto emphasis = Ed().BracketEmphasis();
    QCOMPARE(emphasis.has_value(), bracket >= 0);
    if (emphasis) {
      QCOMPARE(emphasis->first, bracket);
      QCOMPARE(emphasis->second, partner);
    }
  }

  void emphasisIsBoldInTheTextColours() {
    Load(Ed(), {"(a) -- (b)"});
    PutCaret(Ed(), 0, 0);
    QTest::keyClick(&Ed(), Qt::Key_Right);
    QVERIFY(Ed().BracketEmphasis().has_value());
    const long brace = S::STYLE_BRACELIGHT;
    QVERIFY(IsBold(Ed(), brace));
    QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETITALIC, brace), 0L);
    QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETFORE, brace), Ed().SendScintilla(S::SCI_STYLEGETFORE, 0L));
    QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETBACK, brace), 0xFFFFFFL);
    // A pair inside a comment keeps the comment's italic.
    QTest::keyClick(&Ed(), Qt::Key_End);
    QCOMPARE(Ed().BracketEmphasis(), (std::optional<std::pair<int, int>>{{9, 7}}));
    QCOMPARE(Ed().SendScintilla(S::SCI_STYLEGETITALIC, brace), 1L);
    // Three steps would leave the caret at 7, still touching the opening bracket. The fourth
    // brings it to 6, where neither neighbour is a bracket.
    for (int i = 0; i < 4; ++i) QTest::keyClick(&Ed(), Qt::Key_Left);  // between "-" and " "
    QVERIFY(!Ed().BracketEmphasis().has_value());
  }

  void verticalBarOnlyWhenNeeded() {
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    Load(Ed(), {QString(300, QLatin1Char('x'))});
    // Pending layout work must run first, or the checks for hidden bars would pass simply because
    // nothing had been updated yet.
    QApplication::processEvents();
    QVERIFY(!Ed().verticalScrollBar()->isVisible());
    QVERIFY(!Ed().horizontalScrollBar()->isVisible());
    QStringList many;
    for (int i = 0; i < 50; ++i) many << QString(300, QLatin1Char('y'));
    Load(Ed(), many);
    QApplication::processEvents();
    QTRY_VERIFY(Ed().verticalScrollBar()->isVisible());
    QVERIFY(!Ed().horizontalScrollBar()->isVisible());
  }

  // Without a horizontal scroll bar the view is scrolled sideways only as
  // far as the shown lines and the caret need.
  void sidewaysOnlyAsFarAsNeeded_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<bool>("backAtColumnOne");
    QTest::newRow("short line typed over a long one") << "SELECT * FROM land" << true << true;
    QTest::newRow("typing at the end of the long line") << "xyz" << false << false;
  }
  void sidewaysOnlyAsFarAsNeeded() {
    QFETCH(QString, typed);
    QFETCH(bool, selectAll);
    QFETCH(bool, backAtColumnOne);
    Load(Ed(), {QStringLiteral("SELECT ") + QString(200, u'x')});
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    QTest::keyClick(&Ed(), Qt::Key_End);
    // The view must really be scrolled before the typing starts; otherwise an offset of 0 later on
    // would prove nothing.
    QTRY_VERIFY(Ed().SendScintilla(S::SCI_GETXOFFSET) > 0);
    if (selectAll) QTest::keyClick(&Ed(), Qt::Key_A, Qt::ControlModifier);
    // The editor corrects the offset when Scintilla reports the typed text,
    // in its own slot, which was connected first and so runs first.
    bool reported = false;
    // The flag only ever goes from false to true, so a later report without changed content cannot
    // clear it.
    const auto watch = connect(&Ed(), &QsciScintillaBase::SCN_UPDATEUI, this,
                               [&](int updated) { reported = reported || (updated & S::SC_UPDATE_CONTENT) != 0; });
    QTest::keyClicks(&Ed(), typed);
    const long caret = Ed().SendScintilla(S::SCI_GETCURRENTPOS);
    // The caret counts as shown when it stands right of the 12 pixel gutter and inside the
    // viewport.
    auto caretShown = [&] {
      const long x = Ed().SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, caret);
      return x >= 12 && x < Ed().viewport()->width();
    };
    QTRY_VERIFY(reported);
    // The slot writes to a local variable by reference, so it is disconnected as soon as it has
    // done its work.
    disconnect(watch);
    if (backAtColumnOne)
      QTRY_COMPARE(Ed().SendScintilla(S::SCI_GETXOFFSET), 0L);
    else
      QVERIFY(Ed().SendScintilla(S::SCI_GETXOFFSET) > 0);
    QVERIFY(caretShown());
  }

  void popupMenuInsteadOfTheControlsOwn() {
    Load(Ed(), {"select"});
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    const QPoint at = Ed().viewport()->rect().center();
    // An open menu is a window of its own, so looking through the top-level widgets would also
    // find one that the control had opened itself.
    auto anyMenuVisible = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w) && w->isVisible()) return true;
      return false;
    };
    QContextMenuEvent withoutMenu(QContextMenuEvent::Mouse, at, Ed().viewport()->mapToGlobal(at));
    QApplication::sendEvent(Ed().viewport(), &withoutMenu);
    QVERIFY(!anyMenuVisible());
    QMenu menu;
    menu.addAction(QStringLiteral("Eintrag"));
    Ed().SetPopupMenu(&menu);
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, at, Ed().viewport()->mapToGlobal(at));
    // sendEvent() has to return while the menu is still open; a menu run in a blocking loop would
    // hold the test here.
    QApplication::sendEvent(Ed().viewport(), &mouse);
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, at, Ed().viewport()->mapToGlobal(at));
    QApplication::sendEvent(Ed().viewport(), &keyboard);
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
    QCOMPARE(Ed().Text(), QStringLiteral("select\r\n"));
  }

  // From the keyboard the menu opens below the caret on its first item, and
  // while open it is a child of the application's accessible interface.
  void keyboardOpensThePopupAtTheCaret_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << 0;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }
  void keyboardOpensThePopupAtTheCaret() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Load(Ed(), {"select", "from land"});
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    QMenu menu;
    // The separator comes first so that opening on the first item means skipping it. It still
    // counts as an accessible child, which makes "Erster" child 1 of 3.
    QAction* separator = menu.addSeparator();
    QAction* first = menu.addAction(QStringLiteral("Erster"));
    menu.addAction(QStringLiteral("Zweiter"));
    Ed().SetPopupMenu(&menu);
    PutCaret(Ed(), 1, 4);
    QTest::keyClick(&Ed(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(menu.activeAction(), first);
    QVERIFY(menu.activeAction() != separator);
    const long position = Ed().SendScintilla(S::SCI_GETCURRENTPOS);
    const QPoint caret(int(Ed().SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, position)),
                       int(Ed().SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, position)));
    const int lineHeight = int(Ed().SendScintilla(S::SCI_TEXTHEIGHT, 1L));
    // Scintilla gives the top of the caret's line in viewport coordinates. One line height further
    // down is where the menu's upper left corner belongs, so the menu does not cover that line.
    const QPoint below = Ed().viewport()->mapToGlobal(caret + QPoint(0, lineHeight));
    QCOMPARE(menu.pos(), below);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(&menu);
    const int index = application->indexOfChild(popup);
    QVERIFY(index >= 0);
    QCOMPARE(application->child(index), popup);
    QCOMPARE(popup->parent(), application);
    QCOMPARE(popup->childCount(), 3);
    QCOMPARE(popup->child(1)->text(QAccessible::Name), QStringLiteral("Erster"));
    // Pressed through the interface, the item runs and the menu closes.
    QSignalSpy triggered(first, &QAction::triggered);
    popup->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!menu.isVisible());
    // The menu is a child of the application only while it is open; after closing, the lookup must
    // fail.
    QCOMPARE(application->indexOfChild(popup), -1);
    QCOMPARE(Ed().Text(), QStringLiteral("select\r\nfrom land\r\n"));
  }

  // The overwrite caret covers the character cell; the insert caret is a line.
  void overwriteCaretIsABlock() {
    Load(Ed(), {"a b"});
    Ed().SendScintilla(S::SCI_SETCARETPERIOD, 0L);  // no blinking
    Ed().show();
    // The caret is drawn only in a focused editor, so the window must be active before its pixels
    // are measured.
    QApplication::setActiveWindow(&Ed());
    Ed().setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&Ed()));
    PutCaret(Ed(), 0, 1);  // before the blank: the cell holds no glyph
    // Measures which part of the cell after the caret is darker than middle grey. The first and
    // last pixel columns are left out, to keep the thin insert caret and the neighbouring letter
    // from counting.
    auto darkShare = [this] {
      const long x = Ed().SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, 1L);
      const long y = Ed().SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, 1L);
      const long w = Ed().SendScintilla(S::SCI_TEXTWIDTH, long(S::STYLE_DEFAULT), " ");
      const long h = Ed().SendScintilla(S::SCI_TEXTHEIGHT, 0L);
      const QImage image = Ed().viewport()->grab().toImage();
      int dark = 0, all = 0;
      for (long py = y; py < y + h; ++py)
        for (long px = x + 1; px < x + w - 1; ++px, ++all)
          if (qGray(image.pixel(int(px), int(py))) < 128) ++dark;
      return double(dark) / all;
    };
    QVERIFY(darkShare() < 0.3);
    QTest::keyClick(&Ed(), Qt::Key_Insert);
    // The limits of 0.3 and 0.7 lie far apart, so smoothed edges cannot make a line pass for a
    // block or the reverse.
    QVERIFY2(darkShare() > 0.7, QByteArray::number(darkShare()));
  }

  void ctrlWheelDoesNotZoom() {
    Load(Ed(), {"select"});
    // An angle of 120 is one notch of the wheel, which Scintilla would normally take as a zoom
    // step while Ctrl is held.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Ed().viewport(), &wheel);
    QCOMPARE(Ed().SendScintilla(S::SCI_GETZOOM), 0L);
  }

  void accessibleText() {
    Load(Ed(), {"SELECT ", "FROM land"});
    Ed().show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&Ed());
    QVERIFY(iface);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 17);
    // The end offset is exclusive, so 0 to 6 gives the six letters without what follows them.
    QCOMPARE(text->text(0, 6), QStringLiteral("SELECT"));
  }
};

// A static object, so its constructor runs before main() and the class needs no mention elsewhere.
static RegisterEditorTest<EditorLookTest> registerEditorLookTest;

#include "EditorLookTest.moc"
