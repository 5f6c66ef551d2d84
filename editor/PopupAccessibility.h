#pragma once

// NOTE: Qt's accessible application lists the top-level windows but leaves
// popups out, while an open popup names the application as its parent: the
// editor's popup menu would be in no one's children, and assistive technology
// walking the tree would never reach it. Installs, once, an application
// interface that lists the open popup as its last child. Safe to call before
// or after the application's interface was first asked for.
void ListOpenPopupsWithTheApplication();
