#include "TSynSQLSyn.h"

#include <new>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <iterator>

namespace {

// Tokens at least this long get the twin style for their blanks; shorter
// runs cost little to measure. Scintilla cuts runs this long into pieces.
constexpr int kLongRun = 300;

// Scintilla keeps the widths of up to 1,024 short runs of text by default;
// the values of one long INSERT are tens of thousands of different ones. The
// larger cache (2 MiB) is taken once a line this long is coloured.
constexpr long kLongLine = 10000;
constexpr long kWidthCacheRuns = 131072;

constexpr SqlTokenKind kTwinned[] = {SqlTokenKind::Comment, SqlTokenKind::String, SqlTokenKind::QuotedString};
constexpr int kStyleCount = kSqlTokenKindCount + static_cast<int>(std::size(kTwinned));

// The twin style of the blanks in a long token of this kind, or -1.
constexpr int BlankStyle(SqlTokenKind kind) noexcept {
  for (std::size_t i = 0; i < std::size(kTwinned); ++i)
    if (kTwinned[i] == kind) return kSqlTokenKindCount + static_cast<int>(i);
  return -1;
}

// The token kind whose look a style has.
constexpr int LookOf(int style) noexcept {
  return style >= kSqlTokenKindCount && style < kStyleCount ? static_cast<int>(kTwinned[style - kSqlTokenKindCount])
                                                            : style;
}

}  // namespace

TSynSQLSyn::TSynSQLSyn(QObject* parent) : QsciLexerCustom(parent) {}

void TSynSQLSyn::SetEditorFont(const QFont& font, const QColor& textColor) {
  FFont = font;
  FTextColor = textColor;
  for (int style = 0; style < kStyleCount; ++style) {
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
  if (LookOf(style) != style) return description(LookOf(style)) + QStringLiteral(" blank");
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
  style = LookOf(style);
  QFont f = FFont;
  f.setBold(style == static_cast<int>(SqlTokenKind::ReservedWord));
  f.setItalic(style == static_cast<int>(SqlTokenKind::Comment));
  return f;
}

void TSynSQLSyn::styleText(int start, int end) {
  // Called while the editor paints: a failure here would leave the paint
  // half done and reach the event loop. Without memory for the buffers the
  // range is shown plain, which needs none, and coloured again once it is
  // styled anew.
  try {
    StyleLines(start, end);
  } catch (const std::bad_alloc&) {
    std::vector<char>().swap(FBuffer);
    std::vector<char>().swap(FStyles);
    decltype(FTokens)().swap(FTokens);
    if (editor() == nullptr || end <= start) return;
    startStyling(start);
    setStyling(end - start, static_cast<int>(SqlTokenKind::Space));
  }
}

void TSynSQLSyn::StyleLines(int start, int end) {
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
  FStyles.resize(text.size());

  long stateValue = first > 0 ? ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, first - 1) : 0;
  auto state = stateValue >= 0 && stateValue <= 2 ? static_cast<SqlLineState>(stateValue) : SqlLineState::Normal;

  for (long line = first; line <= last; ++line) {
    const long from = lineStart(line) - base;
    const long to = ed->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line) - base;
    const long next = lineStart(line + 1) - base;
    const std::string_view lineText = text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    if (to - from >= kLongLine && ed->SendScintilla(QsciScintillaBase::SCI_GETPOSITIONCACHE) < kWidthCacheRuns)
      ed->SendScintilla(QsciScintillaBase::SCI_SETPOSITIONCACHE, kWidthCacheRuns);
    FTokens.clear();
    state = TokenizeSqlLine(lineText, state, FTokens);
    char* styles = FStyles.data() + from;
    for (const SqlToken& t : FTokens) {
      const char kind = static_cast<char>(t.kind);
      const int blank = t.length >= kLongRun ? BlankStyle(t.kind) : -1;
      if (blank < 0) {
        std::fill_n(styles + t.start, t.length, kind);
        continue;
      }
      for (int i = t.start; i < t.start + t.length; ++i)
        styles[i] = lineText[static_cast<std::size_t>(i)] == ' ' ? static_cast<char>(blank) : kind;
    }
    if (next > to) {
      // The line break belongs to a comment or string that goes on.
      const SqlTokenKind eol = state == SqlLineState::BlockComment ? SqlTokenKind::Comment
                               : state == SqlLineState::String   ? SqlTokenKind::String
                                                                 : SqlTokenKind::Space;
      std::fill(FStyles.data() + to, FStyles.data() + next, static_cast<char>(eol));
    }
    ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, static_cast<long>(state));
  }
  startStyling(static_cast<int>(base));
  ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<uintptr_t>(FStyles.size()), FStyles.data());
}
