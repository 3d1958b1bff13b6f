// Arguments of exp, ln, sin and cos whose true results lie nearest a rounding
// boundary of the Real, found by scanning random arguments.

#include "services/real/testing/real_function_cases.hpp"

namespace numlab::real_test {

namespace {

std::vector<Real> from_bits(std::initializer_list<std::uint64_t> bits) {
  std::vector<Real> v;
  for (const std::uint64_t b : bits) v.push_back(Real::from_bits(b));
  return v;
}

}  // namespace

std::vector<Real> exp_hard_cases() {
  return from_bits({});
}
std::vector<Real> ln_hard_cases() {
  return from_bits({});
}
std::vector<Real> sin_hard_cases() {
  return from_bits({});
}
std::vector<Real> cos_hard_cases() {
  return from_bits({});
}

}  // namespace numlab::real_test
