#include "TSynSQLSyn.h"

#include <Qsci/qsciscintilla.h>

TSynSQLSyn::TSynSQLSyn(QObject* parent) : QsciLexerCustom(parent) {}

void TSynSQLSyn::SetEditorFont(const QFont& font, const QColor& textColor) {
  FFont = font;
  FTextColor = textColor;
  for (int style = 0; style < kSqlTokenKindCount; ++style) {
    setColor(textColor, style);
    setPaper(Qt::white, style);
    setFont(defaultFont(style), style);
  }
  setDefaultFont(FFont);
  setDefaultColor(textColor);
  setDefaultPaper(Qt::white);
}

const char* TSynSQLSyn::language() const { return "SQL"; }

QString TSynSQLSyn::description(int style) const {
  switch (static_cast<SqlTokenKind>(style)) {
    case SqlTokenKind::Space: return QStringLiteral("Space");
    case SqlTokenKind::Comment: return QStringLiteral("Comment");
    case SqlTokenKind::ReservedWord: return QStringLiteral("Reserved word");
    case SqlTokenKind::Identifier: return QStringLiteral("Identifier");
    case SqlTokenKind::String: return QStringLiteral("String");
    case SqlTokenKind::QuotedString: return QStringLiteral("Double-quoted string");
    case SqlTokenKind::Variable: return QStringLiteral("Variable");
    case SqlTokenKind::Number: return QStringLiteral("Number");
    case SqlTokenKind::Symbol: return QStringLiteral("Symbol");
  }
  return QString();
}

QColor TSynSQLSyn::defaultColor(int /*style*/) const { return FTextColor; }
QColor TSynSQLSyn::defaultPaper(int /*style*/) const { return Qt::white; }
bool TSynSQLSyn::defaultEolFill(int /*style*/) const { return false; }

QFont TSynSQLSyn::defaultFont(int style) const {
  QFont f = FFont;
  f.setBold(style == static_cast<int>(SqlTokenKind::ReservedWord));
  f.setItalic(style == static_cast<int>(SqlTokenKind::Comment));
  return f;
}

void TSynSQLSyn::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  if (ed == nullptr || end <= start) return;
  const long lineCount = ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const long first = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
  const long last = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end - 1);
  auto lineStart = [&](long line) {
    return line < lineCount ? ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) : length;
  };
  const long base = lineStart(first);
  const long stop = lineStart(last + 1);

  // One copy of the lines to style; Scintilla's text range is NUL-terminated.
  FBuffer.resize(static_cast<std::size_t>(stop - base) + 1);
  ed->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, base, stop, FBuffer.data());
  const std::string_view text(FBuffer.data(), static_cast<std::size_t>(stop - base));

  long stateValue = first > 0 ? ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, first - 1) : 0;
  auto state = stateValue >= 0 && stateValue <= 2 ? static_cast<SqlLineState>(stateValue) : SqlLineState::Normal;

  startStyling(static_cast<int>(base));
  for (long line = first; line <= last; ++line) {
    const long from = lineStart(line) - base;
    const long to = ed->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line) - base;
    const long next = lineStart(line + 1) - base;
    FTokens.clear();
    state = TokenizeSqlLine(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)), state,
                            FTokens);
    for (const SqlToken& t : FTokens) setStyling(t.length, static_cast<int>(t.kind));
    if (next > to) {
      // The line break belongs to a comment or string that goes on.
      const SqlTokenKind eol = state == SqlLineState::BlockComment ? SqlTokenKind::Comment
                               : state == SqlLineState::String   ? SqlTokenKind::String
                                                                 : SqlTokenKind::Space;
      setStyling(static_cast<int>(next - to), static_cast<int>(eol));
    }
    ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, static_cast<long>(state));
  }
}
