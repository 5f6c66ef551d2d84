/*
 * Works out where anchored and bottom-docked controls stand after the client area changes size,
 * with one helper serving both axes.
 */
#include "Anchors.h"

#include <algorithm>

namespace {

// One axis: returns {position, length}.
std::pair<int, int> Axis(int pos, int len, bool nearSide, bool farSide, int storedExtent, int extent) {
  // With stored extent 100, position 10 and length 30 this is 60; at extent 150, both sides
  // anchored give length 80, the far side alone gives position 60.
  const int farDistance = storedExtent - (pos + len);
  if (nearSide && farSide) return {pos, std::max(0, extent - farDistance - pos)};
  if (farSide) return {extent - farDistance - len, len};
  return {pos, len};
}

}  // namespace

QRect AnchoredRect(const QRect& stored, TAnchors anchors, const QSize& storedClient, const QSize& client) {
  const auto [x, w] = Axis(stored.x(), stored.width(), anchors & akLeft, anchors & akRight,
                           storedClient.width(), client.width());
  const auto [y, h] = Axis(stored.y(), stored.height(), anchors & akTop, anchors & akBottom,
                           storedClient.height(), client.height());
  return QRect(x, y, w, h);
}

QRect BottomDockedRect(int height, const QSize& client) {
  return QRect(0, client.height() - height, client.width(), height);
}
