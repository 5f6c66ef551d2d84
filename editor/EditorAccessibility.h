#pragma once

class TSynEdit;

// The editor library's accessibility factory, installed once: the
// application's interface lists the open popup (see EditorAccessibility.cpp)
// and each TSynEdit gets SynEditAccessible in place of QScintilla's own.
// `editor`, when given, is one under construction: an interface QScintilla
// made for it meanwhile is dropped, so the next request makes ours.
void InstallEditorAccessibility(TSynEdit* editor = nullptr);
