#pragma once

#include <QRect>
#include <QSize>

// Which sides of a control keep their distance to the same side of the window.
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;
inline constexpr TAnchors kDefaultAnchors = akLeft | akTop;

// Where a control laid out at `stored` in a client area of `storedClient`
// stands in a client area of `client`. Anchored to both sides of an axis it
// stretches, to the far side only it moves, otherwise it stays. No minimum:
// sizes may reach 0 (never below).
QRect AnchoredRect(const QRect& stored, TAnchors anchors, const QSize& storedClient, const QSize& client);

// A control docked to the bottom edge: its stored height, the full width.
QRect BottomDockedRect(int height, const QSize& client);
