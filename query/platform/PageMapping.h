#pragma once

#include <cstddef>

// Whole pages straight from the system, for large blocks the allocator
// would keep after they are freed.
namespace platform {

// `size` bytes of zeroed, writable memory, committed now; nullptr when the
// system has none.
void* MapPages(std::size_t size);

// Gives back a block of MapPages with the size it was asked with.
void UnmapPages(void* at, std::size_t size) noexcept;

// Whether the page holding `at` is mapped in this process: a check that a
// block really went back.
bool IsPageMapped(const void* at) noexcept;

}  // namespace platform
