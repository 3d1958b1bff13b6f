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

void put16(std::string& bytes, unsigned value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8 & 0xFF);
}

// A reply's 8-byte header (little endian, as asked): what it is, a byte of its own,
// protocol 11.0, and the length of the rest in 4-byte units.
std::string x_header(unsigned char status, unsigned char second, std::size_t rest_units,
                     unsigned major = 11) {
  std::string header(1, static_cast<char>(status));
  header += static_cast<char>(second);
  put16(header, major);
  put16(header, 0);
  put16(header, static_cast<unsigned>(rest_units));
  return header;
}

// What a server that lets the client in sends: the fixed fields, the vendor "numlab",
// one pixmap format, and `screens` screens (screens_said in the count) of one depth with
// one visual each.
std::string x_accepted(int screens = 1, int screens_said = 1, unsigned major = 11) {
  std::string data(16, '\0');  // release, resource id base and mask, motion buffer
  put16(data, 6);              // the vendor's length
  put16(data, 0xFFFF);         // the longest request
  data += static_cast<char>(screens_said);
  data += '\x01';                                  // pixmap formats
  data += std::string("\0\0\x20\x20\x08\xFF", 6);  // byte orders, scanline, keycodes
  data += std::string(4, '\0');
  data += std::string("numlab\0\0", 8);              // padded to 4 bytes
  data += std::string("\x18\x20\x20\0\0\0\0\0", 8);  // depth 24, 32 bits a pixel
  for (int s = 0; s < screens; ++s) {
    data += std::string(39, '\0');
    data += '\x01';  // depths
    data += std::string("\x18\0", 2);
    put16(data, 1);  // visuals
    data += std::string(4, '\0');
    data += std::string(24, '\0');
  }
  return x_header(1, 0, data.size() / 4, major) + data;
}

TEST(AnswersXSetup, AWholeReplyOfTheProtocolCountsSilenceCutsAndJunkDoNot) {
  struct Case {
    const char* name;
    std::string reply;  // what the server has written when the probe reads
    bool hang_up;
    bool answers;
  };
  const std::string accepted = x_accepted();
  const Case cases[] = {
      {"accepted", accepted, false, true},
      {"accepted, three screens", x_accepted(3, 3), false, true},
      {"refused", x_header(0, 16, 4) + "No protocol spec", false, true},  // no authorisation given
      {"authenticate", x_header(2, 0, 1) + "more", false, true},
      // Cut short, then quiet (or gone): Xlib would wait for the rest forever.
      {"six bytes of a header", std::string("\x01\x00\x0b\x00\x00\x00", 6), false, false},
      {"a header alone", accepted.substr(0, 8), false, false},
      {"all but its last word", accepted.substr(0, accepted.size() - 4), false, false},
      {"all but its last word, then gone", accepted.substr(0, accepted.size() - 4), true, false},
      {"a refusal cut short", x_header(0, 16, 4) + "No protocol", false, false},
      // Lengths and layouts that the protocol does not allow.
      {"accepted, no rest", x_header(1, 0, 0), false, false},
      {"a refusal's reason longer than the reply", x_header(0, 200, 1) + "abcd", false, false},
      {"more screens counted than sent", x_accepted(1, 2), false, false},
      {"fewer screens counted than sent", x_accepted(2, 1), false, false},
      {"no screen", x_accepted(0, 0), false, false},
      {"another protocol", x_accepted(1, 1, 10), false, false},
      // Not X at all.
      {"an unknown status", x_header(3, 0, 0), false, false},
      {"not X", "HTTP/1.1 400 Bad Request\r\n", false, false},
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

// A reply that comes in pieces, as from a server across a network, counts once whole.
TEST(AnswersXSetup, AReplyInPiecesCountsWhenItsLastPieceComesInTime) {
  SocketPair pair;
  ASSERT_GE(pair.client, 0);
  const std::string reply = x_accepted();
  std::thread server([&] {
    for (std::size_t at = 0; at < reply.size(); at += 7) {
      std::this_thread::sleep_for(2ms);
      const std::string piece = reply.substr(at, 7);
      if (write(pair.server, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) return;
    }
  });
  EXPECT_TRUE(answers_x_setup(pair.client, std::chrono::steady_clock::now() + 20s));
  server.join();
}

TEST(AnswersWaylandSync, AWholeReplyCountsSilenceAndACutOneDoNot) {
  // wl_callback 2, event done, 12 bytes, serial 1.
  const std::uint32_t done[3] = {2, 12u << 16, 1};
  const std::string whole(reinterpret_cast<const char*>(done), sizeof done);
  const std::uint32_t too_short[2] = {2, 4u << 16};
  struct Case {
    const char* name;
    std::string reply;
    bool answers;
  };
  const Case cases[] = {
      {"done", whole, true},
      {"silent", "", false},
      {"a header alone", whole.substr(0, 8), false},
      {"a byte", whole.substr(0, 1), false},
      {"a size shorter than a header", std::string(reinterpret_cast<const char*>(too_short), 8), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair pair;
    ASSERT_GE(pair.client, 0);
    if (!c.reply.empty()) {
      ASSERT_EQ(write(pair.server, c.reply.data(), c.reply.size()), static_cast<ssize_t>(c.reply.size()));
    }
    EXPECT_EQ(answers_wayland_sync(pair.client, soon()), c.answers);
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
