// Arguments of exp, ln, sin and cos whose true results lie nearest a rounding
// boundary of the Real, found by bench/real_function_scan over 3 x 10^8 random
// arguments a function (seed 7): the first ones that the careful rounding test of the
// fast path left to the wide evaluation, and every one where rounding a long double
// result to the Real went the wrong way.

#include <initializer_list>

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
  return from_bits({
      // Within the fast path's error bound of a midpoint (about 2^-58 relative):
      0xe201fa0f0681ull,
      0x9b3f10b0a587ull,
      0xc71ed0c12385ull,
      0x22d65f0f5987ull,
      0x761485f81586ull,
      0x20156b64d787ull,
      0x8e37e7da9787ull,
      0xf2099486f37full,
      0xae0000d15c5eull,
      0xc904efb7d585ull,
      0x005c6da3db87ull,
      0x02b1ac6d7686ull,
      0x2a6173ae1387ull,
      0x2ba76fa97785ull,
      0x430fa3889d83ull,
      0xde800032e860ull,
      0x8d3012188387ull,
      0x44cda0ec1583ull,
      0x87cbd6db0085ull,
      0x909da4ca207full,
      0xaeaf6ff1cd86ull,
      0x9edf312f6b75ull,
      0xbe1a17561f86ull,
      0x27362a0a7285ull,
      // Where a long double result rounded to the Real is wrong (double rounding):
      0xe44ea5172485ull,
      0x1565dd963087ull,
      0x93d0bc08ec87ull,
      0x8f02a521ee87ull,
      0x314b0be44c85ull,
  });
}
std::vector<Real> ln_hard_cases() {
  return from_bits({
      // Within the fast path's error bound of a midpoint (about 2^-58 relative):
      0x00000001f081ull,
      0x000000000681ull,
      0x7ffffffffe80ull,
      0x7fffffffd880ull,
      0x00000006e081ull,
      0x000000007881ull,
      0x7fffffff1080ull,
      0x7ffffffff480ull,
      // Where a long double result rounded to the Real is wrong (double rounding):
      0x7ffffffffe80ull,
      0x7fffffffd880ull,
      0x7ffffffff480ull,
      0x7fffffffc880ull,
      0x7fffffff3080ull,
      0x7fffffff5080ull,
      0x7fffffff7080ull,
      0x3fed92490f80ull,
      0x7fd15b850380ull,
      0x12b43566ab50ull,
      0x4d6946bdd88aull,
      0x53727816f781ull,
      0x1ab35f82ec6eull,
      0x7c8190028589ull,
  });
}
std::vector<Real> sin_hard_cases() {
  return from_bits({
      // Within the fast path's error bound of a midpoint (about 2^-58 relative):
      0xa273406c4985ull,
      0xcec59f559982ull,
      0x1da8bae34086ull,
      0x98886b30e784ull,
      0x4dae038aee83ull,
      0x97b9a9007a85ull,
      0x74c37a772f84ull,
      0x454b29dee984ull,
      0x1a7e4688ab84ull,
      0xb1cab7ca6b85ull,
      0xcdf5445c8083ull,
      0xc83bda9e0285ull,
      0x164704769886ull,
      0xe02ab5f54385ull,
      0xc8a5446c2c85ull,
      0x2457c728a485ull,
      0x7aebfb137a85ull,
      0xbf098681b185ull,
      0x0945b9182c86ull,
      0x9168c28abe83ull,
      0x4d746444a582ull,
      0x00845f821885ull,
      0x9794bca8dc85ull,
      0xc5db14ffbf82ull,
      // Where a long double result rounded to the Real is wrong (double rounding):
      0xdd9705d86485ull,
      0x6ef5ab2d8885ull,
      0xb54bdfb17583ull,
      0x6969a1ef9982ull,
  });
}
std::vector<Real> cos_hard_cases() {
  return from_bits({
      // Within the fast path's error bound of a midpoint (about 2^-58 relative):
      0x9a6283799386ull,
      0x46aed7e2de85ull,
      0x1771feb02984ull,
      0xf9a9a4ae2c83ull,
      0x0b71f6581985ull,
      0xfadf1a982f85ull,
      0x64ceea14ac85ull,
      0x4fc312eea481ull,
      0x31c52d623e84ull,
      0x70c6d7da7285ull,
      0xb6ce17118082ull,
      0x47ea326a8484ull,
      0x58e78e65f582ull,
      0xc4a806372583ull,
      0x052a5b5a4286ull,
      0x9cdd99c5e286ull,
      0x9cd899959186ull,
      0x1048b55c5c86ull,
      0xae67c961978full,
      0x0bb49d73c886ull,
      0x9c0b7447a286ull,
      0x1b50dd0b5f83ull,
      0x2b3233713381ull,
      0x79b3eb3b5783ull,
      // Where a long double result rounded to the Real is wrong (double rounding):
      0x4fff31cf6c8bull,
      0x00e1fffbfa85ull,
      0x8206d90cc885ull,
      0x1ae6a305b484ull,
      0x07cda9ec3785ull,
  });
}

}  // namespace numlab::real_test
