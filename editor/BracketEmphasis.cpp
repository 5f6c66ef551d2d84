// The editor's bracket emphasis: the pair beside the caret drawn bold, and
// the command that jumps to the partner. The pairing rules are BracketMatch's.
#include "TSynEdit.h"

#include <QApplication>
#include <QPalette>

#include <cmath>
#include <string_view>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// The colouring state at each line start, for the bracket rules: stored by
// the attached highlighter, or found by scanning from the top when there is
// none.
class EditorLineSource final : public SqlLineSource {
public:
  EditorLineSource(const QsciScintilla& editor, bool highlighted) : FEditor(editor), FHighlighted(highlighted) {
    FText = reinterpret_cast<const char*>(FEditor.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    FLineCount = static_cast<int>(FEditor.SendScintilla(Sci::SCI_GETLINECOUNT));
  }

  int LineCount() override { return FLineCount; }

  std::string_view Line(int line) override {
    const long start = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = FEditor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    return std::string_view(FText + start, static_cast<std::size_t>(end - start));
  }

  SqlLineState StartState(int line) override {
    if (line <= 0) return SqlLineState::Normal;
    if (FHighlighted) {
      const long needed = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
      const long styled = FEditor.SendScintilla(Sci::SCI_GETENDSTYLED);
      if (styled < needed) FEditor.SendScintilla(Sci::SCI_COLOURISE, styled, needed);
      const long state = FEditor.SendScintilla(Sci::SCI_GETLINESTATE, line - 1);
      return state >= 0 && state <= 2 ? static_cast<SqlLineState>(state) : SqlLineState::Normal;
    }
    // No stored states: scan from the top once, then reuse.
    std::vector<SqlToken> tokens;
    while (static_cast<int>(FStates.size()) <= line) {
      if (FStates.empty()) FStates.push_back(SqlLineState::Normal);
      const int l = static_cast<int>(FStates.size()) - 1;
      tokens.clear();
      FStates.push_back(TokenizeSqlLine(Line(l), FStates.back(), tokens));
    }
    return FStates[line];
  }

private:
  const QsciScintilla& FEditor;
  bool FHighlighted;
  const char* FText = nullptr;
  int FLineCount = 0;
  std::vector<SqlLineState> FStates;
};

}  // namespace

void TSynEdit::ApplyBracketStyle(bool italic) {
  FBracketItalic = italic;
  QFont bold = FDrawnFont;
  bold.setBold(true);
  const int dpi = std::max(1, viewport()->logicalDpiY());
  const double points = FDrawnFont.pixelSize() * 72.0 / dpi;
  SendScintilla(SCI_STYLESETFONT, STYLE_BRACELIGHT, bold.family().toLatin1().constData());
  SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_BRACELIGHT, static_cast<long>(std::lround(points * static_cast<double>(SC_FONT_SIZE_MULTIPLIER))));
  // QScintilla's way of passing a Qt weight: its negative.
  SendScintilla(SCI_STYLESETWEIGHT, STYLE_BRACELIGHT, static_cast<long>(-bold.weight()));
  SendScintilla(SCI_STYLESETITALIC, STYLE_BRACELIGHT, italic ? 1L : 0L);
  SendScintilla(SCI_STYLESETFORE, STYLE_BRACELIGHT, QApplication::palette().color(QPalette::Text));
  SendScintilla(SCI_STYLESETBACK, STYLE_BRACELIGHT, QColor(Qt::white));
}

std::optional<BracketPair> TSynEdit::FindEmphasis() {
  const Caret caret = MainCaret();
  // A caret past the line end has a held blank before it and nothing after.
  if (caret.virtualSpace > 0) return std::nullopt;
  const long line = LineOf(caret.position);
  // Most carets have no bracket beside them: decide that without touching
  // the rest of the text.
  const long start = LineStart(line), end = LineEnd(line);
  const bool bracketBefore =
      caret.position > start && IsBracketChar(static_cast<char>(SendScintilla(SCI_GETCHARAT, caret.position - 1)));
  const bool bracketAfter =
      caret.position < end && IsBracketChar(static_cast<char>(SendScintilla(SCI_GETCHARAT, caret.position)));
  if (!(bracketBefore || bracketAfter)) return std::nullopt;
  EditorLineSource source(*this, FHighlighter != nullptr);
  return FindBracketEmphasis(source, {static_cast<int>(line), static_cast<int>(caret.position - start)});
}

void TSynEdit::UpdateBracketEmphasis() {
  std::optional<std::pair<int, int>> next;
  const auto pair = FindEmphasis();
  if (pair)
    next = {static_cast<int>(LineStart(pair->bracket.line) + pair->bracket.column),
            static_cast<int>(LineStart(pair->partner.line) + pair->partner.column)};
  if (next == FEmphasis) return;
  FEmphasis = next;
  if (!next) {
    SendScintilla(SCI_BRACEHIGHLIGHT, -1L, -1L);
    return;
  }
  // Bold in the pair's own look: italic inside a comment.
  const bool italic = FHighlighter && pair->context == SqlTokenKind::Comment;
  if (italic != FBracketItalic) ApplyBracketStyle(italic);
  SendScintilla(SCI_BRACEHIGHLIGHT, static_cast<long>(next->first), static_cast<long>(next->second));
}

void TSynEdit::MatchBracket() {
  const auto pair = FindEmphasis();
  if (!pair) return;
  // The caret goes directly after the partner: the character before the
  // caret is looked at first, so the same pair stays emphasised and the
  // command jumps back.
  const long position = LineStart(pair->partner.line) + pair->partner.column + 1;
  SetCaretAndAnchor({position, 0}, {position, 0});
  SendScintilla(SCI_SCROLLCARET);
}
