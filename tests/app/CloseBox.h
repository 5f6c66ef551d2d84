#pragma once

class QWidget;

// Sends `window` the close request the window system sends when the user
// clicks its close box: WM_DELETE_WINDOW on X11, WM_CLOSE on Windows. Does
// nothing on a platform without one (offscreen). One file per window system.
void SendCloseBox(QWidget* window);
