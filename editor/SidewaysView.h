#pragma once

#include "Carets.h"
#include "ControlText.h"

class QsciScintillaBase;

// The view's sideways scrolling, which has no scroll bar: Scintilla brings
// the caret into view with some room ahead of it, and the view is never
// left scrolled further than the shown lines and the caret need.
class SidewaysView {
public:
  explicit SidewaysView(const QsciScintillaBase& control) : FControl(control), FText(control), FCarets(control) {}
  SidewaysView(const SidewaysView&) = delete;
  SidewaysView& operator=(const SidewaysView&) = delete;

  // The caret policy; once, when the control is set up.
  void Configure() const;
  // After a change of the text, the selection or the lines in view.
  void ScrollBackIntoText() const;

private:
  const QsciScintillaBase& FControl;
  const ControlText FText;
  const Carets FCarets;
};
