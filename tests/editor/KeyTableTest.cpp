/*
 * Compares the stored key table with a second, hand-written copy and checks the conversions that
 * lead a key press to it. A binding is a virtual key code with an exact set of modifiers, and
 * FindKeyCommand turns that pair into a command. The other tests cover pairs that must stay
 * unbound, the packing of key and modifiers into one number, and the mapping from Qt keys and X11
 * keycodes to virtual keys.
 */
#include "KeyStrokes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// One expected row; the modifiers must match as a whole, so the same key may stand in several
// rows.
struct Binding {
  int key;
  ShiftState shift;
  EditorCommand command;
};

constexpr ShiftState S = ssShift, C = ssCtrl, A = ssAlt, CS = ssCtrl | ssShift, AS = ssAlt | ssShift,
                      CAS = ssCtrl | ssAlt | ssShift;
// Windows virtual key codes. Letters and digits have their character codes there, which is why the
// rows can write 'C' or '1'. The bare 45 and 43 in the last rows are key codes as well, Insert and
// Execute, not the characters minus and plus.
constexpr int Up = 38, Down = 40, Left = 37, Right = 39, PgUp = 33, PgDn = 34, Home = 36, End = 35, Ins = 45,
              Del = 46, Back = 8, Ret = 13, TabKey = 9;

// The key table as the window stores it, written out row by row.
const std::vector<Binding>& Expected() {
  // Built on the first call and kept, so the returned reference stays valid. The rows written out
  // number 85, and the loop below adds 20 for the digits.
  static const std::vector<Binding> rows = [] {
    std::vector<Binding> r = {
        // Caret movement: alone, Shift, Ctrl, Ctrl+Shift, Alt+Shift, Ctrl+Alt+Shift.
        {Up, 0, ecUp}, {Up, S, ecSelUp}, {Up, C, ecScrollUp}, {Up, AS, ecColSelUp},
        {Down, 0, ecDown}, {Down, S, ecSelDown}, {Down, C, ecScrollDown}, {Down, AS, ecColSelDown},
        {Left, 0, ecLeft}, {Left, S, ecSelLeft}, {Left, C, ecWordLeft}, {Left, CS, ecSelWordLeft},
        {Left, AS, ecColSelLeft},
        {Right, 0, ecRight}, {Right, S, ecSelRight}, {Right, C, ecWordRight}, {Right, CS, ecSelWordRight},
        {Right, AS, ecColSelRight},
        {PgUp, 0, ecPageUp}, {PgUp, S, ecSelPageUp}, {PgUp, C, ecPageTop}, {PgUp, CS, ecSelPageTop},
        {PgUp, AS, ecColSelPageUp}, {PgUp, CAS, ecColSelPageTop},
        {PgDn, 0, ecPageDown}, {PgDn, S, ecSelPageDown}, {PgDn, C, ecPageBottom}, {PgDn, CS, ecSelPageBottom},
        {PgDn, AS, ecColSelPageDown}, {PgDn, CAS, ecColSelPageBottom},
        {Home, 0, ecLineStart}, {Home, S, ecSelLineStart}, {Home, C, ecEditorTop}, {Home, CS, ecSelEditorTop},
        {Home, AS, ecColSelLineStart}, {Home, CAS, ecColSelEditorTop},
        {End, 0, ecLineEnd}, {End, S, ecSelLineEnd}, {End, C, ecEditorBottom}, {End, CS, ecSelEditorBottom},
        {End, AS, ecColSelLineEnd}, {End, CAS, ecColSelEditorBottom},
        // Editing and other keys.
        {Ins, 0, ecToggleMode},
        {Ins, C, ecCopy}, {'C', C, ecCopy},
        {Ins, S, ecPaste}, {'V', C, ecPaste},
        {Del, S, ecCut}, {'X', C, ecCut},
        {Del, 0, ecDeleteChar},
        {Back, 0, ecDeleteLastChar}, {Back, S, ecDeleteLastChar},
        {Back, C, ecDeleteLastWord},
        {'T', C, ecDeleteWord},
        {'Y', C, ecDeleteLine},
        {'Y', CS, ecDeleteEOL},
        {Back, A, ecUndo}, {'Z', C, ecUndo},
        {Back, AS, ecRedo}, {'Z', CS, ecRedo},
        {Ret, 0, ecLineBreak}, {'M', C, ecLineBreak},
        {'N', C, ecInsertLine},
        {'A', C, ecSelectAll},
        {'I', CS, ecBlockIndent},
        {'U', CS, ecBlockUnindent},
        {TabKey, 0, ecTab},
        {TabKey, S, ecShiftTab},
        {'B', CS, ecMatchBracket},
        {'N', CS, ecNormalSelect},
        {'C', CS, ecColumnSelect},
        {'L', CS, ecLineSelect},
        {'M', A, EcToggleMarkupWord},
        {'1', AS, EcFoldLevel1}, {'3', AS, EcFoldLevel1}, {'4', AS, EcFoldLevel1}, {'5', AS, EcFoldLevel1},
        {'2', AS, EcFoldLevel2},
        {'6', AS, EcFoldLevel6}, {'7', AS, EcFoldLevel7}, {'8', AS, EcFoldLevel8}, {'9', AS, EcFoldLevel9},
        {'0', AS, EcFoldLevel0},
        {45, AS, EcFoldCurrent},
        {43, AS, EcUnFoldCurrent},
    };
    // Both arrays are indexed by the digit, so their order must follow the marker numbers.
    const EditorCommand gotos[] = {ecGotoMarker0, ecGotoMarker1, ecGotoMarker2, ecGotoMarker3, ecGotoMarker4,
                                       ecGotoMarker5, ecGotoMarker6, ecGotoMarker7, ecGotoMarker8, ecGotoMarker9};
    const EditorCommand sets[] = {ecSetMarker0, ecSetMarker1, ecSetMarker2, ecSetMarker3, ecSetMarker4,
                                      ecSetMarker5, ecSetMarker6, ecSetMarker7, ecSetMarker8, ecSetMarker9};
    // Ctrl with a digit goes to a marker, Ctrl+Shift with the same digit sets it.
    for (int n = 0; n <= 9; ++n) {
      r.push_back({'0' + n, C, gotos[n]});
      r.push_back({'0' + n, CS, sets[n]});
    }
    return r;
  }();
  return rows;
}

// The search below runs from the expected rows to the table only, so an entry too many in the
// table would show up just in its size. Adding a binding means changing both counts and
// Expected().
TEST(KeyTable, HasExactlyTheStoredEntries) {
  const auto& table = StoredKeyStrokes();
  EXPECT_EQ(table.size(), 105u);
  EXPECT_EQ(Expected().size(), 105u);
  std::set<std::pair<int, ShiftState>> seen;
  for (const KeyStroke& k : table) {
    // insert reports false when the pair is already there, so a key bound twice fails even if both
    // entries name the same command.
    EXPECT_TRUE(seen.insert({k.Key, k.Shift}).second)
        << "shortcut " << k.ShortCut() << " bound twice (" << CommandName(k.Command) << ")";
  }
  for (const Binding& b : Expected()) {
    const auto found = FindKeyCommand(table, b.key, b.shift);
    // ASSERT ends the test here, because the next check reads the value of the optional.
    ASSERT_TRUE(found.has_value()) << "no entry for key " << b.key << " shift " << b.shift;
    EXPECT_EQ(*found, b.command) << "key " << b.key << " shift " << b.shift << ": " << CommandName(*found)
                                 << " instead of " << CommandName(b.command);
  }
}

// Most of these keys are bound with other modifiers: Ctrl+Shift+L has a command and Ctrl+L has
// none. A lookup that ignored or loosened the modifiers would find something here.
TEST(KeyTable, OtherShortcutsAreUnbound) {
  const auto& table = StoredKeyStrokes();
  for (const auto& [key, shift] : std::vector<std::pair<int, ShiftState>>{
           {'L', C}, {'D', C}, {'E', C}, {'F', C}, {'Y', S}, {Up, CS}, {Up, CAS}, {Left, CAS}, {Del, C},
           {Ret, S}, {TabKey, C}, {'1', A}, {'0', 0}, {27, 0}, {112, 0}, {Back, CS}})
    EXPECT_FALSE(FindKeyCommand(table, key, shift).has_value()) << "key " << key << " shift " << shift;
}

struct StoredValue {
  EditorCommand command;
  int value;
};

// Key and modifiers are packed by addition: 35 + 0x2000 + 0x4000 + 0x8000 is 57379.
TEST(KeyTable, StoredShortcutValues) {
  // Key plus 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
  const StoredValue values[] = {
      {ecColSelEditorBottom, 57379},  // End (35) with Shift, Ctrl and Alt
      {ecUp, 38},
      {ecSelDown, 40 + 0x2000},
      {ecDeleteLine, 89 + 0x4000},
      {EcToggleMarkupWord, 77 + 0x8000},
      {EcUnFoldCurrent, 43 + 0x2000 + 0x8000},
  };
  // A command can have several shortcuts, as undo has with Alt+Backspace and Ctrl+Z, so each one
  // keeps a set.
  std::map<EditorCommand, std::set<int>> stored;
  for (const KeyStroke& k : StoredKeyStrokes()) stored[k.Command].insert(k.ShortCut());
  for (const StoredValue& v : values) {
    // A command missing from the table gets an empty set from the map, and the count of 0 fails
    // the check.
    EXPECT_EQ(stored[v.command].count(v.value), 1u) << CommandName(v.command);
    // Unpacks the number again: the parts must give the same number and find the same command.
    const KeyStroke back = KeyStrokeFromShortCut(v.command, v.value);
    EXPECT_EQ(back.ShortCut(), v.value);
    EXPECT_EQ(FindKeyCommand(StoredKeyStrokes(), back.Key, back.Shift), v.command);
  }
  // Shift and Ctrl together are 0x2000 + 0x4000, hence 0x6000.
  EXPECT_EQ(ShortCut('Z', ssCtrl | ssShift), 0x6000 + 'Z');
}

// Each pair is checked in both directions.
TEST(KeyTable, VirtualKeysMapToQtKeys) {
  const std::pair<int, int> pairs[] = {
      {8, Qt::Key_Backspace}, {9, Qt::Key_Tab}, {13, Qt::Key_Return}, {33, Qt::Key_PageUp},
      {34, Qt::Key_PageDown}, {35, Qt::Key_End}, {36, Qt::Key_Home}, {37, Qt::Key_Left}, {38, Qt::Key_Up},
      {39, Qt::Key_Right}, {40, Qt::Key_Down}, {43, Qt::Key_Execute}, {45, Qt::Key_Insert},
      {46, Qt::Key_Delete}, {'0', Qt::Key_0}, {'9', Qt::Key_9}, {'A', Qt::Key_A}, {'Z', Qt::Key_Z},
  };
  for (const auto& [virtualKey, qtKey] : pairs) {
    EXPECT_EQ(QtKeyFromVirtualKey(virtualKey), qtKey) << virtualKey;
    EXPECT_EQ(VirtualKeyFromQtKey(qtKey), virtualKey) << virtualKey;
  }
  // Every key of the table has a Qt key.
  for (const KeyStroke& k : StoredKeyStrokes()) EXPECT_NE(QtKeyFromVirtualKey(k.Key), 0) << k.Key;
  // Keypad Enter and Backtab work one way only: they share the codes 13 and 9 with Return and Tab.
  // Backtab has to become 9 because the table binds Shift+Tab as Tab with Shift.
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Enter), 13);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Backtab), 9);
  // Keys without a virtual key in this mapping give 0.
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F5), 0);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Escape), 0);
  // Keypad and Meta flags are dropped, so a key on the keypad finds the same row as its twin.
  EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier | Qt::MetaModifier),
            ssShift | ssCtrl);
  EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier), ssAlt);
}

TEST(KeyTable, DigitRowByKeycode) {
  // Ctrl+Shift+1 on X11 arrives as "!" (or "&", by layout) with keycode 10.
  const std::pair<unsigned, int> rows[] = {{10, '1'}, {11, '2'}, {18, '9'}, {19, '0'}, {9, 0}, {20, 0}, {38, 0}};
  for (const auto& [keycode, virtualKey] : rows) EXPECT_EQ(DigitRowVirtualKey(keycode), virtualKey) << keycode;
}

}  // namespace
