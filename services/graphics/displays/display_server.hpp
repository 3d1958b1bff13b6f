#pragma once
// Whether the display server that the environment names answers, asked before SDL
// connects to it: SDL waits for a server's first reply without a time limit, so a stale
// DISPLAY that leads to a server (or a tunnel) that accepts and never answers would hold
// the run forever. Each question here is bounded by a deadline; a server that does not
// answer by then counts as absent. Plain sockets only: nothing here needs SDL.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace numlab::graphics {

// How long a display server may take to accept the connection and answer its first
// request: a local server answers within milliseconds, a forwarded one across a network
// within a fraction of a second.
inline constexpr std::chrono::milliseconds kDisplayServerTimeout{3000};

using Deadline = std::chrono::steady_clock::time_point;

// Where an X display's server listens, from a DISPLAY value
// "[protocol/][host]:number[.screen]": on this machine (no host, "unix", or the protocol
// unix or local) the Unix sockets of that number, else TCP port 6000 + number on host.
struct XServerAddress {
  bool local = true;
  std::string host;  // when not local
  int number = 0;
  friend bool operator==(const XServerAddress&, const XServerAddress&) = default;
};
// nullopt for a value of another form (DECnet "host::n", a socket path, no number).
std::optional<XServerAddress> parse_x_display(std::string_view display);

// The socket file of an X display on this machine: /tmp/.X11-unix/X<number>.
std::string x_socket_path(int number);

// Whether the server on fd (a connected stream socket) answers an X connection setup
// by the deadline with a whole reply of the protocol (success, failure, or a request to
// authenticate): it is alive, whether or not it will let this client in. A reply cut
// short, one whose length or layout the protocol does not allow, and junk count as no
// answer: Xlib would wait forever for the rest, or fail on it. Closes nothing.
bool answers_x_setup(int fd, Deadline deadline);

// Whether the server on fd answers a Wayland display sync by the deadline with a whole
// message (as long as its header says).
bool answers_wayland_sync(int fd, Deadline deadline);

// Whether the X server named by display answers by the deadline, tried where Xlib
// tries: a local display on its abstract socket, then its socket file, then TCP on
// localhost; a remote one over TCP.
bool x_server_answers(std::string_view display, Deadline deadline);

// Whether the Wayland compositor of WAYLAND_DISPLAY (a socket name in runtime_dir, the
// value of XDG_RUNTIME_DIR, or an absolute path) answers by the deadline. false for an
// empty name, or a relative one without runtime_dir.
bool wayland_server_answers(std::string_view wayland_display, std::string_view runtime_dir,
                            Deadline deadline);

}  // namespace numlab::graphics
