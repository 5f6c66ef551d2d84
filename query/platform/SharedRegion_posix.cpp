#include "SharedRegion.h"

#include <fcntl.h>
#include <cerrno>
#include <algorithm>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Sealed against a change of size: a region that shrank under a mapping
// would turn the next read beyond its end into SIGBUS in the window.
constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

}  // namespace

std::unique_ptr<SharedRegion> SharedRegion::Create(std::size_t size) {
  if (size == 0) return nullptr;
  const int fd = memfd_create("quorvel-rows", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  // memfd pages are not reserved up front: the size costs nothing until written.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0 || fcntl(fd, F_ADD_SEALS, kSizeSeals) != 0) {
    close(fd);
    return nullptr;
  }
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, fd, 0);
  if (at == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<SharedRegion>(new SharedRegion(static_cast<char*>(at), size, fd));
}

std::unique_ptr<SharedRegion> SharedRegion::Open(NativeHandle handle, std::size_t size, bool writable) {
  if (handle == kNoHandle) return nullptr;
  const int fd = static_cast<int>(handle);
  // Only a region that holds `size` bytes and can never shrink is mapped.
  struct stat info {};
  const int seals = fcntl(fd, F_GET_SEALS);
  if (size == 0 || fstat(fd, &info) != 0 || static_cast<unsigned long long>(info.st_size) < size || seals < 0 ||
      (seals & F_SEAL_SHRINK) == 0) {
    close(fd);
    return nullptr;
  }
  const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  void* at = mmap(nullptr, size, protection, MAP_SHARED | MAP_NORESERVE, fd, 0);
  if (at == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<SharedRegion>(new SharedRegion(static_cast<char*>(at), size, fd));
}

SharedRegion::~SharedRegion() { Release(); }

bool SharedRegion::Commit(std::size_t offset, std::size_t size) noexcept {
  if (FData == nullptr || offset > FSize || size > FSize - offset) return false;
  // The pages are made now, in one call: a fault per page costs a fast
  // loader a tenth of its time, and a page the system cannot give fails
  // here instead of as SIGBUS at its first write. A kernel that cannot
  // populate (before 5.14) gives each page on first use, as before.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t start = offset / page * page;
  const std::size_t end = std::min(FSize, (offset + size + page - 1) / page * page);
  if (end <= start) return true;
  if (madvise(FData + start, end - start, MADV_POPULATE_WRITE) == 0) return true;
  return errno == EINVAL;
}

void SharedRegion::Decommit(std::size_t offset, std::size_t size) noexcept {
  if (FData == nullptr || offset > FSize) return;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t start = (offset + page - 1) / page * page;
  const std::size_t end = std::min(FSize, offset + std::min(size, FSize - offset)) / page * page;
  if (end > start) madvise(FData + start, end - start, MADV_REMOVE);
}

void SharedRegion::Release() noexcept {
  if (FData != nullptr) munmap(FData, FSize);
  if (FHandle != kNoHandle) close(static_cast<int>(FHandle));
  FData = nullptr;
  FSize = 0;
  FHandle = kNoHandle;
}

void SharedRegion::Detach() noexcept {
  if (FHandle != kNoHandle) close(static_cast<int>(FHandle));
  FData = nullptr;
  FSize = 0;
  FHandle = kNoHandle;
}

void SharedRegion::Unmap(void* at, std::size_t size) noexcept {
  if (at != nullptr) munmap(at, size);
}

}  // namespace platform
