#pragma once
// Operands for the tests of Real + - * /, of the kinds where a software floating type
// goes wrong: alignment and cancellation, exact ties, the range edges, special values,
// and results that come within a hair of a midpoint between two Reals.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>

#include "services/real/real.hpp"

namespace numlab::real_test {

inline Real make_real(bool negative, int exponent_byte, std::uint64_t fraction) {
  return Real::from_bits((static_cast<std::uint64_t>(negative) << 47) |
                         ((fraction & ((1ull << 39) - 1)) << 8) |
                         static_cast<std::uint64_t>(exponent_byte & 0xFF));
}

// A random nonzero Real with the exponent byte in [lo, hi].
template <typename Engine>
Real random_real(Engine& rng, int lo = 1, int hi = 255) {
  std::uniform_int_distribution<int> exponent(lo, hi);
  return make_real((rng() & 1) != 0, exponent(rng), rng());
}

// Pairs drawn from any 64-bit generator: a seeded one for the tests, one that reads the
// input for the fuzz target.
template <typename Engine>
class BasicPairSource {
 public:
  template <typename... Args>
  explicit BasicPairSource(Args&&... args) : rng_(std::forward<Args>(args)...) {}

  const Engine& engine() const { return rng_; }

  std::pair<Real, Real> next() {
    switch (rng_() % 11) {
      case 0:  // any bits
        return {random_real(rng_), random_real(rng_)};
      case 1: return close_exponents();
      case 2: return cancellation();
      case 3: return sparse_fractions();
      case 4: return odd_integer_ties();
      case 5: return near_range_edges();
      case 6:  // sums near the top of the range
        return {random_real(rng_, 250, 255), random_real(rng_, 200, 255)};
      case 7: return specials();
      case 8: return sum_near_midpoint();
      case 9: return product_near_midpoint();
      default: return quotient_near_midpoint();
    }
  }

 private:
  using Uint128 = real_detail::Uint128;

  bool coin() { return (rng_() & 1) != 0; }
  // Uniform in [lo, hi].
  int between(int lo, int hi) {
    return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1));
  }

  // An exponent byte within 130 of `centre`, kept in 1..255.
  int exponent_near(int centre) { return std::clamp(centre + between(-130, 130), 1, 255); }

  // A Real of the 40-bit significand m (bit 39 set) and the given exponent byte.
  Real from_significand(std::uint64_t m, int exponent_byte) { return make_real(coin(), exponent_byte, m); }

  // Exponents close, including the sticky-bit boundaries of alignment.
  std::pair<Real, Real> close_exponents() {
    const Real a = random_real(rng_, 70, 190);
    const int d = between(-70, 70);
    return {a, random_real(rng_, a.exponent_byte() + d, a.exponent_byte() + d)};
  }

  // Nearly equal magnitudes: deep cancellation.
  std::pair<Real, Real> cancellation() {
    const Real a = random_real(rng_, 2, 254);
    const std::uint64_t fraction = (a.bits() >> 8) + (rng_() % 7) - 3;
    return {a, make_real(coin(), a.exponent_byte() + between(-1, 1), fraction)};
  }

  // Sparse fractions: exact halfway sums and products.
  std::pair<Real, Real> sparse_fractions() {
    auto sparse = [&] {
      std::uint64_t f = 0;
      for (int i = static_cast<int>(rng_() % 4); i > 0; --i) f |= 1ull << (rng_() % 39);
      if ((rng_() & 3) == 0) f = ~f;
      return f;
    };
    const Real a = make_real(coin(), between(90, 169), sparse());
    const int d = between(0, 44);
    return {a, make_real(coin(), a.exponent_byte() + (coin() ? -d : d), sparse())};
  }

  // Odd integers whose product has 41 or 42 bits: exact ties in *.
  std::pair<Real, Real> odd_integer_ties() {
    const int bits_a = between(1, 40);
    const int bits_b = std::max(41 + between(0, 1) - bits_a, 1);
    auto odd = [&](int n) {
      if (n <= 1) return std::int64_t{1};
      return static_cast<std::int64_t>((rng_() & ((1ull << (n - 1)) - 1)) | (1ull << (n - 1)) | 1);
    };
    const Real a = Real::from_int(odd(bits_a));
    const Real b = Real::from_int(odd(bits_b));
    // Scaled towards the range edges now and then.
    return {make_real(false, a.exponent_byte() + between(-100, 99), a.bits() >> 8), b};
  }

  // Products and quotients near the bottom and the top of the range.
  std::pair<Real, Real> near_range_edges() {
    const Real a = random_real(rng_, 1, 255);
    const int target = coin() ? between(-2, 3) : between(253, 258);
    int eb = coin() ? target - a.exponent_byte() + 129   // a * b lands on the target
                    : a.exponent_byte() - target + 129;  // a / b lands on the target
    if (eb < 1 || eb > 255) eb = between(1, 255);
    return {a, random_real(rng_, eb, eb)};
  }

  std::pair<Real, Real> specials() {
    static const Real kSpecials[] = {Real(),
                                     Real::smallest(),
                                     Real::largest(),
                                     -Real::largest(),
                                     Real::from_int(1),
                                     Real::from_int(-1),
                                     Real::from_int(2),
                                     make_real(false, 1, ~0ull),
                                     make_real(true, 255, 0),
                                     make_real(false, 129, 1),
                                     make_real(false, 128, ~0ull)};
    const auto pick = [&] { return kSpecials[rng_() % std::size(kSpecials)]; };
    switch (rng_() % 3) {
      case 0: return {pick(), pick()};
      case 1: return {pick(), random_real(rng_)};
      default: return {random_real(rng_), pick()};
    }
  }

  // An offset from a midpoint, in units of the lowest bit of a `width`-bit exact
  // result: 0 (an exact tie), or up to about two units of the double nearest it, so
  // that the double lands on the midpoint or just beside it.
  std::int64_t midpoint_offset(int width) {
    if ((rng_() & 7) == 0) return 0;
    const int scale = between(0, std::max(width - 52, 0));
    const auto magnitude = static_cast<std::int64_t>((rng_() & ((2ull << scale) - 1)) | 1);
    return coin() ? magnitude : -magnitude;
  }

  // |a| + |b| or |a| - |b| within a hair of a midpoint. In units of b's lowest bit the
  // sum is A * 2^d +- B; its bits below the rounding place come from B alone, so B's
  // low bits are chosen to put them at half a unit plus a small offset.
  std::pair<Real, Real> sum_near_midpoint() {
    const std::uint64_t a_sig = (rng_() | (1ull << 39)) & ((1ull << 40) - 1);
    const int d = between(1, 39);
    const bool subtract = coin();
    // The sum's top bit is at 39 + d, one higher with a carry, one lower with a borrow.
    const int half_place = d - 1 + (subtract ? -between(0, 1) : between(0, 1));
    if (half_place < 0) return close_exponents();
    const std::uint64_t low_mask = (2ull << half_place) - 1;
    const std::uint64_t target =
        ((1ull << half_place) + static_cast<std::uint64_t>(midpoint_offset(40 + d))) & low_mask;
    const std::uint64_t low = subtract ? (0 - target) & low_mask : target;
    const std::uint64_t b_sig = ((rng_() & ~low_mask) | low | (1ull << 39)) & ((1ull << 40) - 1);
    if (half_place >= 39 && (b_sig >> 39) == 0) return close_exponents();
    const int ea = between(d + 20, 230);
    const bool negative = coin();
    const Real a = make_real(negative, ea, a_sig);
    const Real b = make_real(negative != subtract, ea - d, b_sig);
    return coin() ? std::pair{a, b} : std::pair{b, a};
  }

  // The inverse of an odd number modulo 2^64, by Newton's iteration.
  static std::uint64_t inverse_mod_2_64(std::uint64_t odd) {
    std::uint64_t x = odd;  // right to 3 bits; each step doubles them
    for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
    return x;
  }

  // A * B within a hair of a midpoint: for odd A, B = T / A modulo 2^k fixes the low k
  // bits of the product to T, half a unit of the product's 40-bit rounding plus a
  // small offset. Tried until B is a significand and the product has the width aimed at.
  std::pair<Real, Real> product_near_midpoint() {
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::uint64_t a_sig = ((rng_() | (1ull << 39)) & ((1ull << 40) - 1)) | 1;
      const int k = between(39, 40);  // the product has 40 + k bits
      const std::uint64_t mask = (1ull << k) - 1;
      const std::uint64_t target =
          ((1ull << (k - 1)) + static_cast<std::uint64_t>(midpoint_offset(40 + k))) & mask;
      std::uint64_t b_sig = (target * inverse_mod_2_64(a_sig)) & mask;
      if (k == 39) b_sig |= 1ull << 39;
      if ((b_sig >> 39) != 1) continue;
      const Uint128 product = static_cast<Uint128>(a_sig) * b_sig;
      if (static_cast<int>(product >> 79) != k - 39) continue;
      // Product exponents over the whole range and a little beyond it.
      const int ea = between(1, 255);
      return {from_significand(a_sig, ea), from_significand(b_sig, exponent_near(258 - ea))};
    }
    return close_exponents();
  }

  // A / B within a hair of a midpoint M / 2^k (M odd, 41 bits): B = t / M modulo 2^k
  // makes M * B = A * 2^k + t for a small t != 0, and then A / B = M / 2^k - t / (B 2^k).
  std::pair<Real, Real> quotient_near_midpoint() {
    for (int attempt = 0; attempt < 32; ++attempt) {
      const std::uint64_t m = ((rng_() | (1ull << 40)) & ((1ull << 41) - 1)) | 1;
      const int k = between(40, 41);
      const std::uint64_t mask = (1ull << k) - 1;
      std::int64_t t = midpoint_offset(80);
      if (t == 0) t = 1;
      const std::uint64_t b_sig = (static_cast<std::uint64_t>(t) * inverse_mod_2_64(m)) & mask;
      if ((b_sig >> 39) != 1) continue;
      const Uint128 mb = static_cast<Uint128>(m) * b_sig;
      const Uint128 a_scaled = t > 0 ? mb - static_cast<Uint128>(t) : mb + static_cast<Uint128>(-t);
      const auto a_sig = static_cast<std::uint64_t>(a_scaled >> k);
      if ((a_sig >> 39) != 1) continue;
      const int eb = between(1, 255);
      return {from_significand(a_sig, exponent_near(eb)), from_significand(b_sig, eb)};
    }
    return close_exponents();
  }

  Engine rng_;
};

using PairSource = BasicPairSource<std::mt19937_64>;

}  // namespace numlab::real_test
