#pragma once

#include <cstdint>

// What the test child and the tests agree on.
namespace enginechild {

// The byte at `offset` of a region the child fills: not a repeat of any
// power of two, so a page mapped at the wrong place does not match.
inline std::uint8_t RegionByte(std::uint64_t offset) { return static_cast<std::uint8_t>((offset * 7 + offset / 251) & 0xff); }

}  // namespace enginechild
