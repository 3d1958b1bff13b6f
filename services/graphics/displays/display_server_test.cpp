// The questions asked of a display server before SDL connects: what DISPLAY names, and
// which answers (or silences) count as a server that is there.

#include "services/graphics/displays/display_server.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/support/files.hpp"
#include "tests/support/unix_socket.hpp"

namespace numlab::graphics {
namespace {

using namespace std::chrono_literals;

TEST(ParseXDisplay, LocalAndTcpFormsAndTheOnesThatNameNoServerWeCanAsk) {
  struct Case {
    const char* display;
    std::optional<XServerAddress> address;
  };
  const Case cases[] = {
      {":0", XServerAddress{true, "", 0}},
      {":12.3", XServerAddress{true, "", 12}},
      {"unix:5", XServerAddress{true, "", 5}},
      {"unix/:7", XServerAddress{true, "", 7}},
      {"local/host:7", XServerAddress{true, "", 7}},
      {"localhost:10.0", XServerAddress{false, "localhost", 10}},  // ssh's forwarding
      {"tcp/:3", XServerAddress{false, "localhost", 3}},
      {"inet6/[::1]:2", XServerAddress{false, "::1", 2}},
      {"192.0.2.7:1", XServerAddress{false, "192.0.2.7", 1}},
      {"", std::nullopt},
      {"0", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":1.", std::nullopt},
      {":1.a", std::nullopt},
      {":99999", std::nullopt},
      {"host::0", std::nullopt},                // DECnet
      {"/tmp/launch-a/org.x:0", std::nullopt},  // a socket path
      {"bogus/host:0", std::nullopt},           // an unknown protocol
      {":\x1b]0;t\x07", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(parse_x_display(c.display), c.address);
  }
}

// A connected pair: the probe's end and the server's end.
struct SocketPair {
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0) {
      client = fds[0];
      server = fds[1];
    }
  }
  ~SocketPair() {
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  std::string received() const {
    char buffer[64];
    const ssize_t got = read(server, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
  }
  int client = -1, server = -1;
};

Deadline soon() {
  return std::chrono::steady_clock::now() + 200ms;
}

TEST(AnswersXSetup, AnyReplyOfTheProtocolCountsSilenceAndHangingUpDoNot) {
  struct Case {
    const char* name;
    std::string reply;  // what the server has written when the probe reads
    bool hang_up;
    bool answers;
  };
  const Case cases[] = {
      {"accepted", std::string("\x01\x00\x0b\x00", 4), false, true},
      {"refused", std::string("\x00\x10\x0b\x00", 4), false, true},  // no authorisation given
      {"authenticate", std::string("\x02", 1), false, true},
      {"not X", "HTTP/1.1 400", false, false},
      {"silent", "", false, false},
      {"hangs up", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair pair;
    ASSERT_GE(pair.client, 0);
    if (!c.reply.empty()) {
      ASSERT_EQ(write(pair.server, c.reply.data(), c.reply.size()), static_cast<ssize_t>(c.reply.size()));
    }
    if (c.hang_up) shutdown(pair.server, SHUT_WR);
    EXPECT_EQ(answers_x_setup(pair.client, soon()), c.answers);
    // The request: little endian, protocol 11.0, no authorisation.
    EXPECT_EQ(pair.received(), std::string("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
  }
}

TEST(AnswersWaylandSync, AReplyCountsSilenceDoesNot) {
  for (const bool replies : {true, false}) {
    SCOPED_TRACE(replies);
    SocketPair pair;
    ASSERT_GE(pair.client, 0);
    // wl_callback 2, event done, 12 bytes, serial 1.
    const std::uint32_t done[3] = {2, 12u << 16, 1};
    if (replies) {
      ASSERT_EQ(write(pair.server, done, sizeof done), static_cast<ssize_t>(sizeof done));
    }
    EXPECT_EQ(answers_wayland_sync(pair.client, soon()), replies);
    const std::uint32_t sync[3] = {1, 12u << 16, 2};
    EXPECT_EQ(pair.received(), std::string(reinterpret_cast<const char*>(sync), sizeof sync));
  }
}

// A compositor's socket in a folder of the test's own. It listens; an answering one
// also takes one connection, reads the request and answers it, on a thread of its own.
class FakeCompositor {
 public:
  FakeCompositor(const std::string& path, bool answers) {
    fd_ = testing::listen_unix(path);
    if (fd_ >= 0 && answers) {
      answering_ = std::thread([fd = fd_] {
        const int client = accept(fd, nullptr, nullptr);
        if (client < 0) return;
        std::uint32_t request[3];
        const std::uint32_t done[3] = {2, 12u << 16, 1};
        const bool asked = read(client, request, sizeof request) == static_cast<ssize_t>(sizeof request);
        const ssize_t put = asked ? write(client, done, sizeof done) : 0;
        static_cast<void>(put);
        close(client);
      });
    }
  }
  ~FakeCompositor() {
    if (answering_.joinable()) {
      shutdown(fd_, SHUT_RDWR);  // ends an accept that nobody came to
      answering_.join();
    }
    if (fd_ >= 0) close(fd_);
  }
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;
  bool listening() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::thread answering_;
};

TEST(WaylandServerAnswers, FindsTheSocketAsLibwaylandDoesAndGivesUpOnSilence) {
  const testing::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string runtime = dir.path.string();
  {
    const FakeCompositor answering(runtime + "/wayland-1", true);
    ASSERT_TRUE(answering.listening());
    EXPECT_TRUE(wayland_server_answers("wayland-1", runtime, std::chrono::steady_clock::now() + 20s));
  }
  {
    const FakeCompositor answering(runtime + "/wayland-2", true);
    ASSERT_TRUE(answering.listening());
    EXPECT_TRUE(wayland_server_answers(runtime + "/wayland-2", "", std::chrono::steady_clock::now() + 20s));
  }
  // A compositor that takes the connection and never answers is not there.
  const FakeCompositor silent(runtime + "/wayland-7", false);
  ASSERT_TRUE(silent.listening());
  EXPECT_FALSE(wayland_server_answers("wayland-7", runtime, soon()));
  // Names that lead nowhere.
  EXPECT_FALSE(wayland_server_answers("", runtime, soon()));
  EXPECT_FALSE(wayland_server_answers("wayland-7", "", soon()));          // no XDG_RUNTIME_DIR
  EXPECT_FALSE(wayland_server_answers("wayland-7", "relative", soon()));  // an invalid one
  EXPECT_FALSE(wayland_server_answers("wayland-8", runtime, soon()));     // no such socket
  EXPECT_FALSE(wayland_server_answers(std::string(200, 'w'), runtime, soon()));
}

}  // namespace
}  // namespace numlab::graphics
