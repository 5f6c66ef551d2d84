/*
 * Finds the bracket pair at the main caret and shows it through Scintilla's brace highlight.
 * Update is the entry for caret moves: it skips a search it has already done, lets Find check the
 * two characters beside the caret, and hands the pairing to FindBracketEmphasis through a line
 * source that reads the control's own text. The last search, the drawn pair and the slant are
 * remembered between calls to avoid repeated work. TextChanging has to be called before an edit,
 * or Update would take an unmoved caret as already dealt with.
 */
#include "BracketEmphasizer.h"

#include "Carets.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QPalette>

#include <algorithm>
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
  EditorLineSource(const QsciScintillaBase& control, bool highlighted) : FControl(control), FHighlighted(highlighted) {
    // Points straight into the control's buffer and is good only until the text changes, so a
    // source must not outlive the search it was made for.
    FText = reinterpret_cast<const char*>(FControl.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    FLineCount = static_cast<int>(FControl.SendScintilla(Sci::SCI_GETLINECOUNT));
  }

  int LineCount() override { return FLineCount; }

  std::string_view Line(int line) override {
    const long start = FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    return std::string_view(FText + start, static_cast<std::size_t>(end - start));
  }

  // With a highlighter the answer comes from the state stored with the line before, since the
  // state a line ends in is the one the next line starts in.
  SqlLineState StartState(int line) override {
    if (line <= 0) return SqlLineState::Normal;
    if (FHighlighted) {
      const long needed = FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
      const long styled = FControl.SendScintilla(Sci::SCI_GETENDSTYLED);
      // Styling is done lazily, so the stored state may not exist yet for lines not reached so
      // far; this styles up to the start of the wanted line first.
      if (styled < needed) FControl.SendScintilla(Sci::SCI_COLOURISE, styled, needed);
      const long state = FControl.SendScintilla(Sci::SCI_GETLINESTATE, line - 1);
      // The range check keeps a number outside 0 to 2 from being cast to a state.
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
  const QsciScintillaBase& FControl;
  bool FHighlighted;
  const char* FText = nullptr;
  int FLineCount = 0;
  std::vector<SqlLineState> FStates;
};

}  // namespace

std::optional<BracketPair> BracketEmphasizer::Find(bool highlighted, std::size_t reach) const {
  const Caret caret = Carets(FControl).Main();
  // A caret past the line end has a held blank before it and nothing after.
  if (caret.virtualSpace > 0) return std::nullopt;
  const long line = FControl.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret.position);
  // Most carets have no bracket beside them: decide that without touching
  // the rest of the text.
  const long start = FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  const long end = FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
  const auto charAt = [this](long p) { return static_cast<char>(FControl.SendScintilla(Sci::SCI_GETCHARAT, p)); };
  // The comparisons with start and end keep the look within the caret's line, so line breaks and
  // neighbouring lines are not read.
  const bool bracketBefore = caret.position > start && IsBracketChar(charAt(caret.position - 1));
  const bool bracketAfter = caret.position < end && IsBracketChar(charAt(caret.position));
  if (!(bracketBefore || bracketAfter)) return std::nullopt;
  EditorLineSource source(FControl, highlighted);
  return FindBracketEmphasis(source, {static_cast<int>(line), static_cast<int>(caret.position - start)}, reach);
}

void BracketEmphasizer::Update(bool highlighted) {
  const Search search{Carets(FControl).Main(), highlighted};
  if (FSearched == search) return;
  // Stored before the search, so a caret with no pair beside it is remembered as well and not
  // searched for again.
  FSearched = search;
  std::optional<std::pair<int, int>> next;
  const auto pair = Find(highlighted, kEmphasisReach);
  const auto lineStart = [this](int line) { return FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, line); };
  if (pair)
    next = {static_cast<int>(lineStart(pair->bracket.line) + pair->bracket.column),
            static_cast<int>(lineStart(pair->partner.line) + pair->partner.column)};
  if (next == FPair) return;
  FPair = next;
  if (!next) {
    // Two positions of -1 take the highlight away.
    FControl.SendScintilla(Sci::SCI_BRACEHIGHLIGHT, -1UL, -1L);
    return;
  }
  // Bold in the pair's own look: italic inside a comment.
  const bool italic = highlighted && pair->context == SqlTokenKind::Comment;
  // The style is shared by both brackets and set again only when the slant differs from the last
  // one applied.
  if (italic != FItalic) ApplyStyle(italic);
  FControl.SendScintilla(Sci::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(next->first),
                         static_cast<long>(next->second));
}

void BracketEmphasizer::SetFont(const QFont& drawn, int dpi) {
  FFont = drawn;
  // ApplyStyle divides by this, so it is kept at 1 or more.
  FDpi = std::max(1, dpi);
  ApplyStyle(FItalic);
}

void BracketEmphasizer::ApplyStyle(bool italic) {
  FItalic = italic;
  QFont bold = FFont;
  bold.setBold(true);
  // Scintilla wants hundredths of a point, the font is measured in pixels: 16 pixels at 96 dpi are
  // 12 points, sent as 1200. The font must have been given a pixel size, as QFont reports -1 for
  // one sized in points.
  const double points = FFont.pixelSize() * 72.0 / FDpi;
  const auto style = static_cast<unsigned long>(Sci::STYLE_BRACELIGHT);
  FControl.SendScintilla(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(style), bold.family().toLatin1().constData());
  FControl.SendScintilla(Sci::SCI_STYLESETSIZEFRACTIONAL, style,
                         static_cast<long>(std::lround(points * static_cast<double>(Sci::SC_FONT_SIZE_MULTIPLIER))));
  // QScintilla's way of passing a Qt weight: its negative.
  FControl.SendScintilla(Sci::SCI_STYLESETWEIGHT, style, static_cast<long>(-bold.weight()));
  FControl.SendScintilla(Sci::SCI_STYLESETITALIC, style, italic ? 1L : 0L);
  FControl.SendScintilla(Sci::SCI_STYLESETFORE, style, QApplication::palette().color(QPalette::Text));
  FControl.SendScintilla(Sci::SCI_STYLESETBACK, style, QColor(Qt::white));
}
