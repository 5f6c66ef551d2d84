/*
 * Builds the default key table and translates between the key codes it uses, Qt's keys and packed
 * shortcut numbers. A key press is turned into a virtual-key code by VirtualKeyFromQtKey, or by
 * DigitRowVirtualKey when that gives 0, and its modifiers into a ShiftState; FindKeyCommand then
 * looks for that pair in a table. Code 0 means "no such key" throughout the translations.
 */
#include "KeyStrokes.h"

#include <array>
#include <utility>

namespace {

// Modifier flags sit above the 13 bits left for the key code (mask 0x1FFF), so one int carries
// both: Ctrl+Shift+Z is 0x5A + 0x2000 + 0x4000 = 0x605A.
constexpr int kShiftBit = 0x2000, kCtrlBit = 0x4000, kAltBit = 0x8000;

std::vector<KeyStroke> BuildStoredTable() {
  std::vector<KeyStroke> t;
  // Exactly the number of entries added below, so the vector never regrows; a different count
  // costs only memory or a reallocation.
  t.reserve(105);
  auto add = [&t](EditorCommand c, int key, ShiftState s = ssNone) { t.push_back({c, key, s}); };
  const ShiftState cs = ssCtrl | ssShift, as = ssAlt | ssShift, cas = ssCtrl | ssAlt | ssShift;

  add(ecUp, vk::Up); add(ecSelUp, vk::Up, ssShift); add(ecScrollUp, vk::Up, ssCtrl); add(ecColSelUp, vk::Up, as);
  add(ecDown, vk::Down); add(ecSelDown, vk::Down, ssShift); add(ecScrollDown, vk::Down, ssCtrl);
  add(ecColSelDown, vk::Down, as);
  add(ecLeft, vk::Left); add(ecSelLeft, vk::Left, ssShift); add(ecWordLeft, vk::Left, ssCtrl);
  add(ecSelWordLeft, vk::Left, cs); add(ecColSelLeft, vk::Left, as);
  add(ecRight, vk::Right); add(ecSelRight, vk::Right, ssShift); add(ecWordRight, vk::Right, ssCtrl);
  add(ecSelWordRight, vk::Right, cs); add(ecColSelRight, vk::Right, as);
  add(ecPageUp, vk::Prior); add(ecSelPageUp, vk::Prior, ssShift); add(ecPageTop, vk::Prior, ssCtrl);
  add(ecSelPageTop, vk::Prior, cs); add(ecColSelPageUp, vk::Prior, as); add(ecColSelPageTop, vk::Prior, cas);
  add(ecPageDown, vk::Next); add(ecSelPageDown, vk::Next, ssShift); add(ecPageBottom, vk::Next, ssCtrl);
  add(ecSelPageBottom, vk::Next, cs); add(ecColSelPageDown, vk::Next, as); add(ecColSelPageBottom, vk::Next, cas);
  add(ecLineStart, vk::Home); add(ecSelLineStart, vk::Home, ssShift); add(ecEditorTop, vk::Home, ssCtrl);
  add(ecSelEditorTop, vk::Home, cs); add(ecColSelLineStart, vk::Home, as); add(ecColSelEditorTop, vk::Home, cas);
  add(ecLineEnd, vk::End); add(ecSelLineEnd, vk::End, ssShift); add(ecEditorBottom, vk::End, ssCtrl);
  add(ecSelEditorBottom, vk::End, cs); add(ecColSelLineEnd, vk::End, as); add(ecColSelEditorBottom, vk::End, cas);

  add(ecToggleMode, vk::Insert);
  add(ecCopy, vk::Insert, ssCtrl); add(ecCopy, 'C', ssCtrl);
  add(ecPaste, vk::Insert, ssShift); add(ecPaste, 'V', ssCtrl);
  add(ecCut, vk::Delete, ssShift); add(ecCut, 'X', ssCtrl);
  add(ecDeleteChar, vk::Delete);
  add(ecDeleteLastChar, vk::Back); add(ecDeleteLastChar, vk::Back, ssShift);
  add(ecDeleteLastWord, vk::Back, ssCtrl);
  add(ecDeleteWord, 'T', ssCtrl);
  add(ecDeleteLine, 'Y', ssCtrl);
  add(ecDeleteEOL, 'Y', cs);
  add(ecUndo, vk::Back, ssAlt); add(ecUndo, 'Z', ssCtrl);
  add(ecRedo, vk::Back, as); add(ecRedo, 'Z', cs);
  add(ecLineBreak, vk::Return); add(ecLineBreak, 'M', ssCtrl);
  add(ecInsertLine, 'N', ssCtrl);
  add(ecSelectAll, 'A', ssCtrl);
  add(ecBlockIndent, 'I', cs);
  add(ecBlockUnindent, 'U', cs);
  add(ecTab, vk::Tab);
  add(ecShiftTab, vk::Tab, ssShift);
  add(ecMatchBracket, 'B', cs);
  add(ecNormalSelect, 'N', cs);
  add(ecColumnSelect, 'C', cs);
  add(ecLineSelect, 'L', cs);
  add(EcToggleMarkupWord, 'M', ssAlt);
  // Relies on the ten marker commands of each kind having consecutive values in digit order: n = 3
  // binds ecGotoMarker0 + 3 to Ctrl+3.
  for (int n = 0; n <= 9; ++n) add(static_cast<EditorCommand>(ecGotoMarker0 + n), '0' + n, ssCtrl);
  for (int n = 0; n <= 9; ++n) add(static_cast<EditorCommand>(ecSetMarker0 + n), '0' + n, cs);
  // Digits 1, 3, 4 and 5 share one command; the other digits have their own below.
  for (int digit : {'1', '3', '4', '5'}) add(EcFoldLevel1, digit, as);
  add(EcFoldLevel2, '2', as);
  add(EcFoldLevel6, '6', as); add(EcFoldLevel7, '7', as); add(EcFoldLevel8, '8', as); add(EcFoldLevel9, '9', as);
  add(EcFoldLevel0, '0', as);
  add(EcFoldCurrent, vk::Insert, as);
  add(EcUnFoldCurrent, vk::Execute, as);
  return t;
}

// Virtual-key codes and Qt keys that differ; digits and letters share codes.
constexpr std::array<std::pair<int, int>, 14> kKeyPairs = {{
    {vk::Back, Qt::Key_Backspace}, {vk::Tab, Qt::Key_Tab}, {vk::Return, Qt::Key_Return},
    {vk::Prior, Qt::Key_PageUp}, {vk::Next, Qt::Key_PageDown}, {vk::End, Qt::Key_End}, {vk::Home, Qt::Key_Home},
    {vk::Left, Qt::Key_Left}, {vk::Up, Qt::Key_Up}, {vk::Right, Qt::Key_Right}, {vk::Down, Qt::Key_Down},
    {vk::Execute, Qt::Key_Execute}, {vk::Insert, Qt::Key_Insert}, {vk::Delete, Qt::Key_Delete},
}};

// Upper case only: 0x61 is 'a' in ASCII but keypad 1 in the key table, and must not pass as a
// letter.
constexpr bool IsDigitOrLetter(int code) noexcept { return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'); }

}  // namespace

// The macro turns the command list into one case per command, so a command added to the list gets
// its name here without further work. A value outside the list yields an empty string, never null.
const char* CommandName(EditorCommand command) noexcept {
  switch (command) {
#define QUORVEL_COMMAND_NAME(name) \
  case name: return #name;
    QUORVEL_EDITOR_COMMANDS(QUORVEL_COMMAND_NAME)
#undef QUORVEL_COMMAND_NAME
  }
  return "";
}

// The flags are added, not or-ed, so `key` must stay below 0x2000; a larger code would carry into
// the modifier bits and unpack as another key.
int ShortCut(int key, ShiftState shift) noexcept {
  int value = key;
  if (shift & ssShift) value += kShiftBit;
  if (shift & ssCtrl) value += kCtrlBit;
  if (shift & ssAlt) value += kAltBit;
  return value;
}

// The leading :: is needed, since the member's own name hides the free function.
int KeyStroke::ShortCut() const noexcept { return ::ShortCut(Key, Shift); }

KeyStroke KeyStrokeFromShortCut(EditorCommand command, int shortCut) noexcept {
  ShiftState shift = ssNone;
  if (shortCut & kShiftBit) shift |= ssShift;
  if (shortCut & kCtrlBit) shift |= ssCtrl;
  if (shortCut & kAltBit) shift |= ssAlt;
  return {command, shortCut & 0x1FFF, shift};
}

// Built on the first call and kept until the program ends, so the reference may be held; callers
// wanting to change bindings need a copy.
const std::vector<KeyStroke>& StoredKeyStrokes() {
  static const std::vector<KeyStroke> table = BuildStoredTable();
  return table;
}

std::optional<EditorCommand> FindKeyCommand(const std::vector<KeyStroke>& table, int key,
                                                ShiftState shift) noexcept {
  // The shift state must match exactly, so Ctrl+Shift+C does not fall back to Ctrl+C. Should a
  // table hold the same keys twice, the earlier entry wins.
  for (const KeyStroke& k : table)
    if (k.Key == key && k.Shift == shift) return k.Command;
  return std::nullopt;
}

int QtKeyFromVirtualKey(int virtualKey) noexcept {
  if (IsDigitOrLetter(virtualKey)) return virtualKey;
  for (const auto& [v, q] : kKeyPairs)
    if (v == virtualKey) return q;
  return 0;
}

int VirtualKeyFromQtKey(int qtKey) noexcept {
  if (IsDigitOrLetter(qtKey)) return qtKey;
  // Enter and Backtab have no pair of their own and fold into Return and Tab, so converting back
  // gives Qt's Return and Tab. Backtab's Shift is lost here; the caller has to add it to find the
  // Shift+Tab entry.
  if (qtKey == Qt::Key_Enter) return vk::Return;
  if (qtKey == Qt::Key_Backtab) return vk::Tab;
  for (const auto& [v, q] : kKeyPairs)
    if (q == qtKey) return v;
  return 0;
}

int DigitRowVirtualKey(unsigned int xkbKeycode) noexcept {
  if (xkbKeycode < 10 || xkbKeycode > 19) return 0;
  // Keycodes 10 to 18 are the keys 1 to 9, and 0 comes after 9 on the row: 12 gives '3', 19 gives
  // '0'.
  return xkbKeycode == 19 ? '0' : static_cast<int>('1' + (xkbKeycode - 10));
}

// Other modifiers, such as Meta and the keypad flag, are dropped, so a caller that must tell them
// apart checks them itself.
ShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers) noexcept {
  ShiftState shift = ssNone;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  return shift;
}
