#pragma once
// The one internal fault of the programs. Most faults are an arithmetic fault of the Real
// type or a malformed typed number: they travel up to the program's entry wrapper, which
// writes "Runtime error CCC at SSSS:OOOO." and ends the program with the code. Two stops
// share the way up without a report: a graphics screen that cannot be opened (exit 1)
// and Ctrl-C read from the keyboard (exit 255, after "^C").

#include <cstdint>
#include <exception>

namespace numlab {

// Where a fault was raised, printed as SSSS:OOOO. The first half names the unit,
// the second the operation within it (README.md lists them).
struct FaultSite {
  std::uint16_t unit = 0;
  std::uint16_t operation = 0;
};

namespace fault_site {
inline constexpr FaultSite kAdd{0x0001, 0x0001};
inline constexpr FaultSite kSubtract{0x0001, 0x0002};
inline constexpr FaultSite kMultiply{0x0001, 0x0003};
inline constexpr FaultSite kDivide{0x0001, 0x0004};
inline constexpr FaultSite kConvert{0x0001, 0x0005};
inline constexpr FaultSite kExp{0x0002, 0x0001};
inline constexpr FaultSite kLn{0x0002, 0x0002};
inline constexpr FaultSite kSin{0x0002, 0x0003};
inline constexpr FaultSite kCos{0x0002, 0x0004};
inline constexpr FaultSite kRound{0x0002, 0x0005};
inline constexpr FaultSite kTrunc{0x0002, 0x0006};
inline constexpr FaultSite kReadInt{0x0003, 0x0001};
inline constexpr FaultSite kReadReal{0x0003, 0x0002};
}  // namespace fault_site

namespace fault_code {
inline constexpr std::uint16_t kInvalidNumber = 106;
inline constexpr std::uint16_t kDivisionByZero = 200;
inline constexpr std::uint16_t kOverflow = 205;
inline constexpr std::uint16_t kInvalidOperation = 207;
// The stops without a report.
inline constexpr std::uint16_t kScreenUnavailable = 1;
inline constexpr std::uint16_t kInterrupted = 255;
inline constexpr std::uint16_t kConsoleUnreadable = 66;
inline constexpr std::uint16_t kConsoleUnwritable = 74;
}  // namespace fault_code

enum class FaultKind : std::uint8_t {
  report,              // the report line, then exit with the code
  screen_unavailable,  // nothing written, exit 1
  interrupted,         // "^C" and a line end, exit 255
  console_unwritable,  // the console's output refused a write: a line on standard error, exit 74
  console_unreadable,  // reading the console's input failed: a line on standard error, exit 66
};

class Fault : public std::exception {
 public:
  // A fault with a report line.
  Fault(std::uint16_t code, FaultSite site) noexcept : Fault(FaultKind::report, code, site) {}
  static Fault screen_unavailable() noexcept {
    return Fault(FaultKind::screen_unavailable, fault_code::kScreenUnavailable, {});
  }
  static Fault interrupted() noexcept { return Fault(FaultKind::interrupted, fault_code::kInterrupted, {}); }
  // error_number: the errno of the failed write or read.
  static Fault console_unwritable(int error_number) noexcept {
    return Fault(FaultKind::console_unwritable, fault_code::kConsoleUnwritable, {}, error_number);
  }
  static Fault console_unreadable(int error_number) noexcept {
    return Fault(FaultKind::console_unreadable, fault_code::kConsoleUnreadable, {}, error_number);
  }

  FaultKind kind() const noexcept { return kind_; }
  // The exit code; for a report, also the code the report shows.
  std::uint16_t code() const noexcept { return code_; }
  FaultSite site() const noexcept { return site_; }
  // The errno of a console that cannot be written or read; 0 for the other kinds.
  int error_number() const noexcept { return error_number_; }
  const char* what() const noexcept override {
    switch (kind_) {
      case FaultKind::screen_unavailable: return "numlab: the graphics screen cannot be opened";
      case FaultKind::interrupted: return "numlab: interrupted";
      case FaultKind::console_unwritable: return "numlab: cannot write the console output";
      case FaultKind::console_unreadable: return "numlab: cannot read the console input";
      case FaultKind::report: break;
    }
    return "numlab run-time error";
  }

 private:
  Fault(FaultKind kind, std::uint16_t code, FaultSite site, int error_number = 0) noexcept
      : kind_(kind), code_(code), site_(site), error_number_(error_number) {}

  FaultKind kind_;
  std::uint16_t code_;
  FaultSite site_;
  int error_number_;
};

[[noreturn]] inline void raise_fault(std::uint16_t code, FaultSite site) {
  throw Fault(code, site);
}

}  // namespace numlab
