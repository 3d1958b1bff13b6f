#pragma once
// The one internal fault of the programs: an arithmetic fault of the Real type or a
// malformed typed number. It travels up to the program's entry wrapper, which writes
// "Runtime error CCC at SSSS:OOOO." and ends the program with the code.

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
}  // namespace fault_code

class RunError : public std::exception {
 public:
  RunError(std::uint16_t code, FaultSite site) noexcept : code_(code), site_(site) {}
  std::uint16_t code() const noexcept { return code_; }
  FaultSite site() const noexcept { return site_; }
  const char* what() const noexcept override { return "numlab run-time error"; }

 private:
  std::uint16_t code_;
  FaultSite site_;
};

// Ends the program with an exit code and no report (a screen that cannot be opened
// ends with 1). Caught by the entry wrapper like RunError.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int code) noexcept : code_(code) {}
  int code() const noexcept { return code_; }
  const char* what() const noexcept override { return "numlab program exit"; }

 private:
  int code_;
};

[[noreturn]] inline void raise_fault(std::uint16_t code, FaultSite site) {
  throw RunError(code, site);
}

}  // namespace numlab
