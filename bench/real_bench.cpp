// Real arithmetic and functions beside native double and its libm, operation by
// operation and operand mix by operand mix, in one run.
//
// + - * / are measured on several operand mixes, each a benchmark of its own: for
// "throughput" (independent operations, each result kept) uniform operands, operands of
// like magnitude (sums of a sweep: about half of them land on a midpoint between two
// Reals), operands whose every result is a midpoint, and exact cancellation; for
// "latency" (each result feeds the next operation, as in the root finders' loops) a
// chain whose steps undo each other, a running sum and a chain of midpoints. The
// functions are measured over argument ranges. At the end a table gives Real's time
// per operation over double's, and the first call of each function in the process. Each benchmark first runs
// unmeasured for a moment, and the program keeps its core busy for a second before the first: without that,
// on a virtual machine, the first (Real add) took up to twice its time in about one run of three, the second
// (Real subtract, the same code) in none.

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "services/real/real.hpp"
#include "services/real/real_decimal.hpp"

namespace {

using numlab::Real;

constexpr std::size_t kOperands = 512;  // fits the first-level cache in both forms
static_assert(kOperands % 4 == 0, "the throughput loops take four operands a step");
constexpr double kWarmUpSeconds = 0.2;
constexpr std::chrono::milliseconds kFirstWarmUp{1000};

// Operands drawn once, rounded to Real; the double operands hold the same values.
struct Operands {
  std::vector<Real> real_a, real_b;
  std::vector<double> double_a, double_b;
};

Operands from_reals(const std::vector<Real>& a, const std::vector<Real>& b) {
  Operands ops{a, b, {}, {}};
  for (const Real r : a) ops.double_a.push_back(r.to_double());
  for (const Real r : b) ops.double_b.push_back(r.to_double());
  return ops;
}

Operands make_operands(double low, double high, bool random_sign, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> magnitude(low, high);
  std::bernoulli_distribution negative(0.5);
  std::vector<Real> a, b;
  for (std::size_t i = 0; i < kOperands; ++i) {
    for (int k = 0; k < 2; ++k) {
      double v = magnitude(rng);
      if (random_sign && negative(rng)) v = -v;
      (k == 0 ? a : b).push_back(Real(static_cast<long double>(v)));
    }
  }
  return from_reals(a, b);
}

// Arguments spread evenly over the logarithm of the magnitude, from low to high.
Operands log_spread(double low, double high, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> exponent(std::log(low), std::log(high));
  std::vector<Real> a;
  for (std::size_t i = 0; i < kOperands; ++i)
    a.push_back(Real(static_cast<long double>(std::exp(exponent(rng)))));
  return from_reals(a, a);
}

// m * 2^-shift for a random odd m of `bits` bits whose top two bits are 11 (so that the
// products of two of them have their top bit where the midpoint mixes need it).
Real odd_number(std::mt19937_64& rng, int bits, int shift) {
  const std::uint64_t top = 3ull << (bits - 2);
  const std::uint64_t m = top | (rng() & ((1ull << (bits - 2)) - 1)) | 1;
  return Real::from_int(static_cast<std::int64_t>(m)) * Real(std::ldexp(1.0L, -shift));
}

// Pairs whose exact sum (sign = 1) or difference (sign = -1) lies on a midpoint between
// two Reals: a in [1, 1.25) (last place 2^-39) and b of magnitude in [0.5, 0.75) with its
// last bit, 2^-40, set; a + b is an odd multiple of 2^-40 in [1.5, 2), where the last
// place is 2^-39. Both signs at random, together.
Operands midpoint_sums(double sign, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<Real> a, b;
  for (std::size_t i = 0; i < kOperands; ++i) {
    const auto x = static_cast<std::int64_t>((1ull << 39) | (rng() & ((1ull << 37) - 1)));
    const auto y = static_cast<std::int64_t>((1ull << 39) | (rng() & ((1ull << 38) - 1)) | 1);
    const Real neg = (rng() & 1) != 0 ? Real(-1.0L) : Real(1.0L);
    a.push_back(Real::from_int(x) * Real(std::ldexp(1.0L, -39)) * neg);
    b.push_back(Real::from_int(y) * Real(std::ldexp(1.0L, -40)) * neg * Real(static_cast<long double>(sign)));
  }
  return from_reals(a, b);
}

// Pairs whose exact product lies on a midpoint: odd numbers of 20 and 21 bits, whose
// product is odd with 41 bits.
Operands midpoint_products(unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<Real> a, b;
  for (std::size_t i = 0; i < kOperands; ++i) {
    const Real neg = (rng() & 1) != 0 ? Real(-1.0L) : Real(1.0L);
    a.push_back(odd_number(rng, 20, 19) * neg);
    b.push_back(odd_number(rng, 21, 20));
  }
  return from_reals(a, b);
}

// b = -a (sign = 1, for a + b) or b = a (sign = -1, for a - b): every result is 0.
Operands cancelling(double sign, unsigned seed) {
  const Operands uniform = make_operands(0.001, 1000.0, true, seed);
  std::vector<Real> b;
  for (const Real r : uniform.real_a) b.push_back(sign > 0 ? -r : r);
  return from_reals(uniform.real_a, b);
}

// A latency chain: the start and the steps, in the type T.
template <typename T>
struct Chain {
  T start;
  std::vector<T> steps;
};

template <typename T>
Chain<T> as_chain(Real start, const std::vector<Real>& steps) {
  Chain<T> chain{};
  if constexpr (std::is_same_v<T, Real>) {
    chain = {start, steps};
  } else {
    chain.start = start.to_double();
    for (const Real r : steps) chain.steps.push_back(r.to_double());
  }
  return chain;
}

// Steps of a chain that stays near 1: each step undone by the next one, up to rounding.
template <typename T>
Chain<T> undoing_steps(bool multiplicative) {
  Operands ops = make_operands(0.5, 2.0, false, 7);
  std::vector<Real> steps;
  for (std::size_t i = 0; i < kOperands / 2; ++i) {
    const Real v = ops.real_a[i];
    steps.push_back(v);
    steps.push_back(multiplicative ? Real(1.0L) / v : -v);
  }
  return as_chain<T>(Real(1.0L), steps);
}

// A running sum from 0 of values in [0.5, 1), as a sweep adds up its steps.
template <typename T>
Chain<T> running_sum() {
  return as_chain<T>(Real(), make_operands(0.5, 1.0, false, 8).real_a);
}

// From 1.5, steps of +-k 2^-40 for odd k of 33 bits: every sum lies on a midpoint, and
// rounded to even it is again a multiple of 2^-39 near 1.5.
template <typename T>
Chain<T> midpoint_chain() {
  std::mt19937_64 rng(9);
  std::vector<Real> steps;
  for (std::size_t i = 0; i < kOperands / 2; ++i) {
    const Real v = odd_number(rng, 33, 40);
    steps.push_back(v);
    steps.push_back(-v);
  }
  return as_chain<T>(Real(1.5L), steps);
}

// The first (which = 0) or the second operands, in the type T.
template <typename T>
const std::vector<T>& operands(const Operands& ops, int which) {
  if constexpr (std::is_same_v<T, Real>)
    return which == 0 ? ops.real_a : ops.real_b;
  else
    return which == 0 ? ops.double_a : ops.double_b;
}

// The operations under the same names for both types.
struct Add {
  template <typename T>
  static T apply(T a, T b) {
    return a + b;
  }
};
struct Subtract {
  template <typename T>
  static T apply(T a, T b) {
    return a - b;
  }
};
struct Multiply {
  template <typename T>
  static T apply(T a, T b) {
    return a * b;
  }
};
struct Divide {
  template <typename T>
  static T apply(T a, T b) {
    return a / b;
  }
};
// The least a chain of sums rounded to 40 bits can take on this processor, in the Real's
// place beside double on the same chain: the hardware's sum rounded in the three vector
// steps of the Real's add without any of its tests, and in the two of a product (a
// midpoint away from zero: not the Real's result, but no rounding to 40 bits has fewer
// steps than a carry and a clearing of the dropped bits).
struct AddThreeStepRounding {
  static double apply(double a, double b) { return numlab::real_detail::rounded_held_double(a + b); }
};
struct AddTwoStepRounding {
  static double apply(double a, double b) { return numlab::real_detail::rounded_held_unless_midpoint(a + b); }
};
struct Exp {
  static Real apply(Real a) { return numlab::exp(a); }
  static double apply(double a) { return std::exp(a); }
};
struct Ln {
  static Real apply(Real a) { return numlab::ln(a); }
  static double apply(double a) { return std::log(a); }
};
struct Sin {
  static Real apply(Real a) { return numlab::sin(a); }
  static double apply(double a) { return std::sin(a); }
};
struct Cos {
  static Real apply(Real a) { return numlab::cos(a); }
  static double apply(double a) { return std::cos(a); }
};
// The twelve significant digits of the number text: Real's exact expansion against
// the shortest correctly rounded conversion of the C++ library at the same precision.
struct Decimal {
  static numlab::DecimalDigits apply(Real a) { return numlab::decimal_digits(a); }
  static std::array<char, 24> apply(double a) {
    std::array<char, 24> text{};
    std::to_chars(text.data(), text.data() + text.size(), a, std::chars_format::scientific, 11);
    return text;
  }
};

// Times apply(i) over the operands, four independent operations a step: with one, how
// the step's few instructions fell on the core's fetch lines (where the linker put the
// loop) moved Real's figure by up to half from one build to the next.
template <typename Apply>
void four_a_step(benchmark::State& state, Apply apply) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < kOperands; i += 4) {
      auto r0 = apply(i);
      auto r1 = apply(i + 1);
      auto r2 = apply(i + 2);
      auto r3 = apply(i + 3);
      benchmark::DoNotOptimize(r0);
      benchmark::DoNotOptimize(r1);
      benchmark::DoNotOptimize(r2);
      benchmark::DoNotOptimize(r3);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kOperands));
}

template <typename T, typename Op>
void binary_throughput(benchmark::State& state, const Operands& ops) {
  const std::vector<T>& a = operands<T>(ops, 0);
  const std::vector<T>& b = operands<T>(ops, 1);
  four_a_step(state, [&](std::size_t i) { return Op::apply(a[i], b[i]); });
}

// The end of each chain is stored to memory rather than handed to DoNotOptimize: that
// asks for a general register, and the compiler then carries a Real's whole chain in
// one (a crossing from the vector unit and back at every step, which double is spared).
template <typename T, typename Op>
void binary_latency(benchmark::State& state, const Chain<T>& chain) {
  const std::vector<T>& steps = chain.steps;
  std::vector<T> end(1);
  for (auto _ : state) {
    T x = chain.start;
    for (std::size_t i = 0; i < kOperands; ++i) x = Op::apply(x, steps[i]);
    end[0] = x;
    benchmark::DoNotOptimize(end.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kOperands));
}

template <typename T, typename Op>
void unary_throughput(benchmark::State& state, const Operands& ops) {
  const std::vector<T>& a = operands<T>(ops, 0);
  four_a_step(state, [&](std::size_t i) { return Op::apply(a[i]); });
}

// Registers one benchmark, warmed up first.
template <typename Body>
void add_benchmark(const std::string& name, Body body) {
  benchmark::RegisterBenchmark(name.c_str(), body)->MinWarmUpTime(kWarmUpSeconds);
}

// name/mix/throughput/Real and .../double over the operand pairs.
template <typename Op>
void register_throughput(const std::string& name, const Operands& ops) {
  add_benchmark(name + "/throughput/Real",
                [&ops](benchmark::State& s) { binary_throughput<Real, Op>(s, ops); });
  add_benchmark(name + "/throughput/double",
                [&ops](benchmark::State& s) { binary_throughput<double, Op>(s, ops); });
}

// name/chain/latency/Real and .../double along the chain.
template <typename Op, typename MakeChain>
void register_latency(const std::string& name, MakeChain make) {
  add_benchmark(name + "/latency/Real",
                [chain = make(Real())](benchmark::State& s) { binary_latency<Real, Op>(s, chain); });
  add_benchmark(name + "/latency/double",
                [chain = make(0.0)](benchmark::State& s) { binary_latency<double, Op>(s, chain); });
}

// name/latency/Real and .../double: the chain of add/undoing, Op in the Real's place
// (a floor of the add's latency) and double's sum beside it.
template <typename Op>
void register_floor(const std::string& name) {
  const Chain<double> chain = undoing_steps<double>(false);
  add_benchmark(name + "/latency/Real",
                [chain](benchmark::State& s) { binary_latency<double, Op>(s, chain); });
  add_benchmark(name + "/latency/double",
                [chain](benchmark::State& s) { binary_latency<double, Add>(s, chain); });
}

template <typename Op>
void register_unary(const std::string& name, const Operands& ops) {
  add_benchmark(name + "/throughput/Real",
                [&ops](benchmark::State& s) { unary_throughput<Real, Op>(s, ops); });
  add_benchmark(name + "/throughput/double",
                [&ops](benchmark::State& s) { unary_throughput<double, Op>(s, ops); });
}

// The console report, then one line per operation: Real's time over double's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        ns_per_item_[run.run_name.function_name] = run.GetAdjustedCPUTime() / kOperands;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\n%-24s %12s %12s %8s\n", "operation", "Real ns", "double ns", "ratio");
    for (const auto& [name, real_ns] : ns_per_item_) {
      const std::string suffix = "/Real";
      if (name.size() < suffix.size() ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const std::string base = name.substr(0, name.size() - suffix.size());
      const auto twin = ns_per_item_.find(base + "/double");
      if (twin == ns_per_item_.end()) continue;
      std::fprintf(out, "%-24s %12.2f %12.2f %8.2f\n", base.c_str(), real_ns, twin->second,
                   real_ns / twin->second);
    }
    std::fflush(out);
  }

 private:
  // Time unit is the default (ns) for every benchmark here.
  std::map<std::string, double> ns_per_item_;
};

// Real additions over the operands until `length` has passed, nothing measured.
void keep_core_busy(const Operands& ops, std::chrono::milliseconds length) {
  const auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) {
    for (std::size_t i = 0; i < kOperands; ++i) {
      Real r = ops.real_a[i] + ops.real_b[i];
      benchmark::DoNotOptimize(r);
    }
  }
}

// The time of the first call of one function in this process, in microseconds:
// whatever it sets up on its first call is in it.
double first_call_us(const std::string& name) {
  const Real x(0.7L);
  const auto start = std::chrono::steady_clock::now();
  Real r;
  if (name == "exp") r = numlab::exp(x);
  if (name == "ln") r = numlab::ln(x);
  if (name == "sin") r = numlab::sin(x);
  if (name == "cos") r = numlab::cos(x);
  benchmark::DoNotOptimize(r);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

namespace {

// + - x / on every operand mix, throughput and latency.
void register_arithmetic(const Operands& signed_ops, const Operands& positive_ops) {
  // Operands of the kind the programs use: moderate magnitudes, mixed signs for + -.

  // Like magnitude: the sums of a sweep or a spline.
  static const Operands like_ops = make_operands(1.0, 2.0, false, 5);
  static const Operands midpoint_add_ops = midpoint_sums(1, 10);
  static const Operands midpoint_subtract_ops = midpoint_sums(-1, 11);
  static const Operands midpoint_multiply_ops = midpoint_products(12);
  static const Operands cancel_add_ops = cancelling(1, 13);
  static const Operands cancel_subtract_ops = cancelling(-1, 14);

  register_throughput<Add>("add/uniform", signed_ops);
  register_throughput<Add>("add/like", like_ops);
  register_throughput<Add>("add/midpoint", midpoint_add_ops);
  register_throughput<Add>("add/cancel", cancel_add_ops);
  register_latency<Add>("add/undoing", [](auto t) { return undoing_steps<decltype(t)>(false); });
  register_latency<Add>("add/running", [](auto t) { return running_sum<decltype(t)>(); });
  register_latency<Add>("add/midpoint", [](auto t) { return midpoint_chain<decltype(t)>(); });
  register_throughput<Subtract>("subtract/uniform", signed_ops);
  register_throughput<Subtract>("subtract/like", like_ops);
  register_throughput<Subtract>("subtract/midpoint", midpoint_subtract_ops);
  register_throughput<Subtract>("subtract/cancel", cancel_subtract_ops);
  register_latency<Subtract>("subtract/undoing", [](auto t) { return undoing_steps<decltype(t)>(false); });
  register_throughput<Multiply>("multiply/uniform", signed_ops);
  register_throughput<Multiply>("multiply/like", like_ops);
  register_throughput<Multiply>("multiply/midpoint", midpoint_multiply_ops);
  register_latency<Multiply>("multiply/undoing", [](auto t) { return undoing_steps<decltype(t)>(true); });
  register_throughput<Divide>("divide/uniform", positive_ops);
  register_throughput<Divide>("divide/like", like_ops);
  register_latency<Divide>("divide/undoing", [](auto t) { return undoing_steps<decltype(t)>(true); });
  register_floor<AddThreeStepRounding>("floor/add_three_steps");
  register_floor<AddTwoStepRounding>("floor/add_two_steps");
}

// exp, ln, sin and cos on their argument ranges, and the decimal digits.
void register_functions(const Operands& signed_ops, const Operands& positive_ops) {
  static const Operands exp_ops = make_operands(0.0, 80.0, true, 3);
  static const Operands sin_ops = make_operands(0.0, 40.0, true, 4);
  // sin and cos: near the origin, then three ranges of large arguments, spread evenly
  // over the logarithm of the magnitude.
  static const Operands sin_wide_ops = log_spread(0x1p16, 0x1p20, 15);
  static const Operands sin_far_ops = log_spread(0x1p20, 1e20, 16);
  static const Operands sin_farthest_ops = log_spread(1e20, 1.7e38, 17);
  register_unary<Exp>("exp/pm80", exp_ops);
  register_unary<Ln>("ln/1e-3to1e3", positive_ops);
  register_unary<Sin>("sin/pm40", sin_ops);
  register_unary<Sin>("sin/2p16to2p20", sin_wide_ops);
  register_unary<Sin>("sin/2p20to1e20", sin_far_ops);
  register_unary<Sin>("sin/1e20to1e38", sin_farthest_ops);
  register_unary<Cos>("cos/pm40", sin_ops);
  register_unary<Cos>("cos/2p16to2p20", sin_wide_ops);
  register_unary<Cos>("cos/2p20to1e20", sin_far_ops);
  register_unary<Cos>("cos/1e20to1e38", sin_farthest_ops);
  register_unary<Decimal>("decimal_digits", signed_ops);
}

}  // namespace

int main(int argc, char** argv) {
  // --first_call=F (F one of exp, ln, sin, cos): time the first call of F in a fresh
  // process, print microseconds, and do nothing else.
  const std::string first_call_flag = "--first_call=";
  if (argc == 2 && std::string(argv[1]).rfind(first_call_flag, 0) == 0) {
    std::printf("%.2f\n", first_call_us(std::string(argv[1]).substr(first_call_flag.size())));
    return 0;
  }
  // Operands of the kind the programs use: moderate magnitudes, mixed signs for + -.
  static const Operands signed_ops = make_operands(0.001, 1000.0, true, 1);
  static const Operands positive_ops = make_operands(0.001, 1000.0, false, 2);
  register_arithmetic(signed_ops, positive_ops);
  register_functions(signed_ops, positive_ops);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  keep_core_busy(signed_ops, kFirstWarmUp);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
