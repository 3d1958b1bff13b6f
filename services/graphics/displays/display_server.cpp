#include "services/graphics/displays/display_server.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace numlab::graphics {
namespace {

// Milliseconds left until the deadline, for poll; 0 once it has passed.
int left_ms(Deadline deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until fd is ready for events; false at the deadline or on an error.
bool wait_ready(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd ready{fd, events, 0};
    const int n = ::poll(&ready, 1, left_ms(deadline));
    if (n > 0) return (ready.revents & events) != 0 || (ready.revents & POLLHUP) != 0;
    if (n == 0 || errno != EINTR) return false;
  }
}

// Owns a socket while it is connected and asked.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Connects fd to address by the deadline. errno tells why not.
bool connect_by(int fd, const sockaddr* address, socklen_t length, Deadline deadline) {
  if (::connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (!wait_ready(fd, POLLOUT, deadline)) {
    errno = ETIMEDOUT;
    return false;
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
  errno = error;
  return error == 0;
}

// Sends all of bytes by the deadline, never raising SIGPIPE.
bool send_by(int fd, const void* bytes, std::size_t size, Deadline deadline) {
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t put = ::send(fd, next, size, MSG_NOSIGNAL);
    if (put > 0) {
      next += put;
      size -= static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_ready(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Reads exactly size bytes into bytes by the deadline; false when fewer came (the server
// hung up, went quiet, or the socket failed).
bool receive_by(int fd, unsigned char* bytes, std::size_t size, Deadline deadline) {
  while (size > 0) {
    const ssize_t got = ::recv(fd, bytes, size, 0);
    if (got > 0) {
      bytes += got;
      size -= static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) return false;  // the server hung up
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!wait_ready(fd, POLLIN, deadline)) return false;
  }
  return true;
}

// A connected Unix stream socket (abstract when name starts with '\0'), or -1 with errno.
int connect_unix(std::string_view name, Deadline deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, name.data(), name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (name.front() == '\0' ? 0 : 1));
  if (connect_by(fd, reinterpret_cast<const sockaddr*>(&address), length, deadline)) return fd;
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

// A connected TCP socket to host:port, trying each of its addresses; -1 when none.
int connect_tcp(const std::string& host, int port, Deadline deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (const addrinfo* a = found; a && fd < 0 && left_ms(deadline) > 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && !connect_by(fd, a->ai_addr, a->ai_addrlen, deadline)) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

bool parse_number(std::string_view text, int& number) {
  if (text.empty() || text.size() > 5) return false;
  number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

constexpr int kXTcpPort = 6000;

// The X connection set-up reply (the protocol's "Connection Setup"): an 8-byte header,
// its first byte 0 Failed, 1 Success or 2 Authenticate, bytes 2-3 the server's protocol
// version, bytes 6-7 the length of the rest in 4-byte units; all numbers in the byte
// order the client asked for (little endian here).
constexpr std::size_t kXReplyHeader = 8;
constexpr unsigned char kXFailed = 0, kXSuccess = 1, kXAuthenticate = 2;
constexpr int kXProtocolMajor = 11;

unsigned x_u16(const unsigned char* at) {
  return static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8;
}

// Whether the rest of a Success reply is laid out as the protocol has it, to its last
// byte: 32 bytes of fixed fields, the vendor's name padded to 4 bytes, 8 bytes a pixmap
// format, then each screen (40 bytes, its depth count in the last) with its depths (8
// bytes, the visual count in bytes 2-3) and their visuals (24 bytes each).
bool x_success_layout_holds(std::span<const unsigned char> data) {
  constexpr std::size_t kFixed = 32, kFormat = 8, kScreen = 40, kDepth = 8, kVisual = 24;
  if (data.size() < kFixed) return false;
  const std::size_t vendor = x_u16(&data[16]);
  const std::size_t screens = data[20], formats = data[21];
  std::size_t at = kFixed + (vendor + 3) / 4 * 4 + kFormat * formats;
  if (screens == 0) return false;  // a display has at least one screen
  for (std::size_t s = 0; s < screens; ++s) {
    if (at + kScreen > data.size()) return false;
    const std::size_t depths = data[at + kScreen - 1];
    at += kScreen;
    for (std::size_t d = 0; d < depths; ++d) {
      if (at + kDepth > data.size()) return false;
      at += kDepth + kVisual * x_u16(&data[at + 2]);
    }
  }
  return at == data.size();
}

// Whether a whole reply (header and the rest its length gave) is one the protocol
// allows: a refusal's reason fits in it, an acceptance is of protocol 11 and laid out
// in full. A request to authenticate further carries only a reason.
bool x_setup_reply_holds(const unsigned char (&header)[kXReplyHeader], std::span<const unsigned char> data) {
  switch (header[0]) {
    case kXFailed: return header[1] <= data.size();
    case kXSuccess: return x_u16(header + 2) == kXProtocolMajor && x_success_layout_holds(data);
    case kXAuthenticate: return true;
    default: return false;
  }
}

}  // namespace

std::optional<XServerAddress> parse_x_display(std::string_view display) {
  std::string_view protocol;
  if (const auto slash = display.find('/'); slash != std::string_view::npos) {
    protocol = display.substr(0, slash);
    display.remove_prefix(slash + 1);
  }
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = display.substr(0, colon);
  if (!host.empty() && host.back() == ':') return std::nullopt;  // DECnet
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string_view number = display.substr(colon + 1);
  if (const auto dot = number.find('.'); dot != std::string_view::npos) {
    int screen = 0;
    if (!parse_number(number.substr(dot + 1), screen)) return std::nullopt;
    number = number.substr(0, dot);
  }
  XServerAddress address;
  if (!parse_number(number, address.number) || address.number > 65535 - kXTcpPort) return std::nullopt;
  if (protocol == "unix" || protocol == "local" || (protocol.empty() && (host.empty() || host == "unix")))
    return address;
  if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
    return std::nullopt;
  if (host.find('/') != std::string_view::npos) return std::nullopt;
  address.local = false;
  address.host = host.empty() ? "localhost" : std::string(host);
  return address;
}

std::string x_socket_path(int number) {
  return "/tmp/.X11-unix/X" + std::to_string(number);
}

bool answers_x_setup(int fd, Deadline deadline) {
  // Byte order 'l' (little endian), protocol 11.0, no authorisation.
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (!send_by(fd, setup, sizeof setup, deadline)) return false;
  // The reply: an 8-byte header whose first byte says what it is and whose last two give
  // the length of what follows, in 4-byte units; junk is told by its first byte at once.
  unsigned char header[kXReplyHeader];
  if (!receive_by(fd, header, 1, deadline) || header[0] > kXAuthenticate) return false;
  if (!receive_by(fd, header + 1, sizeof header - 1, deadline)) return false;
  std::vector<unsigned char> data(std::size_t{4} * x_u16(header + 6));
  return receive_by(fd, data.data(), data.size(), deadline) && x_setup_reply_holds(header, data);
}

bool answers_wayland_sync(int fd, Deadline deadline) {
  // wl_display (object 1) request 0, sync, of 12 bytes, its callback new object 2; the
  // compositor answers with the callback's done event. Wayland speaks in host order.
  const std::uint32_t sync[3] = {1, 12u << 16 | 0u, 2};
  if (!send_by(fd, sync, sizeof sync, deadline)) return false;
  // Every message starts with its object and a word whose upper half is the message's
  // size in bytes, this header included: the whole of the first one must come.
  std::uint32_t header[2];
  if (!receive_by(fd, reinterpret_cast<unsigned char*>(header), sizeof header, deadline)) return false;
  const std::size_t size = header[1] >> 16;
  if (size < sizeof header || size % 4 != 0) return false;
  std::vector<unsigned char> rest(size - sizeof header);
  return receive_by(fd, rest.data(), rest.size(), deadline);
}

bool x_server_answers(std::string_view display, Deadline deadline) {
  const std::optional<XServerAddress> address = parse_x_display(display);
  if (!address) return false;
  int fd = -1;
  if (address->local) {
    const std::string path = x_socket_path(address->number);
    fd = connect_unix(std::string(1, '\0') + path, deadline);
    if (fd < 0 && (errno == ENOENT || errno == ECONNREFUSED)) fd = connect_unix(path, deadline);
  } else {
    fd = connect_tcp(address->host, kXTcpPort + address->number, deadline);
  }
  if (fd < 0) return false;
  const Socket socket(fd);
  return answers_x_setup(socket.fd(), deadline);
}

bool wayland_server_answers(std::string_view wayland_display, std::string_view runtime_dir,
                            Deadline deadline) {
  if (wayland_display.empty()) return false;
  std::string path;
  if (wayland_display.front() == '/') {
    path = wayland_display;
  } else {
    if (runtime_dir.empty() || runtime_dir.front() != '/') return false;
    path = std::string(runtime_dir) + "/" + std::string(wayland_display);
  }
  const int fd = connect_unix(path, deadline);
  if (fd < 0) return false;
  const Socket socket(fd);
  return answers_wayland_sync(socket.fd(), deadline);
}

}  // namespace numlab::graphics
