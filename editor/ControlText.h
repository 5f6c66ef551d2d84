/*
 * Lets code written against EditedText read a Scintilla control without knowing its messages.
 */
#pragma once

#include "TrailingBlanks.h"

class QsciScintillaBase;

// The trailing-blank rules' view of the control's document.
class ControlText final : public EditedText {
public:
  explicit ControlText(const QsciScintillaBase& control) : FControl(control) {}
  long Length() const override;
  long LineCount() const override;
  long LineOf(long position) const override;
  long LineStart(long line) const override;
  long LineEnd(long line) const override;
  char CharAt(long position) const override;
  long PositionBefore(long position) const override;
  long PositionAfter(long position) const override;

private:
  // Held by reference and not owned: the control must outlive this object.
  const QsciScintillaBase& FControl;
};
