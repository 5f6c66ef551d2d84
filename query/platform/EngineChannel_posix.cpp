#include "EngineChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace platform {

// Send and Receive hold `use` shared while they are in the system; Shut
// takes it alone, after shutdown() has woken them, so that the descriptor
// is never closed under a call that could then read a reused number.
struct EngineChannel::System {
  std::shared_mutex use;
  std::atomic<bool> shut{false};
};

EngineChannel::EngineChannel(NativeHandle readEnd, NativeHandle, NativeHandle peerProcess)
    : FRead(readEnd), FWrite(readEnd), FPeer(peerProcess), FSystem(std::make_unique<System>()) {
  // The engine's end crossed one exec to get here; it crosses no other.
  if (FRead != kNoHandle) fcntl(static_cast<int>(FRead), F_SETFD, FD_CLOEXEC);
}

EngineChannel::~EngineChannel() {
  Shut();
  CloseNativeHandle(FReceived);
}

bool EngineChannel::Send(const void* bytes, std::size_t size, NativeHandle handle) noexcept {
  std::shared_lock lock(FSystem->use);
  if (FSystem->shut) return false;
  const char* at = static_cast<const char*>(bytes);
  bool handleSent = handle == kNoHandle;
  // A handle travels with the bytes of its message: none to go with, none to send.
  if (size == 0) return handleSent;
  while (size > 0) {
    iovec part{const_cast<char*>(at), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (!handleSent) {
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int));
      const int fd = static_cast<int>(handle);
      std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    // MSG_NOSIGNAL: a peer that is gone is a false here, not SIGPIPE.
    const ssize_t n = sendmsg(static_cast<int>(FWrite), &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The descriptor went with the first byte the system took.
    handleSent = true;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool EngineChannel::Receive(void* bytes, std::size_t size) noexcept {
  std::shared_lock lock(FSystem->use);
  if (FSystem->shut) return false;
  char* at = static_cast<char*>(bytes);
  while (size > 0) {
    iovec part{at, size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for more than one descriptor: a peer that sends several beside
    // one byte must not leave them open here unseen (MSG_CTRUNC).
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(static_cast<int>(FRead), &message, MSG_CMSG_CLOEXEC);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
      const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t i = 0; i < count; ++i) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(header) + i * sizeof fd, sizeof fd);
        CloseNativeHandle(FReceived);
        FReceived = fd;
      }
    }
    if (n == 0) return false;  // the other side closed its end
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

NativeHandle EngineChannel::TakeHandle() noexcept {
  const NativeHandle handle = FReceived;
  FReceived = kNoHandle;
  return handle;
}

bool EngineChannel::PeerGone() noexcept {
  pollfd p{static_cast<int>(FRead), POLLRDHUP, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void EngineChannel::Shut() noexcept {
  if (FSystem->shut.exchange(true)) return;
  // Wakes a blocked sendmsg or recvmsg here and ends the stream for the
  // peer at once, before the lock below waits for those calls to leave.
  if (FRead != kNoHandle) shutdown(static_cast<int>(FRead), SHUT_RDWR);
  std::unique_lock lock(FSystem->use);
  CloseNativeHandle(FRead);
  FRead = FWrite = kNoHandle;
}

void CloseNativeHandle(NativeHandle handle) noexcept {
  // Linux frees the descriptor even when close() is interrupted; another
  // close would hit a number that may be reused by then.
  if (handle != kNoHandle) close(static_cast<int>(handle));
}

}  // namespace platform
