#pragma once

#include "KeyStrokes.h"

#include <optional>
#include <vector>

class QKeyEvent;

// The command of `table` a key press runs, if any: keypad digits by their
// own codes, digit-row keys by the physical key whatever symbol the layout
// gives them (on X11 and Wayland), never with the Meta key.
std::optional<EditorCommand> CommandForKey(const std::vector<KeyStroke>& table, const QKeyEvent* e);
// Whether the key press types printable text (no Ctrl, Alt or Meta).
bool IsTextInput(const QKeyEvent* e);
// Where a key press moves the focus along the window's tab order from a
// control that takes Tab itself: 1 for Ctrl+Tab, -1 for Ctrl+Shift+Tab, 0
// for any other key. Qt's convention for such controls.
int FocusStepOfKey(const QKeyEvent* e);
