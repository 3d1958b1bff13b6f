// Scans random arguments of exp, ln, sin and cos: how often each rounding test of the
// fast paths leaves the decision to the next (the quick one, the careful one, the wide
// evaluation), the arguments nearest a rounding boundary (those the careful test left
// undecided), and the arguments where a long double evaluation rounded to the Real
// (the functions' earlier way) gives another result: its double rounding.
//
//   real_function_scan [arguments per function, default 10^8] [seed]
//
// Arguments as in the MPFR test's random mix. Runs on every core.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "services/real/fault.hpp"
#include "services/real/real.hpp"
#include "services/real/real_functions_fast.hpp"
#include "services/real/testing/real_function_cases.hpp"

namespace {

using numlab::Real;
namespace rd = numlab::real_detail;

struct Counts {
  long arguments = 0;
  long quick_undecided = 0;
  long careful_undecided = 0;
  std::vector<std::uint64_t> near_midpoint;    // argument bits
  std::vector<std::uint64_t> long_double_off;  // argument bits
};

// The value the careful test weighs, and the one the quick test takes (exp's quicker
// one where it is used).
rd::FastValue fast_value(std::string_view f, Real x) {
  if (f == "exp") return rd::exp_fast(x.to_double());
  if (f == "ln") return rd::ln_fast(x);
  return rd::sin_fast(x, f == "sin" ? 0 : 16);
}
rd::FastValue quick_value(std::string_view f, Real x) {
  const double v = x.to_double();
  return f == "exp" && std::fabs(v) < rd::kExpQuickLimit ? rd::exp_quick(v) : fast_value(f, x);
}

bool in_fast_range(std::string_view f, Real x) {
  const long double v = std::fabs(x.to_long_double());
  if (x.is_zero()) return false;
  if (f == "exp") return v < 88.72L;
  if (f == "ln") return !x.is_negative() && x != Real::from_int(1);
  return true;  // sin and cos: a fast path for every argument (reduced by 2/pi from 2^20 up)
}

Real function(std::string_view f, Real x) {
  if (f == "exp") return numlab::exp(x);
  if (f == "ln") return numlab::ln(x);
  return f == "sin" ? numlab::sin(x) : numlab::cos(x);
}

long double long_double_function(std::string_view f, long double v) {
  if (f == "exp") return std::exp(v);
  if (f == "ln") return std::log(v);
  return f == "sin" ? std::sin(v) : std::cos(v);
}

void scan(std::string_view f, long count, std::uint64_t seed, Counts& out) {
  std::mt19937_64 rng(seed);
  for (long i = 0; i < count; ++i) {
    const Real x = numlab::real_test::random_argument(f, rng);
    if (!in_fast_range(f, x)) continue;
    ++out.arguments;
    if (rd::rounded_quickly_or_undecided(quick_value(f, x)) == rd::kUndecided) {
      ++out.quick_undecided;
      if (rd::rounded_or_undecided(fast_value(f, x)) == rd::kUndecided) {
        ++out.careful_undecided;
        out.near_midpoint.push_back(x.bits());
      }
    }
    try {
      const Real earlier(long_double_function(f, x.to_long_double()));
      if (earlier != function(f, x)) out.long_double_off.push_back(x.bits());
    } catch (const numlab::Fault&) {
      // exp beyond the largest Real: both fault.
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long per_function = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000000L;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (const char* f : {"exp", "ln", "sin", "cos"}) {
    std::vector<Counts> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
      workers.emplace_back(scan, std::string_view(f), per_function / threads, seed * 1000 + t,
                           std::ref(parts[t]));
    for (std::thread& w : workers) w.join();
    Counts all;
    for (const Counts& c : parts) {
      all.arguments += c.arguments;
      all.quick_undecided += c.quick_undecided;
      all.careful_undecided += c.careful_undecided;
      all.near_midpoint.insert(all.near_midpoint.end(), c.near_midpoint.begin(), c.near_midpoint.end());
      all.long_double_off.insert(all.long_double_off.end(), c.long_double_off.begin(),
                                 c.long_double_off.end());
    }
    std::printf(
        "%s: %ld arguments in the fast range; quick test undecided %ld (1 in %.0f), careful test "
        "undecided %ld (1 in %.0f); long double rounded differently %zu\n",
        f, all.arguments, all.quick_undecided,
        static_cast<double>(all.arguments) / static_cast<double>(std::max(1L, all.quick_undecided)),
        all.careful_undecided,
        static_cast<double>(all.arguments) / static_cast<double>(std::max(1L, all.careful_undecided)),
        all.long_double_off.size());
    std::printf("  near a midpoint:");
    for (std::size_t i = 0; i < all.near_midpoint.size() && i < 24; ++i)
      std::printf(" 0x%012llx", static_cast<unsigned long long>(all.near_midpoint[i]));
    std::printf("\n  long double off:");
    for (const std::uint64_t b : all.long_double_off)
      std::printf(" 0x%012llx", static_cast<unsigned long long>(b));
    std::printf("\n");
  }
  return 0;
}
