// The console over scripted input: token reading, read statements and their report,
// waits for Enter, line bounds, output bytes.

#include "services/console/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "services/console/console_binding.hpp"
#include "services/console/program.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/fault.hpp"
#include "services/real/real_array.hpp"

namespace numlab {
namespace {

// Runs `statement` and returns the code and site of the fault it raises (code 0: none).
template <typename F>
Fault fault_of(F statement) {
  try {
    statement();
  } catch (const Fault& error) {
    return error;
  }
  return Fault(0, {});
}

TEST(ConsoleReading, NumbersOfOneStatementOnOneLineOrSeveral) {
  for (const char* typed :
       {"20 1.4\n", "20\n1.4\n", "\n  \t\n20\n\n   1.4   \n", "20\r\n1.4\r\n", "20\t1.4"}) {
    ConsoleCapture console(typed);
    const std::int16_t n = read_int();
    const Real k = read_real();
    end_read();
    EXPECT_EQ(n, 20) << typed;
    EXPECT_EQ(k, Real(1.4L)) << typed;
  }
}

TEST(ConsoleReading, RestOfTheLineStaysPendingForTheNextStatement) {
  ConsoleCapture console("2 1\n3\n");
  EXPECT_EQ(read_int(), 2);
  end_read();
  EXPECT_EQ(read_int(), 1);  // taken from the first line without a new one
  end_read();
  EXPECT_EQ(read_int(), 3);
  end_read();
}

TEST(ConsoleReading, IntegersKeepTheirLowSixteenBits) {
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"70000", 4464}, {"-1", 65535}, {"65541", 5}, {"$7", 7}, {"+7", 7}, {"   7", 7}, {"-32768", 32768}};
  for (const auto& [typed, value] : cases) {
    ConsoleCapture console(typed);
    EXPECT_EQ(static_cast<std::uint16_t>(read_int()), value) << typed;
    end_read();
  }
}

TEST(ConsoleReading, LongRunsAreCutIntoTokensAtTheirLimits) {
  {
    ConsoleCapture console(std::string(32, '0') + "12\n");
    EXPECT_EQ(read_int(), 0);
    EXPECT_EQ(read_int(), 12);  // the rest of the run starts the next token
    end_read();
  }
  {
    ConsoleCapture console("0." + std::string(62, '0') + "5\n");
    EXPECT_EQ(read_real(), Real());
    EXPECT_EQ(read_real(), Real(5.0L));
    end_read();
  }
}

TEST(ConsoleReading, MalformedTokenIsReportedAtTheEndOfItsStatement) {
  for (const char* typed : {"1,5 7\n", "1.5x 7\n", "- 7\n", "1e 7\n", "1.5E+99 7\n"}) {
    ConsoleCapture console(typed);
    EXPECT_EQ(read_real(), Real()) << typed;
    EXPECT_EQ(read_int(), 0) << typed;  // takes nothing: 7 stays pending
    const Fault error = fault_of([] { end_read(); });
    EXPECT_EQ(error.code(), 106) << typed;
    EXPECT_EQ(error.site().unit, fault_site::kReadReal.unit);
    EXPECT_EQ(error.site().operation, fault_site::kReadReal.operation);
    EXPECT_EQ(read_int(), 7) << typed;
    end_read();
  }
  ConsoleCapture console("12a\n");
  read_int();
  const Fault error = fault_of([] { end_read(); });
  EXPECT_EQ(error.code(), 106);
  EXPECT_EQ(error.site().operation, fault_site::kReadInt.operation);
}

TEST(ConsoleReading, EndOfInputWhereANumberIsNeededIsReported) {
  for (const char* typed : {"", "\n\n  \n", "5"}) {
    ConsoleCapture console(typed);
    if (std::string_view(typed) == "5") {
      EXPECT_EQ(read_int(), 5);  // a last line without its line end still counts
      end_read();
    }
    read_real();
    EXPECT_EQ(fault_of([] { end_read(); }).code(), 106) << typed;
    read_real();  // input stays ended: reported again, without waiting
    EXPECT_EQ(fault_of([] { end_read(); }).code(), 106) << typed;
  }
}

TEST(ConsoleWaiting, WaitEnterDiscardsPendingAndTakesAFreshLine) {
  ConsoleCapture console("5 junk 6\ntext typed before Enter\n9\n");
  EXPECT_EQ(read_int(), 5);
  end_read();
  wait_enter();  // throws away " junk 6", then takes the next line whole
  EXPECT_EQ(read_int(), 9);
  end_read();
  wait_enter();  // at the end of input it returns as if Enter were pressed
  wait_enter();
}

TEST(ConsoleWaiting, TickIsCalledWhileNothingIsTypedAndCanEndTheWait) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  {
    ConsoleCapture console(ConsoleCapture::InputFd{pipe_fds[0]});
    int ticks = 0;
    wait_enter(WaitOptions{.echo = false, .tick = [&ticks] { return ++ticks == 3; }});
    EXPECT_EQ(ticks, 3);
    // A line that arrives is taken as Enter; the tick does not end it early.
    ASSERT_EQ(write(pipe_fds[1], "x\n8\n", 4), 4);
    ticks = 0;
    wait_enter(WaitOptions{.echo = true, .tick = [&ticks] { return ++ticks > 1000; }});
    EXPECT_EQ(read_int(), 8);
    end_read();
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST(ConsoleWaiting, ClosedPipeEndsWaitsAndReads) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "4", 1), 1);
  close(pipe_fds[1]);
  ConsoleCapture console(ConsoleCapture::InputFd{pipe_fds[0]});
  EXPECT_EQ(read_int(), 4);
  end_read();
  wait_enter();
  read_int();
  EXPECT_EQ(fault_of([] { end_read(); }).code(), 106);
  close(pipe_fds[0]);
}

// The 126-character cut is the keyboard editor's: a scripted line is read whole, up to
// its bound of 1 MiB (line end not counted); one byte more is the 106 report at 0003:0004.
TEST(ConsoleReading, ScriptedLinesAreReadWholeUpToTheirBound) {
  constexpr std::size_t limit = LineSplitter::kLineLimit;
  struct Case {
    const char* name;
    std::string typed;
    int value;  // -1: the report
  };
  const Case cases[] = {
      {"past 126", std::string(125, ' ') + "123\n", 123},
      {"far past 126", std::string(5000, ' ') + "14\n", 14},
      {"at the bound", std::string(limit - 1, ' ') + "7\n", 7},
      {"at the bound, CR LF", std::string(limit - 1, ' ') + "7\r\n", 7},
      {"at the bound, unended", std::string(limit - 1, ' ') + "7", 7},
      {"past the bound", std::string(limit, ' ') + "7\n", -1},
      {"past the bound, unended", std::string(limit, ' ') + "7", -1},
      {"past the bound after a short line", std::string(1, '\n').append(limit + 5, '1').append(1, '\n'), -1},
  };
  for (const Case& c : cases) {
    ConsoleCapture console(c.typed);
    if (c.value < 0) {
      const Fault error = fault_of([] { read_int(); });
      EXPECT_EQ(error.code(), 106) << c.name;
      EXPECT_EQ(error.site().unit, 0x0003) << c.name;
      EXPECT_EQ(error.site().operation, 0x0004) << c.name;
    } else {
      EXPECT_EQ(read_int(), c.value) << c.name;
      end_read();
    }
  }
}

// A line at a wait for Enter is discarded whole: the next line is the next read's.
TEST(ConsoleReading, AWaitDiscardsALongScriptedLineWhole) {
  ConsoleCapture console(std::string(300, 'x') + " 5\n6\n");
  wait_enter();
  EXPECT_EQ(read_int(), 6);
  end_read();
}

TEST(ConsoleOutput, LinesEndWithCrLfAndTextsConvertOnlyForUtf8) {
  const std::string cyrillic = "\x8F\xE0\xA8\xA2\xA5\xE2";  // "Привет" in code page 866
  {
    ConsoleCapture console;
    write_text("N=");
    write_int(20, 0);
    write_real(Real(1.4L), 17, -1);
    write_line();
    write_text(cyrillic);
    write_line();
    EXPECT_EQ(console.output(), "N=20 1.4000000000E+00\r\n" + cyrillic + "\r\n");
  }
  {
    ConsoleCapture console("", true);
    write_text(cyrillic);
    write_real(Real(-1.5L), 9, 6);
    write_line();
    EXPECT_EQ(console.output(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82-1.500000\r\n");
  }
}

TEST(ConsoleReading, Utf8InputIsTakenAsCodePage866) {
  // A Cyrillic letter typed in UTF-8 is one character of the token, not two: the 32
  // characters of an integer token are counted after decoding.
  ConsoleCapture console("\xD0\x9F" + std::string(31, '1') + "2\n", true);
  read_int();  // the token is "П" and 31 ones: malformed
  EXPECT_EQ(fault_of([] { end_read(); }).code(), 106);
  EXPECT_EQ(read_int(), 2);  // the rest of the run starts the next token
  end_read();
}

// Overlong forms are not the characters they spell: C0 B2 C0 AE C0 B5 is no "2.5".
TEST(ConsoleReading, OverlongUtf8IsNoNumber) {
  ConsoleCapture console("\xC0\xB2\xC0\xAE\xC0\xB5\n", true);
  read_real();
  EXPECT_EQ(fault_of([] { end_read(); }).code(), 106);
}

TEST(ConsoleFault, RunErrorRaisesTheCodeItIsGiven) {
  const Fault error = fault_of([] { run_error(205); });
  EXPECT_EQ(error.code(), 205);
  EXPECT_EQ(error.site().unit, 0x0003);
  EXPECT_EQ(error.site().operation, 0x0003);
}

TEST(ConsoleCaptures, RunWritesTheReportAndGivesTheCode) {
  ConsoleCapture console("1\n1.5x\n");
  const int code = console.run([] {
    write_text("N=");
    write_int(read_int(), 0);
    end_read();
    write_line();
    read_real();
    end_read();
    write_text("not reached");
  });
  EXPECT_EQ(code, 106);
  EXPECT_EQ(console.output(), "N=1\r\nRuntime error 106 at 0003:0002.\r\n");
  EXPECT_EQ(console.errors(), "");
}

// Every way out of a body, as the entry wrapper ends it: what reaches the console, what
// reaches standard error, and the exit code.
TEST(ConsoleCaptures, RunEndsEveryWayOutOfTheBody) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int code;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {"returns", [] { write_line("done"); }, 0, "done\r\n", ""},
      {"screen", [] { throw Fault::screen_unavailable(); }, 1, "", ""},
      {"ctrl-c", [] { throw Fault::interrupted(); }, 255, "^C\r\n", ""},
      {"report", [] { raise_fault(fault_code::kOverflow, fault_site::kExp); }, 205,
       "Runtime error 205 at 0002:0001.\r\n", ""},
      {"bug",
       [] {
         write_text("half a line");
         throw std::out_of_range("chart point index beyond the array");
       },
       70, "half a line", "numlab: internal error: chart point index beyond the array\n"},
      {"not std", [] { throw 42; }, 70, "", "numlab: internal error: an exception of unknown type\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(console.run(c.body), c.code) << c.name;
    EXPECT_EQ(console.output(), c.output) << c.name;
    EXPECT_EQ(console.errors(), c.errors) << c.name;
  }
}

TEST(ConsoleCaptures, AnIndexBeyondARealArrayIsAnInternalError) {
  ConsoleCapture console;
  RealArray<2> values;
  EXPECT_EQ(console.run([&values] { values[3] = Real(1.0L); }), kInternalErrorExit);
  EXPECT_TRUE(console.errors().starts_with("numlab: internal error: ")) << console.errors();
  EXPECT_EQ(console.errors().back(), '\n');
}

TEST(ConsoleCaptures, NestAndRestoreTheOuterOne) {
  ConsoleCapture outer("1\n");
  {
    ConsoleCapture inner("2\n");
    EXPECT_EQ(read_int(), 2);
    end_read();
    write_text("inner");
    write_line();
    EXPECT_EQ(inner.output(), "inner\r\n");
  }
  EXPECT_EQ(read_int(), 1);
  end_read();
  EXPECT_EQ(outer.output(), "");
}

}  // namespace
}  // namespace numlab
