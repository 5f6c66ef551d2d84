#pragma once

#include "TSynEdit.h"
#include "TrailingBlanks.h"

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
  const QsciScintillaBase& FControl;
};

// One user edit: collects the positions it touches, groups it into one undo
// step when asked to, and removes the blanks it leaves at line ends before
// the step ends. Scopes nest; the outermost one trims.
class TSynEdit::EditScope {
public:
  EditScope(TSynEdit& editor, bool group);
  EditScope(const EditScope&) = delete;
  EditScope& operator=(const EditScope&) = delete;
  ~EditScope();

private:
  TSynEdit& FEditor;
  bool FGroup;
};
