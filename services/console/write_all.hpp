#pragma once
// Writing bytes whole to a file descriptor: the console's output, the terminal's control
// sequences (also from signal handlers) and the terminal display's pictures. Header only,
// so that a display module has it without calling into the program.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace numlab {

// Writes all of bytes, going on after a signal and waiting while a non-blocking fd is
// full. false when the fd refuses them (closed, a hung-up terminal): the rest is lost.
// Async-signal-safe.
inline bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace numlab
