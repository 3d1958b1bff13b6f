// The guided dialogue's layer over scripted input: what it says of unreadable numbers,
// re-asking with earlier answers and type-ahead kept, the exact mode left as it was, the
// Enter prompt, the setting, and the result table's layouts.

#include "services/console/dialogue_mode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/console/console.hpp"
#include "services/console/result_table.hpp"
#include "services/console/testing/console_capture.hpp"

namespace numlab {
namespace {

// The mode outlives a test, so TearDown puts the exact one back, even after a failed assertion,
// and tests without this fixture can rely on it.
class GuidedLayer : public ::testing::Test {
 protected:
  void SetUp() override { set_dialogue_mode(DialogueMode::guided); }
  void TearDown() override { set_dialogue_mode(DialogueMode::exact); }
};

TEST(UnreadableReason, NamesWhatIsWrongAndHowToWriteIt) {
  struct Case {
    const char* token;
    NumberKind kind;
    const char* reason;  // a part of it; null: the token reads
  };
  // The readable tokens guard the edges of the parsers: -32769 does not fit 16 bits but is a valid
  // 32-bit answer. The rest have one row or more per message, and several would fit a later
  // message too, such as "1e", which also holds a letter.
  const Case cases[] = {
      {"1.5", NumberKind::real, nullptr},
      {".5", NumberKind::real, nullptr},
      {".", NumberKind::real, nullptr},
      {"1e-39", NumberKind::real, nullptr},  // below the smallest Real: reads as 0
      {"$7", NumberKind::whole, nullptr},
      {"-32769", NumberKind::whole, nullptr},
      {"1,5", NumberKind::real, "a decimal comma"},
      {"20,", NumberKind::whole, "a decimal comma"},
      {"1.5x", NumberKind::real, "a letter"},
      {"twenty", NumberKind::whole, "a letter"},
      {"-", NumberKind::real, "a sign alone"},
      {"+", NumberKind::whole, "a sign alone"},
      {"1e", NumberKind::real, "an exponent without its digits"},
      {"2.5E-", NumberKind::real, "an exponent without its digits"},
      {"1.5E+99", NumberKind::real, "beyond the range of the real numbers"},
      {"1e40", NumberKind::real, "beyond the range of the real numbers"},
      {"20.5", NumberKind::whole, "a count, a whole number"},
      {"1e3", NumberKind::whole, "a count, a whole number"},
      {"99999999999", NumberKind::whole, "too large for a whole number"},
      {"1.2.3", NumberKind::real, "not a number"},
      {"#", NumberKind::whole, "not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const std::optional<std::string> reason = unreadable_reason(c.token, c.kind);
    if (c.reason == nullptr) {
      // The streamed part is evaluated only when the expectation fails, that is, when reason holds
      // a value, so the dereference never meets an empty optional.
      EXPECT_FALSE(reason.has_value()) << *reason;
    } else {
      ASSERT_TRUE(reason.has_value());
      EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
    }
  }
}

TEST_F(GuidedLayer, AnUnreadableNumberIsExplainedAndTheQuestionAskedAgain) {
  // The rest of the line of a bad number is dropped; what follows a good answer stays.
  ConsoleCapture console("20 1,4 9\n\n20 1.4 7\n");
  const Question question{"Hint: N and k", [] { write_line("N and k?"); }};
  const NumberKind kinds[] = {NumberKind::whole, NumberKind::real};
  std::vector<Number> answer;
  std::int32_t next = 0;
  // run() turns a fault into a non-zero code, so the 0 expected below shows that both questions
  // were answered without ending the run.
  EXPECT_EQ(console.run([&] {
    // The first pass reads 20, refuses "1,4" and drops the 9. The second starts again from N,
    // skips the blank line and takes 20 and 1.4 from the third line.
    answer = ask(question, kinds);
    // The 7 left on that line answers this question at once. The question has no writer, so its
    // hint is the only line it adds.
    next = ask_whole(Question{"Hint: a count", {}});
  }),
            0);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0].whole, 20);
  EXPECT_EQ(answer[1].real, Real(1.4L));
  EXPECT_EQ(next, 7);
  EXPECT_EQ(console.output(),
            "Hint: N and k\r\nN and k?\r\n"
            "Cannot read \"1,4\": a decimal comma; type a decimal point instead, as in 1.4\r\n"
            "Hint: N and k\r\nN and k?\r\n"
            "Hint: a count\r\n");
}

TEST_F(GuidedLayer, ARefusedAnswerGivesItsReasonAndIsAskedAgain) {
  // Three passes: 1 is below 2, 70000 is above 100, and 3 is taken.
  ConsoleCapture console("1 5\n70000\n3\n");
  std::int32_t n = 0;
  EXPECT_EQ(console.run([&] {
    // An empty hint writes nothing, not a blank line, even in the guided mode; the expected output
    // would show the difference.
    n = ask_whole(Question{"", [] { write_line("count?"); }},
                  [](std::int32_t v) -> std::optional<std::string> {
                    if (v < 2 || v > 100) return "from 2 to 100";
                    return std::nullopt;
                  });
  }),
            0);
  // 5 was on the refused line and is gone; 70000 is refused whole, not as its 16 bits.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(console.output(), "count?\r\nfrom 2 to 100\r\ncount?\r\nfrom 2 to 100\r\ncount?\r\n");
}

TEST_F(GuidedLayer, TheEndOfInputEndsTheRunWithTheReadsReport) {
  // Input runs out at a different number each time. With "" it is the first number, at once; with
  // "1,4" it is again the first, but only after the explanation and a second asking; with "20" the
  // whole number has been read and the real is missing.
  for (const char* input : {"", "1,4\n", "20"}) {
    SCOPED_TRACE(input);
    ConsoleCapture console(input);
    const NumberKind kinds[] = {NumberKind::whole, NumberKind::real};
    EXPECT_EQ(console.run([&] { ask(Question{}, kinds); }), 106);
    // The site names the kind of number being read when input ended: 0003:0001 for a whole number,
    // 0003:0002 for a real.
    const std::string site = std::string(input) == "20" ? "0003:0002" : "0003:0001";
    // Only the end is compared, since after "1,4" the explanation comes before the report.
    EXPECT_TRUE(console.output().ends_with("Runtime error 106 at " + site + ".\r\n")) << console.output();
  }
}

TEST(ExactLayer, AskIsTheReadStatementItStandsFor) {
  // No hint; a malformed number ends the run at the end of its statement.
  ConsoleCapture console("7 1,4\n");
  const NumberKind kinds[] = {NumberKind::whole, NumberKind::real};
  // The 7 reads well and "1,4" does not, so the site is that of the real. No explanation is
  // written and the question is not repeated.
  EXPECT_EQ(console.run([&] {
    ask(Question{"Hint: never shown", [] { write_line("N and k?"); }}, kinds);
  }),
            106);
  EXPECT_EQ(console.output(), "N and k?\r\nRuntime error 106 at 0003:0002.\r\n");

  // A refusal writes its reason and the question again; whole numbers keep read_int's 16 bits.
  ConsoleCapture again("0\n65537\n");
  std::int32_t n = 0;
  EXPECT_EQ(again.run([&] {
    n = ask_whole(Question{"Hint", [] { write_line("count?"); }},
                  [](std::int32_t v) -> std::optional<std::string> {
                    if (v < 1) return "at least 1";
                    return std::nullopt;
                  });
  }),
            0);
  // 65537 - 65536 = 1: the check, too, sees the 16-bit value and accepts it. The guided mode would
  // hand over 65537.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(again.output(), "count?\r\nat least 1\r\ncount?\r\n");
}

TEST_F(GuidedLayer, AWaitForEnterSaysSoWhereTheConsoleShows) {
  ConsoleCapture console("\n\n");
  EXPECT_EQ(console.run([] {
    wait_enter();
    // With echo off the wait still takes its line but writes no prompt, so the output below holds
    // the prompt once for two waits.
    wait_enter(WaitOptions{.echo = false, .tick = {}});  // a chart covers the console
  }),
            0);
  EXPECT_EQ(console.output(), "Press Enter to go on\r\n");
  // Changed in the middle of the test to show that the same wait is silent in the exact mode;
  // TearDown setting it once more does no harm.
  set_dialogue_mode(DialogueMode::exact);
  ConsoleCapture exact("\n");
  EXPECT_EQ(exact.run([] { wait_enter(); }), 0);
  EXPECT_EQ(exact.output(), "");
}

TEST(DialogueSetting, ExactGuidedOrAWarning) {
  std::string warning;
  EXPECT_EQ(parse_dialogue_setting(nullptr, warning), DialogueMode::exact);
  EXPECT_EQ(parse_dialogue_setting("", warning), DialogueMode::exact);
  EXPECT_EQ(parse_dialogue_setting("exact", warning), DialogueMode::exact);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(parse_dialogue_setting("guided", warning), DialogueMode::guided);
  EXPECT_EQ(warning, "");
  // The value is compared whole, without trimming, so a trailing line feed makes it unknown. The
  // warning shows that byte as \x0A, which keeps the message on one line and the cause visible.
  EXPECT_EQ(parse_dialogue_setting("guided\n", warning), DialogueMode::exact);
  EXPECT_EQ(warning,
            "numlab: NUMLAB_DIALOGUE=\"guided\\x0A\" is not exact or guided; the exact dialogue is used");
}

TEST(ResultTableLayout, BlocksFitAnEightyColumnConsoleAndTheCsvHoldsEveryColumn) {
  // Eight columns do not fit one block: the first takes 6 characters and the others 14 each, so
  // five of them reach 6 + 5 * 14 = 76 and a sixth would reach 90. The remaining two go to a
  // second block, which repeats the point column so that its rows can still be told apart.
  ResultTable table("Results:", {"point", "a", "b", "c", "d", "e", "f", "g"});
  // The default-made cell has no value: the console shows it as "-" and the CSV leaves its field
  // empty, keeping the later columns in place.
  table.add_row({ResultCell::of(std::int64_t{1}), ResultCell::of(Real(0.5L)), ResultCell{},
                 ResultCell::of(Real(-2.0L)), ResultCell::of(Real(1e-20L)), ResultCell::of(Real(3.0L)),
                 ResultCell::of(Real(4.0L)), ResultCell::of(Real(1.0L / 3))});
  ConsoleCapture console;
  table.write_console();
  EXPECT_EQ(console.output(),
            "Results:\r\n"
            " point             a             b             c             d             e\r\n"
            "     1  5.000000E-01             - -2.000000E+00  1.000000E-20  3.000000E+00\r\n"
            " point             f             g\r\n"
            "     1  4.000000E+00  3.333333E-01\r\n");
  // The CSV is not split into blocks, carries more digits than the console (0.333333333333 against
  // 3.333333E-01), and ends its lines with a bare LF.
  EXPECT_EQ(table.csv(), "point,a,b,c,d,e,f,g\n1,0.5,,-2,1e-20,3,4,0.333333333333\n");
}

}  // namespace
}  // namespace numlab
