#pragma once

#include <Qt>

#include <optional>
#include <vector>

// The editor's commands, one per key-table entry kind, listed once: the
// enumeration and CommandName both come from this list.
#define QUORVEL_EDITOR_COMMANDS(X)                                                                          \
  X(ecNone)                                                                                                 \
  /* Caret movement; ecSel* extend the normal selection, ecColSel* a column selection. */                  \
  X(ecLeft) X(ecRight) X(ecUp) X(ecDown) X(ecWordLeft) X(ecWordRight) X(ecLineStart) X(ecLineEnd)           \
  X(ecPageUp) X(ecPageDown) X(ecPageTop) X(ecPageBottom) X(ecEditorTop) X(ecEditorBottom)                   \
  X(ecSelLeft) X(ecSelRight) X(ecSelUp) X(ecSelDown) X(ecSelWordLeft) X(ecSelWordRight) X(ecSelLineStart)   \
  X(ecSelLineEnd) X(ecSelPageUp) X(ecSelPageDown) X(ecSelPageTop) X(ecSelPageBottom) X(ecSelEditorTop)      \
  X(ecSelEditorBottom)                                                                                      \
  X(ecColSelLeft) X(ecColSelRight) X(ecColSelUp) X(ecColSelDown) X(ecColSelLineStart) X(ecColSelLineEnd)    \
  X(ecColSelPageUp) X(ecColSelPageDown) X(ecColSelPageTop) X(ecColSelPageBottom) X(ecColSelEditorTop)       \
  X(ecColSelEditorBottom)                                                                                   \
  X(ecScrollUp) X(ecScrollDown)                                                                             \
  /* Editing. */                                                                                            \
  X(ecToggleMode) X(ecCopy) X(ecPaste) X(ecCut) X(ecDeleteChar) X(ecDeleteLastChar) X(ecDeleteLastWord)     \
  X(ecDeleteWord) X(ecDeleteLine) X(ecDeleteEOL) X(ecUndo) X(ecRedo) X(ecLineBreak) X(ecInsertLine)         \
  X(ecSelectAll) X(ecBlockIndent) X(ecBlockUnindent) X(ecTab) X(ecShiftTab) X(ecMatchBracket)               \
  X(ecNormalSelect) X(ecColumnSelect) X(ecLineSelect) X(EcToggleMarkupWord)                                 \
  X(ecGotoMarker0) X(ecGotoMarker1) X(ecGotoMarker2) X(ecGotoMarker3) X(ecGotoMarker4)                      \
  X(ecGotoMarker5) X(ecGotoMarker6) X(ecGotoMarker7) X(ecGotoMarker8) X(ecGotoMarker9)                      \
  X(ecSetMarker0) X(ecSetMarker1) X(ecSetMarker2) X(ecSetMarker3) X(ecSetMarker4)                           \
  X(ecSetMarker5) X(ecSetMarker6) X(ecSetMarker7) X(ecSetMarker8) X(ecSetMarker9)                           \
  /* Folding: bound, but the SQL colouring defines nothing to fold. */                                      \
  X(EcFoldLevel0) X(EcFoldLevel1) X(EcFoldLevel2) X(EcFoldLevel6) X(EcFoldLevel7) X(EcFoldLevel8)           \
  X(EcFoldLevel9) X(EcFoldCurrent) X(EcUnFoldCurrent)

enum EditorCommand : int {
#define QUORVEL_COMMAND_ENUMERATOR(name) name,
  QUORVEL_EDITOR_COMMANDS(QUORVEL_COMMAND_ENUMERATOR)
#undef QUORVEL_COMMAND_ENUMERATOR
};
static_assert(ecNone == 0);

// The command's identifier as written, for messages; "" for an unknown value.
const char* CommandName(EditorCommand command) noexcept;

// Modifier flags of a key-table entry.
enum ShiftStateFlag : int { ssNone = 0, ssShift = 1, ssCtrl = 2, ssAlt = 4 };
using ShiftState = int;

// Windows virtual-key codes used by the key table.
namespace vk {
inline constexpr int Back = 8, Tab = 9, Return = 13, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
                     Right = 39, Down = 40, Execute = 43, Insert = 45, Delete = 46;
// '0'..'9' are 48..57 and 'A'..'Z' 65..90, as in ASCII.
}  // namespace vk

// One key-table entry: a command and its shortcut.
struct KeyStroke {
  EditorCommand Command = ecNone;
  int Key = 0;  // virtual-key code
  ShiftState Shift = ssNone;

  // The stored shortcut value: the key plus 0x2000 for Shift, 0x4000 for
  // Ctrl and 0x8000 for Alt.
  int ShortCut() const noexcept;
};

// Encodes and decodes the stored shortcut value.
int ShortCut(int key, ShiftState shift) noexcept;
KeyStroke KeyStrokeFromShortCut(EditorCommand command, int shortCut) noexcept;

// The editor's whole key table, as stored with the window: 105 entries.
const std::vector<KeyStroke>& StoredKeyStrokes();

// The command bound to a key in `table`, if any.
std::optional<EditorCommand> FindKeyCommand(const std::vector<KeyStroke>& table, int key,
                                                ShiftState shift) noexcept;

// The one mapping between the table's virtual-key codes and Qt keys: the Qt
// key a virtual-key code stands for (0 when none), and the virtual-key code
// of a Qt key (0 when none; Key_Enter and Key_Backtab give Return and Tab).
int QtKeyFromVirtualKey(int virtualKey) noexcept;
int VirtualKeyFromQtKey(int qtKey) noexcept;

// The virtual-key code of a key of the digit row by its XKB keycode (X11 and
// Wayland: 10..19 are 1..9, 0), for the keys Qt reports by the symbol they
// type with Shift; 0 for other keycodes.
int DigitRowVirtualKey(unsigned int xkbKeycode) noexcept;

// The key-table modifiers of Qt modifiers; Meta and the keypad flag are not
// part of it.
ShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers) noexcept;
