#pragma once
// Unix stream sockets for the tests' fake display servers.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace numlab::testing {

// The address of a socket file, or of an abstract socket when abstract is set; false when
// the name is too long.
inline bool unix_address(const std::string& name, bool abstract, sockaddr_un& address, socklen_t& length) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  const std::size_t skip = abstract ? 1 : 0;
  if (name.size() + skip >= sizeof address.sun_path) return false;
  name.copy(address.sun_path + skip, name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + name.size() + (abstract ? 0 : 1));
  return true;
}

// A socket listening at the path (a file), or -1.
inline int listen_unix(const std::string& path) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!unix_address(path, false, address, length)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 &&
      (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether something accepts connections at the name.
inline bool unix_socket_answers(const std::string& name, bool abstract) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!unix_address(name, abstract, address, length)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool answers = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  if (fd >= 0) close(fd);
  return answers;
}

}  // namespace numlab::testing
