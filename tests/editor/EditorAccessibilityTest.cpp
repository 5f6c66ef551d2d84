// What assistive technology reads of the editor and does to it, through
// Qt's accessibility interfaces: attributes, extents, offsets in UTF-16
// code units and edits through the interface. (The change events need an
// active platform accessibility, which the offscreen platform does not have.)
#include "EditorTestSupport.h"

#include "TSynEdit.h"
#include "TSynSQLSyn.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QtTest>

#include <memory>
#include <vector>

using S = QsciScintillaBase;

namespace {

// "name:value;" pairs as a map.
QMap<QString, QString> Attributes(QAccessibleTextInterface* text, int offset, int& start, int& end) {
  QMap<QString, QString> map;
  for (const QString& pair : text->attributes(offset, &start, &end).split(u';', Qt::SkipEmptyParts)) {
    const qsizetype colon = pair.indexOf(u':');
    map.insert(pair.left(colon), pair.mid(colon + 1));
  }
  return map;
}

}  // namespace

class EditorAccessibilityTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TSynSQLSyn> FHighlighter;
  std::unique_ptr<TSynEdit> FEditor;
  TSynEdit& Ed() { return *FEditor; }
  QAccessibleInterface* Iface() { return QAccessible::queryAccessibleInterface(FEditor.get()); }
  QAccessibleTextInterface* Text() { return Iface()->textInterface(); }

private slots:
  void init() {
    FHighlighter = std::make_unique<TSynSQLSyn>();
    FEditor = std::make_unique<TSynEdit>(96, nullptr);
    FEditor->setAccessibleName(QStringLiteral("SQL-Abfrage"));
    FEditor->resize(400, 140);
    FEditor->SetHighlighter(FHighlighter.get());
  }
  void cleanup() {
    FEditor.reset();
    FHighlighter.reset();
  }

  void nameRoleAndInterfaces() {
    QAccessibleInterface* iface = Iface();
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("SQL-Abfrage"));
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(iface->state().editable);
    QVERIFY(iface->state().multiLine);
    QVERIFY(iface->textInterface());
    QVERIFY(iface->editableTextInterface());
    // The text is the whole of it: no unnamed viewport or scroll bar inside,
    // and a point on the text finds no part of it.
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    QCOMPARE(iface->childCount(), 0);
    const QPoint inside = Ed().viewport()->mapToGlobal(Ed().viewport()->rect().center());
    QCOMPARE(iface->childAt(inside.x(), inside.y()), nullptr);
  }

  // Each character reads in the look it is drawn in, with the run of
  // characters drawn alike around it (within its line).
  void attributes_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("runStart");
    QTest::addColumn<int>("runEnd");
    // SELECT name -- läuft\nFROM (land)
    QTest::newRow("reserved word") << 2 << "bold" << "normal" << 0 << 6;
    QTest::newRow("plain word") << 8 << "normal" << "normal" << 7 << 11;
    QTest::newRow("comment") << 17 << "normal" << "italic" << 12 << 20;
    QTest::newRow("reserved word, line 2") << 22 << "bold" << "normal" << 21 << 25;
    QTest::newRow("emphasised bracket") << 26 << "bold" << "normal" << 26 << 27;
    QTest::newRow("word inside the brackets") << 28 << "normal" << "normal" << 27 << 31;
    QTest::newRow("end reads as the last character") << 32 << "bold" << "normal" << 31 << 32;
  }
  void attributes() {
    QFETCH(int, offset);
    QFETCH(QString, weight);
    QFETCH(QString, style);
    QFETCH(int, runStart);
    QFETCH(int, runEnd);
    Load(Ed(), {"SELECT name -- läuft", "FROM (land)"});
    PutCaret(Ed(), 1, 5);  // before "(": the pair is emphasised
    Ed().ExecuteCommand(ecRight);
    Ed().ExecuteCommand(ecLeft);
    QVERIFY(Ed().BracketEmphasis().has_value());
    QCOMPARE(Text()->characterCount(), 32);
    int start = -1, end = -1;
    const auto attrs = Attributes(Text(), offset, start, end);
    QCOMPARE(attrs.value(QStringLiteral("font-weight")), weight);
    QCOMPARE(attrs.value(QStringLiteral("font-style")), style);
    QCOMPARE(attrs.value(QStringLiteral("font-size")), QStringLiteral("12pt"));
    QCOMPARE(attrs.value(QStringLiteral("font-family")), u'"' + Ed().DrawnFont().family() + u'"');
    QCOMPARE(attrs.value(QStringLiteral("color")), QStringLiteral("rgb(0,0,0)"));
    QCOMPARE(attrs.value(QStringLiteral("background-color")), QStringLiteral("rgb(255,255,255)"));
    QCOMPARE(start, runStart);
    QCOMPARE(end, runEnd);
  }

  // The size is the font's point size, through every font command's change.
  void sizeFollowsTheFont_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("bigger") << 13;
    QTest::newRow("smaller") << 11;
    QTest::newRow("presentation") << 20;
    QTest::newRow("normal") << 12;
  }
  void sizeFollowsTheFont() {
    QFETCH(int, size);
    Load(Ed(), {"SELECT name"});
    Ed().Font().SetSize(20);
    Ed().Font().SetSize(size);
    int start, end;
    for (const int offset : {0, 8})
      QCOMPARE(Attributes(Text(), offset, start, end).value(QStringLiteral("font-size")), QStringLiteral("%1pt").arg(size));
  }

  // Each character has its own cell, where Scintilla draws it: one after the
  // other along a line, the next line below; a character outside the BMP is
  // two code units and one cell.
  void characterExtents() {
    Load(Ed(), {"SELECT x\xc3\xa4\xf0\x9d\x84\x9e" "b", "FROM land"});
    Ed().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Ed()));
    // S E L E C T _ x ä 𝄞(2) b \n F R O M
    QCOMPARE(Text()->characterCount(), 13 + 9);
    const QPoint origin = Ed().viewport()->mapToGlobal(QPoint(0, 0));
    const QImage drawn = Ed().viewport()->grab().toImage();
    const long bytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 10, 14, 15, 16, 17, 18, 19};
    const int offsets[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    QRect previous;
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
      const QRect r = Text()->characterRect(offsets[i]);
      QVERIFY2(!r.isEmpty(), qPrintable(QString::number(offsets[i])));
      const QPoint at(int(Ed().SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, bytes[i])),
                      int(Ed().SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, bytes[i])));
      QCOMPARE(r.topLeft() - origin, at);
      if (offsets[i] == 10) {
        QCOMPARE(r, previous);  // the second half of the pair
        continue;
      }
      if (i > 0 && offsets[i] != 13) QCOMPARE(r.left(), previous.right() + 1);
      if (offsets[i] == 13) QCOMPARE(r.top(), previous.bottom() + 1);
      // A letter's cell holds dark pixels of its glyph (the blank, the line
      // break and the symbol, which the font may lack, aside).
      if (offsets[i] != 6 && offsets[i] != 9 && offsets[i] != 12) {
        const QRect cell = r.translated(-origin);
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
          for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(drawn.pixel(x, y)) < 128) ++dark;
        QVERIFY2(dark > 0, qPrintable(QString::number(offsets[i])));
      }
      previous = r;
    }
    QCOMPARE(Text()->offsetAtPoint(Text()->characterRect(14).center()), 14);
    QVERIFY(Text()->characterRect(22).isEmpty());
  }

  void textCaretAndSelectionInCodeUnits() {
    Load(Ed(), {"SELECT 'ä\xf0\x9d\x84\x9e'", "FROM land"});
    QCOMPARE(Text()->characterCount(), 12 + 10);
    QCOMPARE(Text()->text(8, 11), QStringLiteral("ä\U0001D11E"));
    QCOMPARE(Text()->text(12, -1), QStringLiteral("\nFROM land"));
    QCOMPARE(Iface()->text(QAccessible::Value), QStringLiteral("SELECT 'ä\U0001D11E'\nFROM land"));
    PutCaret(Ed(), 1, 2);
    QCOMPARE(Text()->cursorPosition(), 15);
    Text()->setCursorPosition(11);
    QCOMPARE(Ed().SendScintilla(S::SCI_GETCURRENTPOS), 14L);  // the byte after the pair
    Text()->setSelection(0, 13, 17);
    QCOMPARE(SelectedText(Ed()), QStringLiteral("FROM"));
    QCOMPARE(Text()->selectionCount(), 1);
    int start, end;
    Text()->selection(0, &start, &end);
    QCOMPARE(start, 13);
    QCOMPARE(end, 17);
    Text()->removeSelection(0);
    QCOMPARE(Text()->selectionCount(), 0);
  }

  // The caret stands where it is drawn, after the blanks held at its line's
  // end, and the text has them: the caret's offset, the line it is on and
  // the offsets after it agree. Lines "SELECT name", "", "FROM land"; in the
  // script T Tab, E End, < Left, > Right, v Down, the rest typed.
  void heldBlanksAsDrawn_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("caretX");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("lineText");
    QTest::newRow("Tab on the empty line") << 1 << 0 << "T" << 8 << 19 << "       ";
    QTest::newRow("within the held blanks") << 1 << 0 << "T<<<" << 5 << 16 << "       ";
    QTest::newRow("past the held blanks") << 1 << 0 << "T>>" << 10 << 19 << "       ";
    QTest::newRow("blanks typed at a line end") << 0 << 11 << "  " << 14 << 13 << "SELECT name  ";
    QTest::newRow("End after them") << 0 << 11 << "  <<<E" << 14 << 13 << "SELECT name  ";
    QTest::newRow("gone with the caret") << 0 << 11 << "  v" << 14 << 12 << "";
    QTest::newRow("no blanks held") << 2 << 4 << "" << 5 << 17 << "FROM land";
  }
  void heldBlanksAsDrawn() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, script);
    QFETCH(int, caretX);
    QFETCH(int, cursor);
    QFETCH(QString, lineText);
    Load(Ed(), {"SELECT name", "", "FROM land"});
    PutCaret(Ed(), line, column);
    for (const QChar c : script) {
      if (c == u'T') QTest::keyClick(&Ed(), Qt::Key_Tab);
      else if (c == u'E') QTest::keyClick(&Ed(), Qt::Key_End);
      else if (c == u'<') QTest::keyClick(&Ed(), Qt::Key_Left);
      else if (c == u'>') QTest::keyClick(&Ed(), Qt::Key_Right);
      else if (c == u'v') QTest::keyClick(&Ed(), Qt::Key_Down);
      else QTest::keyClick(&Ed(), c.toLatin1());
    }
    QCOMPARE(Ed().CaretX(), caretX);
    QCOMPARE(Text()->cursorPosition(), cursor);
    int start = -1, end = -1;
    QCOMPARE(Text()->textAtOffset(cursor, QAccessible::LineBoundary, &start, &end).remove(u'\n'), lineText);
    // The offsets after the line move on by the held blanks.
    const int held = lineText.size() - Ed().Lines()[Ed().CaretY() - 1].size();
    QCOMPARE(Text()->characterCount(), 22 + held);
    QCOMPARE(Text()->text(13 + held, 17 + held), QStringLiteral("FROM"));
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT name\r\n\r\nFROM land\r\n"));
  }

  // Offsets among held blanks put the caret there, and text put in there
  // comes after the blanks before it.
  void placesAmongHeldBlanks() {
    Load(Ed(), {"SELECT name", "", "FROM land"});
    PutCaret(Ed(), 1, 0);
    QTest::keyClick(&Ed(), Qt::Key_Tab);
    Text()->setCursorPosition(15);
    QCOMPARE(Ed().CaretY(), 2);
    QCOMPARE(Ed().CaretX(), 4);
    QCOMPARE(Text()->cursorPosition(), 15);
    Text()->setSelection(0, 13, 17);
    QCOMPARE(Text()->selectionCount(), 1);
    int start, end;
    Text()->selection(0, &start, &end);
    QCOMPARE(start, 13);
    QCOMPARE(end, 17);
    Iface()->editableTextInterface()->insertText(17, QStringLiteral("x"));
    QCOMPARE(Ed().Text(), QStringLiteral("SELECT name\r\n     x\r\nFROM land\r\n"));
  }

  // Edits through the interface are the user's: the query text follows,
  // blanks left at a line's end go, and each is one step of undo.
  void edits_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::newRow("replace the whole text") << "replace" << 0 << -1 << "SELECT 1" << "SELECT 1\r\n";
    QTest::newRow("set the whole text") << "set" << 0 << 0 << "SELECT 2" << "SELECT 2\r\n";
    QTest::newRow("set with CR LF") << "set" << 0 << 0 << "SELECT *\r\nFROM land" << "SELECT *\r\nFROM land\r\n";
    QTest::newRow("set with a trailing blank") << "set" << 0 << 0 << "SELECT * " << "SELECT *\r\n";
    QTest::newRow("set empty") << "set" << 0 << 0 << "" << "\r\n";
    QTest::newRow("replace a word") << "replace" << 14 << 18 << "stadt" << "SELECT *\r\nFROM stadtä\r\n";
    QTest::newRow("insert after a multi-byte letter") << "insert" << 19 << 19 << "x" << "SELECT *\r\nFROM landäx\r\n";
    QTest::newRow("delete leaving a blank at the end") << "delete" << 14 << 19 << "" << "SELECT *\r\nFROM\r\n";
  }
  void edits() {
    QFETCH(QString, how);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(QString, query);
    Load(Ed(), {"SELECT *", "FROM landä"});
    const QString before = Ed().Text();
    QAccessibleEditableTextInterface* edit = Iface()->editableTextInterface();
    if (to < 0) to = Text()->characterCount();
    if (how == u"replace") edit->replaceText(from, to, text);
    else if (how == u"set") Iface()->setText(QAccessible::Value, text);
    else if (how == u"insert") edit->insertText(from, text);
    else edit->deleteText(from, to);
    QCOMPARE(Ed().Text(), query);
    QCOMPARE(Ed().UndoSteps(), 1);
    Ed().ExecuteCommand(ecUndo);
    QCOMPARE(Ed().Text(), before);
  }
};

static RegisterEditorTest<EditorAccessibilityTest> registerEditorAccessibilityTest;

#include "EditorAccessibilityTest.moc"
