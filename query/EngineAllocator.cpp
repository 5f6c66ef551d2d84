#include "EngineAllocator.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Each block starts with its size as the engine asked for it and the room it
// has, which keeps the engine's alignment of eight bytes (and the C
// library's of sixteen).
struct Header {
  std::size_t Size;
  std::size_t Capacity;
};
static_assert(sizeof(Header) == 16);

// The engine asks for less than 2 GiB at a time and reads sizes as int.
constexpr std::size_t kLargestCapacity = 0x7fff0000;

Header& HeaderOf(void* block) noexcept { return *(static_cast<Header*>(block) - 1); }

int RoundUp(int bytes) noexcept { return (bytes + 7) & ~7; }

void* Place(void* base, std::size_t size, std::size_t capacity) noexcept {
  auto* header = static_cast<Header*>(base);
  *header = Header{size, capacity};
  return header + 1;
}

void* Allocate(int bytes) noexcept {
  const auto size = static_cast<std::size_t>(RoundUp(bytes));
  void* base = std::malloc(sizeof(Header) + size);
  return base != nullptr ? Place(base, size, size) : nullptr;
}

void Free(void* block) noexcept {
  if (block != nullptr) std::free(&HeaderOf(block));
}

void* Reallocate(void* block, int bytes) noexcept {
  if (block == nullptr) return Allocate(bytes);
  Header& header = HeaderOf(block);
  const auto size = static_cast<std::size_t>(RoundUp(bytes));
  if (size <= header.Capacity) {
    header.Size = size;
    return block;
  }
  std::size_t capacity = size;
  if (header.Capacity >= static_cast<std::size_t>(kGrowingBlockFrom))
    capacity = std::max(size, std::min(header.Capacity + header.Capacity / 2, kLargestCapacity));
  void* base = std::realloc(&header, sizeof(Header) + capacity);
  if (base == nullptr && capacity > size) {
    // No room for the margin: the bytes asked for may still be had.
    capacity = size;
    base = std::realloc(&header, sizeof(Header) + capacity);
  }
  return base != nullptr ? Place(base, size, capacity) : nullptr;
}

int Size(void* block) noexcept { return block != nullptr ? static_cast<int>(HeaderOf(block).Size) : 0; }

int Init(void*) noexcept { return SQLITE_OK; }
void Shutdown(void*) noexcept {}

const sqlite3_mem_methods kMethods = {Allocate, Free, Reallocate, Size, RoundUp, Init, Shutdown, nullptr};

}  // namespace

const sqlite3_mem_methods& GrowingEngineAllocator() noexcept { return kMethods; }

std::size_t GrowingEngineBlockCapacity(void* block) noexcept { return block != nullptr ? HeaderOf(block).Capacity : 0; }
