// The entry wrapper and the console on plain standard streams: console_echo_probe run
// with piped input, its output compared byte for byte.

#include <gtest/gtest.h>

#include "tests/support/process.hpp"

namespace {

using numlab::testing::crlf_lines;
using numlab::testing::ProcessOptions;
using numlab::testing::ProcessResult;

// Runs the probe as a separate process, so the streams and exit code checked here are those a
// shell would get. Setting LC_ALL on each run keeps the expected bytes independent of the locale
// of the machine that runs the tests.
ProcessResult probe(std::vector<std::string> args, std::string input, std::string locale = "C.UTF-8") {
  ProcessOptions options;
  options.args = std::move(args);
  options.input = std::move(input);
  options.env["LC_ALL"] = std::move(locale);
  return numlab::testing::run_process(numlab::testing::program_path("console_echo_probe"), options);
}

TEST(ConsoleProgram, ReadsPipedLinesAndReportsTheEndOfInput) {
  // The two lines end differently, LF and CR LF, and neither end may leak into a number. The
  // fourth read finds no input, so its report follows the prompt "? " on the same line.
  const ProcessResult result = probe({"reals"}, "1.5\n2 3\r\n");
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.out,
            "? got  1.5000000000E+00\r\n"
            "? got  2.0000000000E+00\r\n"
            "? got  3.0000000000E+00\r\n"
            "? Runtime error 106 at 0003:0002.\r\n");
  EXPECT_EQ(result.exit_code, 106);
  EXPECT_EQ(result.err, "");
}

TEST(ConsoleProgram, ReportLines) {
  struct Case {
    std::vector<std::string> args;
    const char* input;
    std::string out;
    int exit_code;
  };
  // 70000 comes back as 4464 because an integer keeps its low 16 bits: 70000 - 65536 = 4464.
  const Case cases[] = {
      {{"reals"}, "1,5\n", "? Runtime error 106 at 0003:0002.\r\n", 106},
      {{"ints"}, "70000 -1\nx\n", "? got 4464\r\n? got -1\r\n? Runtime error 106 at 0003:0001.\r\n", 106},
      {{"fault", "207"}, "", "Runtime error 207 at 0003:0003.\r\n", 207},
      {{"fault", "200"}, "", "Runtime error 200 at 0003:0003.\r\n", 200},
      {{"wait"}, "", crlf_lines({"wait", "done"}), 0},            // the end of input counts as Enter
      {{"wait"}, "anything\n", crlf_lines({"wait", "done"}), 0},  // no echo without a terminal
  };
  for (const Case& c : cases) {
    const ProcessResult result = probe(c.args, c.input);
    ASSERT_FALSE(result.timed_out) << c.args[0];
    EXPECT_EQ(result.out, c.out) << c.args[0] << " " << c.input;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args[0] << " " << c.input;
  }
}

TEST(ConsoleProgram, AnExceptionThatEscapesTheBodyIsAnInternalError) {
  const ProcessResult result = probe({"bug"}, "");
  ASSERT_FALSE(result.timed_out);
  // Text written before the throw must still reach standard output, while the message goes to
  // standard error alone.
  EXPECT_EQ(result.out, "before\r\n");
  EXPECT_EQ(result.err, "numlab: internal error: probe index beyond its array\n");
  EXPECT_EQ(result.exit_code, 70);
}

TEST(ConsoleProgram, TextIsUtf8OnlyWhenTheLocaleSaysSo) {
  // The same six letters take twelve bytes in UTF-8 and six in code page 866, so a wrong choice of
  // encoding shows in the length too.
  EXPECT_EQ(probe({"text"}, "", "C.UTF-8").out, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n");
  EXPECT_EQ(probe({"text"}, "", "C").out, "\x8F\xE0\xA8\xA2\xA5\xE2\r\n");
}

}  // namespace
