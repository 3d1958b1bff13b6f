/*
 * Keeps a nonnegative integer as 64-bit limbs, lowest first, with a count of those in use, and
 * scales, divides, shifts and inspects it in place. Each operation leaves the highest counted limb
 * nonzero, so zero has a count of 0, and bit length and comparison can start from the count.
 * Callers must bound their operands so that results fit kLimbs, since growth is unchecked.
 */
#pragma once
// A small unsigned big integer of fixed capacity, just enough for exact conversions
// between Reals and decimal digits. Internal to numlab_real; no heap.

#include <array>
#include <bit>
#include <cstdint>

#include "services/real/real_rounding.hpp"

namespace numlab::real_detail {

class BigUint {
 public:
  // 1024 bits: the conversions need at most about 570.
  static constexpr int kLimbs = 16;

  BigUint() = default;
  explicit BigUint(std::uint64_t v) {
    limbs_[0] = v;
    size_ = v != 0 ? 1 : 0;
  }

  bool is_zero() const { return size_ == 0; }

  int bit_length() const {
    return size_ == 0 ? 0 : 64 * (size_ - 1) + 64 - std::countl_zero(limbs_[size_ - 1]);
  }

  bool bit(int i) const { return i / 64 < size_ && ((limbs_[i / 64] >> (i % 64)) & 1) != 0; }

  // Whether any bit below bit i is set.
  bool any_below(int i) const {
    // Capped at size_, so an i past the top tests every limb. For i = 70: limb 0 whole, then the
    // low 6 bits of limb 1.
    const int whole = i / 64 < size_ ? i / 64 : size_;
    for (int k = 0; k < whole; ++k) {
      if (limbs_[k] != 0) return true;
    }
    if (whole < size_ && i % 64 != 0) return (limbs_[whole] & ((1ull << (i % 64)) - 1)) != 0;
    return false;
  }

  // The 64 bits from bit `low` upwards.
  std::uint64_t bits_from(int low) const {
    const int k = low / 64;
    const int r = low % 64;
    const std::uint64_t lo = k < size_ ? limbs_[k] : 0;
    // Without this return, hi would be shifted by 64, which is undefined.
    if (r == 0) return lo;
    const std::uint64_t hi = k + 1 < size_ ? limbs_[k + 1] : 0;
    return (lo >> r) | (hi << (64 - r));
  }

  void mul_small(std::uint64_t f) {
    std::uint64_t carry = 0;
    for (int k = 0; k < size_; ++k) {
      // Cannot overflow: (2^64 - 1)^2 + (2^64 - 1) is below 2^128, so the carry fits one limb.
      const Uint128 p = static_cast<Uint128>(limbs_[k]) * f + carry;
      limbs_[k] = static_cast<std::uint64_t>(p);
      carry = static_cast<std::uint64_t>(p >> 64);
    }
    if (carry != 0) limbs_[size_++] = carry;
    trim();
  }

  void add_small(std::uint64_t a) {
    for (int k = 0; a != 0; ++k) {
      if (k == size_) {
        limbs_[size_++] = a;
        return;
      }
      limbs_[k] += a;
      // A wrapped sum is smaller than what was added: 2^64 - 1 plus 1 gives 0 < 1, so 1 is
      // carried.
      a = limbs_[k] < a ? 1 : 0;
    }
  }

  // Divides in place and returns the remainder; d must not be 0.
  std::uint64_t div_small(std::uint64_t d) {
    std::uint64_t rem = 0;
    for (int k = size_ - 1; k >= 0; --k) {
      // rem < d here, so each quotient fits one limb.
      const Uint128 n = (static_cast<Uint128>(rem) << 64) | limbs_[k];
      limbs_[k] = static_cast<std::uint64_t>(n / d);
      rem = static_cast<std::uint64_t>(n % d);
    }
    trim();
    return rem;
  }

  void mul_pow5(int n) {
    // 5^27 is the largest power of 5 below 2^64; n = 60 takes it twice, then 5^6 = 15625.
    constexpr std::uint64_t k5pow27 = 7450580596923828125ull;
    for (; n >= 27; n -= 27) mul_small(k5pow27);
    std::uint64_t f = 1;
    for (; n > 0; --n) f *= 5;
    mul_small(f);
  }

  void shift_left(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int whole = bits / 64;
    const int r = bits % 64;
    const int old = size_;
    // The extra limb takes bits pushed across the top; this size, before trimming, must fit kLimbs
    // too.
    size_ += whole + 1;
    // From the top down, since each limb is built from itself or lower ones, which must still hold
    // their old values.
    for (int k = size_ - 1; k >= 0; --k) {
      const int src = k - whole;
      const std::uint64_t lo = src >= 0 && src < old ? limbs_[src] : 0;
      const std::uint64_t below = src - 1 >= 0 && src - 1 < old ? limbs_[src - 1] : 0;
      limbs_[k] = r == 0 ? lo : (lo << r) | (below >> (64 - r));
    }
    trim();
  }

  void shift_right_one() {
    for (int k = 0; k < size_; ++k) {
      const std::uint64_t next = k + 1 < size_ ? limbs_[k + 1] : 0;
      limbs_[k] = (limbs_[k] >> 1) | (next << 63);
    }
    trim();
  }

  // *this -= b; requires *this >= b.
  void subtract(const BigUint& b) {
    std::uint64_t borrow = 0;
    for (int k = 0; k < size_; ++k) {
      const std::uint64_t bk = k < b.size_ ? b.limbs_[k] : 0;
      const std::uint64_t d = limbs_[k] - bk - borrow;
      // Decided before limbs_[k] is overwritten; between equal limbs an incoming borrow passes on.
      borrow = (limbs_[k] < bk || (limbs_[k] == bk && borrow != 0)) ? 1 : 0;
      limbs_[k] = d;
    }
    trim();
  }

  friend int compare(const BigUint& a, const BigUint& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int k = a.size_ - 1; k >= 0; --k) {
      if (a.limbs_[k] != b.limbs_[k]) return a.limbs_[k] < b.limbs_[k] ? -1 : 1;
    }
    return 0;
  }

 private:
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint64_t, kLimbs> limbs_{};
  int size_ = 0;
};

}  // namespace numlab::real_detail
