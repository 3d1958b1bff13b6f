// Real + - * / against the integer arithmetic they replaced. The first 12 bytes of the
// input are two raw 48-bit patterns; after them the input is read as 64-bit words that
// drive the operand source of the tests: a word picks the kind of pair (any bits,
// cancellation, sparse fractions, exact ties, the range edges, special values, sums,
// products and quotients near a midpoint), the next ones its details. Every pair goes
// through the four operations, and the Real must give the reference's 48-bit result or
// its fault at its site.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "services/real/real.hpp"
#include "services/real/testing/real_differential.hpp"
#include "services/real/testing/real_operands.hpp"

namespace {

using numlab::Real;

// The input as a 64-bit generator, little-endian words. Past its end it goes on with
// a fixed pseudo-random sequence, so that a pair begun on the last bytes is finished
// (a distribution that rejects a value draws again: a constant could loop forever).
class InputWords {
 public:
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~result_type{0}; }

  InputWords(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  result_type operator()() {
    if (position_ >= size_) {
      used_up_ = true;
      // splitmix64
      std::uint64_t z = (state_ += 0x9E37'79B9'7F4A'7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
      return z ^ (z >> 31);
    }
    std::uint64_t word = 0;
    for (int i = 0; i < 8 && position_ < size_; ++i) word |= std::uint64_t{data_[position_++]} << (8 * i);
    return word;
  }

  bool used_up() const { return used_up_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  std::uint64_t state_ = 0;
  bool used_up_ = false;
};

std::uint64_t pattern(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
  return bits;
}

void check_pair(Real a, Real b) {
  for (numlab::real_test::Operation op : numlab::real_test::kOperations) {
    const std::string difference = numlab::real_test::difference(op, a, b);
    FUZZ_CHECK(difference.empty(), "%s", difference.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  check_pair(Real::from_bits(pattern(data)), Real::from_bits(pattern(data + 6)));
  numlab::real_test::BasicPairSource<InputWords> source(data + 12, size - 12);
  while (!source.engine().used_up()) {
    const auto [a, b] = source.next();
    check_pair(a, b);
  }
  return 0;
}
