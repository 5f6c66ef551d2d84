// The SQL editor on a 10,000-line text: the tokenizer alone, the first full
// colouring, typing in the middle of the text (key, restyle and repaint of
// the view), opening and closing a block comment near the top, and the
// bracket search at its worst (an unmatched bracket on the first line).
// Prints the figures and the ratios 10,000 lines / 100 lines; an editor that
// restyles incrementally keeps the typing ratios near 1. The same typing in
// a bare QScintilla control is the baseline: QScintilla's accessibility code
// counts the characters from the start of the text to the caret on every
// update of the view, which no editor built on it avoids.
// Then single keys typed in the middle of one long line (50,000 and 265,000
// characters of code, of one comment, of an INSERT's values): the median
// time of a key with its repaint, beside the time a key may take there and
// the bare control's.
//
//   editor_bench [lines]    (default 10000; runs offscreen)

#include "EditorText.h"
#include "SqlTokenizer.h"
#include "TSynEdit.h"
#include "TSynSQLSyn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using S = QsciScintillaBase;
using bench::LongLine;
using bench::LongLineContent;
using bench::QueryLines;

void Load(TSynEdit& editor, const std::vector<std::string>& lines) {
  editor.Lines().Clear();
  for (const std::string& l : lines) editor.Lines().Add(QString::fromStdString(l));
}

void Press(TSynEdit& editor, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&editor, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&editor, &release);
}

double TokenizeMs(const std::vector<std::string>& lines, int passes, std::size_t& bytes) {
  std::vector<SqlToken> tokens;
  QElapsedTimer t;
  t.start();
  std::size_t total = 0;
  for (int p = 0; p < passes; ++p) {
    SqlLineState state = SqlLineState::Normal;
    for (const std::string& l : lines) {
      tokens.clear();
      state = TokenizeSqlLine(l, state, tokens);
      total += l.size();
    }
  }
  bytes = total / static_cast<std::size_t>(passes);
  return static_cast<double>(t.nsecsElapsed()) / 1e6 / passes;
}

struct EditorFigures {
  double fullColourMs, keyUs, commentUs, endMs, bracketUs;
};

EditorFigures MeasureEditor(int lineCount) {
  TSynSQLSyn highlighter;
  TSynEdit editor(96, nullptr);
  editor.resize(636, 140);
  editor.SetHighlighter(&highlighter);
  editor.show();
  Load(editor, QueryLines(lineCount));
  QApplication::processEvents();
  EditorFigures f{};
  QElapsedTimer t;

  t.start();
  editor.SendScintilla(S::SCI_COLOURISE, 0L, -1L);
  f.fullColourMs = static_cast<double>(t.nsecsElapsed()) / 1e6;

  // Typing in the middle: each key edits, the view is restyled and repainted.
  const int middle = lineCount / 2;
  editor.SendScintilla(S::SCI_GOTOLINE, middle);
  editor.SendScintilla(S::SCI_SCROLLCARET);
  editor.repaint();
  const QString typed = QStringLiteral("SELECT name FROM land WHERE x = 1 ");
  const int keys = 400;
  t.start();
  for (int i = 0; i < keys; ++i) {
    const QChar c = typed[i % typed.size()];
    Press(editor, c.toUpper().unicode(), QString(c));
    editor.repaint();
  }
  f.keyUs = static_cast<double>(t.nsecsElapsed()) / 1e3 / keys;

  // A block comment opened and closed on the first line: the whole view
  // changes, the rest of the text waits until it is shown.
  editor.SendScintilla(S::SCI_GOTOLINE, 0L);
  editor.SendScintilla(S::SCI_SCROLLCARET);
  editor.repaint();
  const int rounds = 50;
  t.start();
  for (int i = 0; i < rounds; ++i) {
    Press(editor, Qt::Key_Slash, QStringLiteral("/"));
    Press(editor, Qt::Key_Asterisk, QStringLiteral("*"));
    editor.repaint();
    Press(editor, Qt::Key_Backspace);
    Press(editor, Qt::Key_Backspace);
    editor.repaint();
  }
  f.commentUs = static_cast<double>(t.nsecsElapsed()) / 1e3 / rounds;

  // Jumping to the end after such an edit styles everything once.
  Press(editor, Qt::Key_Slash, QStringLiteral("/"));
  Press(editor, Qt::Key_Asterisk, QStringLiteral("*"));
  t.start();
  editor.ExecuteCommand(ecEditorBottom);
  editor.repaint();
  f.endMs = static_cast<double>(t.nsecsElapsed()) / 1e6;

  // The bracket search at its worst: an unmatched "(" at the top, the caret
  // moved to and fro beside it.
  editor.Lines().Clear();
  std::vector<std::string> lines = QueryLines(lineCount);
  lines[0] = "(" + lines[0];
  for (const std::string& l : lines) editor.Lines().Add(QString::fromStdString(l));
  editor.SendScintilla(S::SCI_COLOURISE, 0L, -1L);
  const int moves = 40;
  t.start();
  for (int i = 0; i < moves; ++i) editor.ExecuteCommand(i % 2 == 0 ? ecRight : ecLeft);
  f.bracketUs = static_cast<double>(t.nsecsElapsed()) / 1e3 / moves;
  return f;
}

// The same typing in the bare control, with the same text and size.
double BareKeyUs(int lineCount) {
  QsciScintilla editor;
  editor.resize(636, 140);
  editor.show();
  std::string all;
  for (const std::string& l : QueryLines(lineCount)) all += l + "\n";
  editor.SendScintilla(S::SCI_SETTEXT, all.c_str());
  QApplication::processEvents();
  editor.SendScintilla(S::SCI_GOTOLINE, lineCount / 2);
  editor.SendScintilla(S::SCI_SCROLLCARET);
  editor.repaint();
  const QString typed = QStringLiteral("SELECT name FROM land WHERE x = 1 ");
  const int keys = 400;
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < keys; ++i) {
    const QChar c = typed[i % typed.size()];
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&editor, &press);
    editor.repaint();
  }
  return static_cast<double>(t.nsecsElapsed()) / 1e3 / keys;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Keys typed one by one in the middle of a single long line, each followed
// by a repaint: the median time of one key, in ms.
template <typename Editor, typename Load, typename Key>
double LongLineKeyMs(const std::string& line, int keys, Load load, Key key) {
  Editor editor;
  editor.resize(636, 140);
  editor.show();
  load(editor, line);
  QApplication::processEvents();
  editor.SendScintilla(S::SCI_GOTOPOS, static_cast<unsigned long>(line.size() / 2));
  editor.SendScintilla(S::SCI_SCROLLCARET);
  editor.repaint();
  const QString typed = QStringLiteral("SELECT name FROM land WHERE x = 1 ");
  std::vector<double> times;
  QElapsedTimer t;
  for (int i = 0; i < keys; ++i) {
    const QChar c = typed[i % typed.size()];
    t.start();
    key(editor, c);
    editor.repaint();
    times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  return Median(times);
}

struct SqlEditor : TSynEdit {
  TSynSQLSyn highlighter;
  SqlEditor() : TSynEdit(96, nullptr) { SetHighlighter(&highlighter); }
  ~SqlEditor() override { SetHighlighter(nullptr); }
};

double SqlEditorLongLineKeyMs(const std::string& line, int keys) {
  return LongLineKeyMs<SqlEditor>(
      line, keys, [](SqlEditor& e, const std::string& l) { e.Lines().Add(QString::fromStdString(l)); },
      [](SqlEditor& e, QChar c) { Press(e, c.toUpper().unicode(), QString(c)); });
}

double BareLongLineKeyMs(const std::string& line, int keys) {
  return LongLineKeyMs<QsciScintilla>(
      line, keys, [](QsciScintilla& e, const std::string& l) { e.SendScintilla(S::SCI_SETTEXT, l.c_str()); },
      [](QsciScintilla& e, QChar c) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(&e, &press);
      });
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int lineCount = argc > 1 ? std::max(200, std::atoi(argv[1])) : 10000;

  std::size_t bytes = 0;
  const double tokenMs = TokenizeMs(QueryLines(lineCount), 20, bytes);
  std::printf("tokenizer: %d lines, %.1f kB, %.2f ms per pass, %.0f MB/s\n", lineCount, bytes / 1024.0, tokenMs,
              bytes / 1e6 / (tokenMs / 1e3));

  const EditorFigures small = MeasureEditor(100);
  const EditorFigures large = MeasureEditor(lineCount);
  std::printf("%-44s %12s %12s %8s\n", "", "100 lines", (std::to_string(lineCount) + " lines").c_str(), "ratio");
  auto row = [](const char* what, double a, double b, const char* unit) {
    std::printf("%-44s %9.1f %s %9.1f %s %8.2f\n", what, a, unit, b, unit, a > 0 ? b / a : 0.0);
  };
  row("first full colouring", small.fullColourMs, large.fullColourMs, "ms");
  row("key in the middle, restyle and repaint", small.keyUs, large.keyUs, "us");
  row("open and close a comment on line 1", small.commentUs, large.commentUs, "us");
  row("to the end after such an edit", small.endMs, large.endMs, "ms");
  row("caret beside an unmatched bracket", small.bracketUs, large.bracketUs, "us");
  row("bare QScintilla: key in the middle, repaint", BareKeyUs(100), BareKeyUs(lineCount), "us");

  // Per key on one long line, with the typing in the many lines above beside it.
  const int keys = 15;
  std::printf("\none key and its repaint; on one long line the median of %d keys in its middle\n", keys);
  std::printf("%-46s %12s %12s %8s %12s\n", "", "editor", "target", "ratio", "bare");
  auto keyRow = [](const std::string& what, double ms, double targetMs, const std::string& bare) {
    std::printf("%-46s %9.2f ms %9.0f ms %8.2f %12s\n", what.c_str(), ms, targetMs, ms / targetMs, bare.c_str());
  };
  keyRow("mid-text of " + std::to_string(lineCount) + " lines (mean of 400)", large.keyUs / 1e3, 5, "");
  const struct {
    std::size_t length;
    LongLineContent content;
    const char* what;
    double targetMs;
  } longLines[] = {
      {50000, LongLineContent::Code, "50,000 characters of code", 16},
      {50000, LongLineContent::Comment, "50,000 characters, a comment", 16},
      {50000, LongLineContent::Values, "50,000 characters of INSERT values", 16},
      {265000, LongLineContent::Code, "265,000 characters of code", 50},
      {265000, LongLineContent::Comment, "265,000 characters, a comment", 50},
      {265000, LongLineContent::Values, "265,000 characters of INSERT values", 50},
  };
  for (const auto& l : longLines) {
    const std::string line = LongLine(l.length, l.content);
    char bare[32];
    std::snprintf(bare, sizeof bare, "%.2f ms", BareLongLineKeyMs(line, keys));
    keyRow(l.what, SqlEditorLongLineKeyMs(line, keys), l.targetMs, bare);
  }
  return 0;
}
