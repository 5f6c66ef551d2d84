#pragma once

// Wheel turns in notches: angle deltas are summed until they make whole
// notches (120 eighths of a degree each, high-resolution wheels send parts),
// and the rest waits for the next turn until the result changes.
class GridWheel {
public:
  // Adds a vertical angle delta; returns the whole notches it completes,
  // positive away from the user.
  int Turn(int angleDelta);
  // A new result starts without a part-notch.
  void Reset() { FRemainder = 0; }

private:
  int FRemainder = 0;
};
