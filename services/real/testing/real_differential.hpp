/*
 * Runs one arithmetic operation through both the fast Real and the integer reference and reports
 * any disagreement as text. The reference's Result is taken first, then fast_result turns the fast
 * outcome, a thrown Fault included, into the same form so that the two can be compared field by
 * field. A Result whose fault is 0 is read as bits; otherwise it is read as a code and a site.
 */
#pragma once
// One operation of the fast Real against the integer reference: the same 48-bit
// result, or the same fault at the same site.

#include <cstdint>
#include <cstdio>
#include <string>

#include "services/real/fault.hpp"
#include "services/real/real.hpp"
#include "services/real/testing/real_integer_reference.hpp"

namespace numlab::real_test {

using real_reference::Operation;

inline constexpr Operation kOperations[] = {Operation::kAdd, Operation::kSubtract, Operation::kMultiply,
                                            Operation::kDivide};

inline real_reference::Result fast_result(Operation op, Real a, Real b) {
  try {
    Real r;
    switch (op) {
      case Operation::kAdd: r = a + b; break;
      case Operation::kSubtract: r = a - b; break;
      case Operation::kMultiply: r = a * b; break;
      case Operation::kDivide: r = a / b; break;
    }
    return {r.bits(), 0, {}};
  } catch (const Fault& e) {
    return {0, e.code(), e.site()};
  }
}

inline std::string describe(const real_reference::Result& r) {
  char text[64];
  if (r.fault == 0) {
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(r.bits));
  } else {
    std::snprintf(text, sizeof text, "fault %u at %04X:%04X", r.fault, r.site.unit, r.site.operation);
  }
  return text;
}

// Empty when the fast Real agrees with the reference; otherwise what each gave.
inline std::string difference(Operation op, Real a, Real b) {
  const real_reference::Result want = real_reference::apply(op, a.bits(), b.bits());
  const real_reference::Result got = fast_result(op, a, b);
  // Bits count only when neither side faulted, since fast_result leaves them 0 on a fault; the
  // site counts only when both gave the same nonzero code.
  const bool same =
      want.fault == got.fault &&
      (want.fault == 0 ? want.bits == got.bits
                       : want.site.unit == got.site.unit && want.site.operation == got.site.operation);
  if (same) return {};
  // Indexed by the enumerator's value, so the order here must follow Operation, from kAdd as 0 to
  // kDivide as 3.
  static constexpr const char* kNames[] = {"+", "-", "*", "/"};
  char operands[64];
  std::snprintf(operands, sizeof operands, "%012llx %s %012llx", static_cast<unsigned long long>(a.bits()),
                kNames[static_cast<int>(op)], static_cast<unsigned long long>(b.bits()));
  return std::string(operands) + ": fast " + describe(got) + ", reference " + describe(want);
}

}  // namespace numlab::real_test
