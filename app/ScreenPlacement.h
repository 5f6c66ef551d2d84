#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a window goes whose client area is stored at `client` and whose
// frame adds `frame` around it, on a screen whose available area (without
// panels and docks) is `available`. A frame lying wholly inside keeps the
// stored rect exactly. Otherwise the window is moved inside, along each axis
// on its own; only along an axis where the frame is larger than the area is
// it shrunk to the area. The client size never goes below 0.
//
// All rects are Qt's device-independent pixels on a screen of `ratio`
// device pixels each, whose top-left corner is `origin`. The window system
// receives a position p as origin + round((p - origin) * ratio) and a size
// s as round(s * ratio), and `available` came from device pixels rounded
// the other way; "inside" holds in device pixels after that rounding, with
// the screen's edges taken where they can lie at the least.
QRect PlacedOnScreen(const QRect& client, const QMargins& frame, const QRect& available, double ratio = 1.0,
                     const QPoint& origin = QPoint());

// Applies PlacedOnScreen to a top-level window that is about to be shown,
// on the screen its stored rect lies on (the primary screen when none):
// now, with the frame known so far, and once more when the window system
// has put its frame around it.
void KeepOnScreen(QWidget& window);
