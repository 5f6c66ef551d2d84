#pragma once

#include <cstddef>

struct sqlite3_mem_methods;

// An allocator for the engine under which a large block that grows takes
// half its size more room than asked, and grows within that room in place.
// The engine grows a text it builds by just the bytes it appends once the
// text is past half the longest value allowed (printf's %c repeats its
// character one append at a time), and relies on realloc to make that
// cheap; where realloc copies a large block on every growth, one such call
// would copy gigabytes. The engine sees each block as the size it asked for
// (xSize), so its own checks against the value limit stay as they are; its
// heap counts the room a growing block keeps beyond that only once the block
// grows into it.
const sqlite3_mem_methods& GrowingEngineAllocator() noexcept;

// From this size on a growing block takes half its size more than asked.
inline constexpr std::size_t kGrowingBlockFrom = std::size_t{1} << 20;

// The room `block` has (for tests).
std::size_t GrowingEngineBlockCapacity(void* block) noexcept;
