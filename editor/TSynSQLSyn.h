#pragma once

#include "SqlTokenizer.h"

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>

#include <vector>

// The SQL dialects the colouring knows; the program uses only this one.
enum SqlDialect { sqlSybase };

// The SQL colouring of the editor: a QScintilla custom lexer over the SQL
// tokenizer. Styles are the SqlTokenKind values: reserved words bold,
// comments italic, everything else plain, all in one text colour on white.
// The blanks inside a comment or string of at least 300 bytes on one line
// take a twin style that looks exactly like the token's own (styles 9 to 11
// for comment, string and double-quoted string): QScintilla measures a run of
// one style afresh in pieces of about 100 characters whenever the line
// changes, while short runs come from its width cache, so a key on a long
// line of comment would otherwise cost a measure of the whole line. For
// the same reason a line of 10,000 bytes or more enlarges that width cache.
//
// Restyling is incremental: QScintilla asks for the lines from the first
// unstyled one to the end of the view; each line starts from the state stored
// at the end of the line before it (SCI_SETLINESTATE), so an edit restyles
// only from its line to the bottom of the view, and a state change reaches
// later lines when they are asked for.
//
// Owned by the window, not by the editor; it knows nothing of the editor
// beyond QScintilla's control (an editor that attaches it watches for its
// destruction).
class TSynSQLSyn : public QsciLexerCustom {
  Q_OBJECT
public:
  explicit TSynSQLSyn(QObject* parent = nullptr);

  SqlDialect SQLDialect() const noexcept { return FSQLDialect; }
  void SetSQLDialect(SqlDialect dialect) noexcept { FSQLDialect = dialect; }

  // Stored with the window as False. It does not switch the colouring off:
  // the editor colours with an attached highlighter whatever this says.
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool enabled) noexcept { FEnabled = enabled; }

  // Sets the editor font for every style, bold for reserved words and italic
  // for comments, and the one text colour.
  void SetEditorFont(const QFont& font, const QColor& textColor);

  const char* language() const override;
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;
  bool defaultEolFill(int style) const override;
  void styleText(int start, int end) override;

private:
  void StyleLines(int start, int end);
  SqlDialect FSQLDialect = sqlSybase;
  bool FEnabled = true;
  QFont FFont;
  QColor FTextColor = Qt::black;
  std::vector<SqlToken> FTokens;
  std::vector<char> FBuffer;
  std::vector<char> FStyles;  // the style of each byte being styled
};
