#include "KeyInput.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

int KeyFromEvent(const QKeyEvent* e) {
  const int key = e->key();
  // Keypad digits have codes of their own in the table's key set.
  if ((e->modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  if (const int code = VirtualKeyFromQtKey(key)) return code;
  // With Shift (or on layouts whose digit row types symbols) Qt reports the
  // symbol; the key table means the physical digit key.
  const QString platform = QGuiApplication::platformName();
  if (platform == u"xcb" || platform.startsWith(u"wayland")) return DigitRowVirtualKey(e->nativeScanCode());
  return 0;
}

}  // namespace

std::optional<EditorCommand> CommandForKey(const std::vector<KeyStroke>& table, const QKeyEvent* e) {
  const int key = KeyFromEvent(e);
  if (key == 0 || (e->modifiers() & Qt::MetaModifier)) return std::nullopt;
  ShiftState shift = ShiftStateFromQt(e->modifiers());
  if (e->key() == Qt::Key_Backtab) shift |= ssShift;
  return FindKeyCommand(table, key, shift);
}

bool IsTextInput(const QKeyEvent* e) {
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = e->text();
  if (text.isEmpty()) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

int FocusStepOfKey(const QKeyEvent* e) {
  const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
  // Shift+Tab arrives as Backtab, with or without Shift among the modifiers.
  if (e->key() == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier) return -1;
  if (e->key() != Qt::Key_Tab) return 0;
  if (modifiers == Qt::ControlModifier) return 1;
  if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return -1;
  return 0;
}
