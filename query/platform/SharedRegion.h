#pragma once

#include "EngineChannel.h"

#include <cstddef>
#include <memory>

// Memory that the engine writes and the window maps: the rows of a result
// and the run's control block. One implementation file per system (a
// memfd on Linux, a file mapping on Windows).
//
// The engine creates a region of a fixed size, which costs address space
// only; pages become real memory as they are first written (Linux) or made
// usable (Windows: Commit). The window maps the same region from the
// handle the engine sends it, read-only for rows.
namespace platform {

class SharedRegion {
public:
  // A fresh region of `size` bytes, mapped writable here; nullptr when the
  // system has none.
  static std::unique_ptr<SharedRegion> Create(std::size_t size);
  // Maps the region behind `handle` (taking the handle over); nullptr when
  // it cannot be mapped. `writable` for the control block only.
  static std::unique_ptr<SharedRegion> Open(NativeHandle handle, std::size_t size, bool writable);
  ~SharedRegion();  // unmaps and closes
  SharedRegion(const SharedRegion&) = delete;
  SharedRegion& operator=(const SharedRegion&) = delete;

  char* Data() const { return FData; }
  std::size_t Size() const { return FSize; }
  // The handle to send to the window (still owned by the region).
  NativeHandle Handle() const { return FHandle; }

  // Makes [offset, offset + size) usable for writing; false when the system
  // has no memory for it. Whole pages; does nothing where pages come on use.
  bool Commit(std::size_t offset, std::size_t size) noexcept;

  // Gives the pages of [offset, offset + size) back to the system (whole
  // pages inside the range); they read as zeros after. Does nothing where
  // the system cannot (Windows: a view's pages stay with the section).
  void Decommit(std::size_t offset, std::size_t size) noexcept;

  // Unmaps and closes now; whoever else maps the region keeps its pages.
  void Release() noexcept;
  // Closes the handle and gives the mapping up without unmapping it: the
  // caller unmaps it later with Unmap (on another thread, say). The region
  // then holds nothing.
  void Detach() noexcept;
  static void Unmap(void* at, std::size_t size) noexcept;

private:
  SharedRegion(char* data, std::size_t size, NativeHandle handle) : FData(data), FSize(size), FHandle(handle) {}
  char* FData;
  std::size_t FSize;
  NativeHandle FHandle;
};

}  // namespace platform
