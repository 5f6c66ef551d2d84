/*
 * Turns angle deltas into notches, truncating toward zero: -180 gives -1 and keeps -60.
 */
#include "GridWheel.h"

#include <QWheelEvent>

int GridWheel::Turn(int angleDelta) {
  FRemainder += angleDelta;
  const int notches = FRemainder / QWheelEvent::DefaultDeltasPerStep;
  FRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
  return notches;
}
