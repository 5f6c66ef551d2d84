// QScintilla's public slots undo(), redo(), paste() and cut(), called as any
// connected action would call them: they keep the editor's rules.
#include "EditorTestSupport.h"

#include "TSynEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include <memory>

class EditorSlotsTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TSynEdit> FEditor;
  TSynEdit& Ed() { return *FEditor; }
  QsciScintilla* Base() { return FEditor.get(); }

  // Each letter one step: a slot of the base class (u undo, r redo, p paste,
  // x cut), or a key (Y Ctrl+Y, W Ctrl+Shift+Left, ' ' a typed blank).
  void Run(const QString& script) {
    for (const QChar c : script) {
      switch (c.unicode()) {
        case 'u': Base()->undo(); break;
        case 'r': Base()->redo(); break;
        case 'p': Base()->paste(); break;
        case 'x': Base()->cut(); break;
        case 'Y': QTest::keyClick(&Ed(), Qt::Key_Y, Qt::ControlModifier); break;
        case 'W': QTest::keyClick(&Ed(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier); break;
        case ' ': QTest::keyClick(&Ed(), ' '); break;
        default: QFAIL("unknown step");
      }
    }
  }

private slots:
  void init() {
    FEditor = std::make_unique<TSynEdit>(96, nullptr);
    FEditor->resize(400, 140);
  }
  void cleanup() { FEditor.reset(); }

  void slotsTakeTheEditorsPaths_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretX");
    QTest::addColumn<int>("caretY");
    const QString nul = QStringLiteral("1") + QChar(0) + QStringLiteral("2");
    // Undo puts the caret back where it stood before the deletion.
    QTest::newRow("undo restores the caret") << QStringList{"a", "bb", "c"} << 1 << 1 << QString() << "Yu"
                                             << "a\r\nbb\r\nc\r\n" << 2 << 2;
    QTest::newRow("redo after undo") << QStringList{"a", "bb", "c"} << 1 << 1 << QString() << "Yur"
                                     << "a\r\nc\r\n" << 1 << 2;
    // The only line deleted, undone and redone: the editor holds no line.
    QTest::newRow("redo leaves no line") << QStringList{"SELECT "} << 0 << 3 << QString() << "Yur" << "" << 1 << 1;
    // A NUL in the clipboard keeps all that follows it.
    QTest::newRow("paste with a NUL") << QStringList{"ab"} << 0 << 2 << nul << "p"
                                      << "ab" + nul + "\r\n" << 6 << 1;
    // The pasted lines' trailing blanks go within the paste's undo step.
    QTest::newRow("paste trims") << QStringList{""} << 0 << 0 << "a  \r\nb  " << "p" << "a\r\nb\r\n" << 4 << 2;
    QTest::newRow("paste trims, undone") << QStringList{""} << 0 << 0 << "a  \r\nb  " << "pu" << "\r\n" << 1 << 1;
    // A held blank goes in before the pasted text, as with Ctrl+V.
    QTest::newRow("paste after a held blank") << QStringList{"ab"} << 0 << 2 << "c" << " p" << "ab c\r\n" << 5 << 1;
    // Cutting the last word leaves a blank at the end: it goes too, and the
    // caret keeps its column past the line end.
    QTest::newRow("cut trims") << QStringList{"a bc"} << 0 << 4 << QString() << "Wx" << "a\r\n" << 3 << 1;
    QTest::newRow("cut trims, undone") << QStringList{"a bc"} << 0 << 4 << QString() << "Wxu" << "a bc\r\n" << 5 << 1;
  }
  void slotsTakeTheEditorsPaths() {
    QFETCH(QStringList, lines);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, clipboard);
    QFETCH(QString, script);
    QFETCH(QString, text);
    QFETCH(int, caretX);
    QFETCH(int, caretY);
    Load(Ed(), lines);
    PutCaret(Ed(), line, column);
    QApplication::clipboard()->setText(clipboard);
    Run(script);
    QCOMPARE(Ed().Text(), text);
    QCOMPARE(Ed().CaretX(), caretX);
    QCOMPARE(Ed().CaretY(), caretY);
  }

  // The undo limit holds for the slot as for the key.
  void undoSlotKeepsTheLimit() {
    Load(Ed(), {"x"});
    PutCaret(Ed(), 0, 1);
    for (int i = 0; i < TSynEdit::MaxUndo + 6; ++i) Ed().ExecuteCommand(ecLineBreak);
    for (int i = 0; i < TSynEdit::MaxUndo + 50; ++i) Base()->undo();
    QCOMPARE(Ed().Lines().Count(), 7);
    QCOMPARE(Ed().UndoSteps(), 0);
    QCOMPARE(Ed().RedoSteps(), TSynEdit::MaxUndo);
    for (int i = 0; i < TSynEdit::MaxUndo + 50; ++i) Base()->redo();
    QCOMPARE(Ed().Lines().Count(), TSynEdit::MaxUndo + 7);
    QCOMPARE(Ed().UndoSteps(), TSynEdit::MaxUndo);
  }
};

static RegisterEditorTest<EditorSlotsTest> registerEditorSlotsTest;

#include "EditorSlotsTest.moc"
