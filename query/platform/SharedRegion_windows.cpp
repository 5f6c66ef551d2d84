#include "SharedRegion.h"

#include <windows.h>

namespace platform {

std::unique_ptr<SharedRegion> SharedRegion::Create(std::size_t size) {
  if (size == 0) return nullptr;
  // SEC_RESERVE: the size is address space only; Commit makes pages usable,
  // and counts them against the process's committed memory then.
  const auto wide = static_cast<unsigned long long>(size);
  const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE,
                                            static_cast<DWORD>(wide >> 32), static_cast<DWORD>(wide), nullptr);
  if (mapping == nullptr) return nullptr;
  void* at = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
  if (at == nullptr) {
    CloseHandle(mapping);
    return nullptr;
  }
  return std::unique_ptr<SharedRegion>(
      new SharedRegion(static_cast<char*>(at), size, reinterpret_cast<NativeHandle>(mapping)));
}

std::unique_ptr<SharedRegion> SharedRegion::Open(NativeHandle handle, std::size_t size, bool writable) {
  if (handle == kNoHandle) return nullptr;
  const HANDLE mapping = reinterpret_cast<HANDLE>(handle);
  // A view larger than the section is refused here, so reading within
  // `size` never runs off its end.
  void* at = size == 0 ? nullptr : MapViewOfFile(mapping, writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, size);
  if (at == nullptr) {
    CloseHandle(mapping);
    return nullptr;
  }
  return std::unique_ptr<SharedRegion>(new SharedRegion(static_cast<char*>(at), size, handle));
}

SharedRegion::~SharedRegion() { Release(); }

bool SharedRegion::Commit(std::size_t offset, std::size_t size) noexcept {
  if (FData == nullptr || offset > FSize || size > FSize - offset) return false;
  if (size == 0) return true;
  // Committing pages of the section through this view makes them real for
  // every view of it.
  return VirtualAlloc(FData + offset, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void SharedRegion::Decommit(std::size_t, std::size_t) noexcept {}

void SharedRegion::Release() noexcept {
  if (FData != nullptr) UnmapViewOfFile(FData);
  if (FHandle != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(FHandle));
  FData = nullptr;
  FSize = 0;
  FHandle = kNoHandle;
}

void SharedRegion::Detach() noexcept {
  // A view keeps its section alive after the handle closes.
  if (FHandle != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(FHandle));
  FData = nullptr;
  FSize = 0;
  FHandle = kNoHandle;
}

void SharedRegion::Unmap(void* at, std::size_t) noexcept {
  if (at != nullptr) UnmapViewOfFile(at);
}

}  // namespace platform
