#pragma once

class QWidget;

// Ctrl+Tab and Ctrl+Shift+Tab move the focus to the next and previous
// control of `window`'s tab order from every control in it, those that take
// Tab themselves included (the grid moves between its cells with Tab, the
// editor indents). A control that uses the key itself (the editor) keeps
// it; every other one lets it through to the window, where this takes it.
void InstallFocusOrder(QWidget& window);
