#pragma once

#include <Qt>

#include <optional>
#include <vector>

// The editor's commands, one per key-table entry kind.
enum TSynEditorCommand : int {
  ecNone = 0,
  // Caret movement; ecSel* extend the normal selection, ecColSel* a column selection.
  ecLeft, ecRight, ecUp, ecDown, ecWordLeft, ecWordRight, ecLineStart, ecLineEnd,
  ecPageUp, ecPageDown, ecPageTop, ecPageBottom, ecEditorTop, ecEditorBottom,
  ecSelLeft, ecSelRight, ecSelUp, ecSelDown, ecSelWordLeft, ecSelWordRight, ecSelLineStart, ecSelLineEnd,
  ecSelPageUp, ecSelPageDown, ecSelPageTop, ecSelPageBottom, ecSelEditorTop, ecSelEditorBottom,
  ecColSelLeft, ecColSelRight, ecColSelUp, ecColSelDown, ecColSelLineStart, ecColSelLineEnd,
  ecColSelPageUp, ecColSelPageDown, ecColSelPageTop, ecColSelPageBottom, ecColSelEditorTop, ecColSelEditorBottom,
  ecScrollUp, ecScrollDown,
  // Editing.
  ecToggleMode, ecCopy, ecPaste, ecCut, ecDeleteChar, ecDeleteLastChar, ecDeleteLastWord, ecDeleteWord,
  ecDeleteLine, ecDeleteEOL, ecUndo, ecRedo, ecLineBreak, ecInsertLine, ecSelectAll,
  ecBlockIndent, ecBlockUnindent, ecTab, ecShiftTab, ecMatchBracket,
  ecNormalSelect, ecColumnSelect, ecLineSelect, EcToggleMarkupWord,
  ecGotoMarker0, ecGotoMarker1, ecGotoMarker2, ecGotoMarker3, ecGotoMarker4,
  ecGotoMarker5, ecGotoMarker6, ecGotoMarker7, ecGotoMarker8, ecGotoMarker9,
  ecSetMarker0, ecSetMarker1, ecSetMarker2, ecSetMarker3, ecSetMarker4,
  ecSetMarker5, ecSetMarker6, ecSetMarker7, ecSetMarker8, ecSetMarker9,
  // Folding: bound, but the SQL colouring defines nothing to fold.
  EcFoldLevel0, EcFoldLevel1, EcFoldLevel2, EcFoldLevel6, EcFoldLevel7, EcFoldLevel8, EcFoldLevel9,
  EcFoldCurrent, EcUnFoldCurrent,
};

// The command's identifier as written, for messages; "" for an unknown value.
const char* CommandName(TSynEditorCommand command) noexcept;

// Modifier flags of a key-table entry.
enum TShiftStateFlag : int { ssNone = 0, ssShift = 1, ssCtrl = 2, ssAlt = 4 };
using TShiftState = int;

// Windows virtual-key codes used by the key table.
namespace vk {
inline constexpr int Back = 8, Tab = 9, Return = 13, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
                     Right = 39, Down = 40, Execute = 43, Insert = 45, Delete = 46;
// '0'..'9' are 48..57 and 'A'..'Z' 65..90, as in ASCII.
}  // namespace vk

// One key-table entry: a command and its shortcut.
struct TSynEditKeyStroke {
  TSynEditorCommand Command = ecNone;
  int Key = 0;  // virtual-key code
  TShiftState Shift = ssNone;

  // The stored shortcut value: the key plus 0x2000 for Shift, 0x4000 for
  // Ctrl and 0x8000 for Alt.
  int ShortCut() const noexcept;
};

// Encodes and decodes the stored shortcut value.
int ShortCut(int key, TShiftState shift) noexcept;
TSynEditKeyStroke KeyStrokeFromShortCut(TSynEditorCommand command, int shortCut) noexcept;

// The editor's whole key table, as stored with the window: 105 entries.
const std::vector<TSynEditKeyStroke>& StoredKeyStrokes();

// The command bound to a key in `table`, if any.
std::optional<TSynEditorCommand> FindKeyCommand(const std::vector<TSynEditKeyStroke>& table, int key,
                                                TShiftState shift) noexcept;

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
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers) noexcept;
