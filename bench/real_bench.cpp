// Real arithmetic and functions beside native double and its libm, operation by
// operation, in one run.
//
// Each operation is measured twice over the same operands: "throughput" (independent
// operations, each result kept) and, for + - * /, "latency" (each result feeds the next
// operation, as in the root finders' loops). At the end a table gives Real's time per
// operation over double's. Each benchmark first runs unmeasured for a moment, and the
// program keeps its core busy for a second before the first: without that, on a
// virtual machine, the first (Real add) took up to twice its time in about one run of
// three, the second (Real subtract, the same code) in none.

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

Operands make_operands(double low, double high, bool random_sign, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> magnitude(low, high);
  std::bernoulli_distribution negative(0.5);
  Operands ops;
  for (std::size_t i = 0; i < kOperands; ++i) {
    for (int k = 0; k < 2; ++k) {
      double v = magnitude(rng);
      if (random_sign && negative(rng)) v = -v;
      const Real r(static_cast<long double>(v));
      (k == 0 ? ops.real_a : ops.real_b).push_back(r);
      (k == 0 ? ops.double_a : ops.double_b).push_back(static_cast<double>(r.to_long_double()));
    }
  }
  return ops;
}

// Steps of a chain that stays near 1: each step undone by the next one, up to rounding.
template <typename T>
std::vector<T> undoing_steps(bool multiplicative) {
  Operands ops = make_operands(0.5, 2.0, false, 7);
  std::vector<T> steps;
  for (std::size_t i = 0; i < kOperands / 2; ++i) {
    const Real v = ops.real_a[i];
    const Real back = multiplicative ? Real(1.0L) / v : -v;
    if constexpr (std::is_same_v<T, Real>) {
      steps.push_back(v);
      steps.push_back(back);
    } else {
      steps.push_back(static_cast<double>(v.to_long_double()));
      steps.push_back(static_cast<double>(back.to_long_double()));
    }
  }
  return steps;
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

template <typename T, typename Op>
void binary_latency(benchmark::State& state, const std::vector<T>& steps) {
  const T start = static_cast<T>(1.0L);
  for (auto _ : state) {
    T x = start;
    for (std::size_t i = 0; i < kOperands; ++i) x = Op::apply(x, steps[i]);
    benchmark::DoNotOptimize(x);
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

template <typename Op>
void register_binary(const std::string& name, const Operands& ops, bool multiplicative) {
  add_benchmark(name + "/throughput/Real",
                [&ops](benchmark::State& s) { binary_throughput<Real, Op>(s, ops); });
  add_benchmark(name + "/throughput/double",
                [&ops](benchmark::State& s) { binary_throughput<double, Op>(s, ops); });
  add_benchmark(name + "/latency/Real", [steps = undoing_steps<Real>(multiplicative)](benchmark::State& s) {
    binary_latency<Real, Op>(s, steps);
  });
  add_benchmark(name + "/latency/double", [steps = undoing_steps<double>(multiplicative)](
                                              benchmark::State& s) { binary_latency<double, Op>(s, steps); });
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

}  // namespace

int main(int argc, char** argv) {
  // Operands of the kind the programs use: moderate magnitudes, mixed signs for + -.
  static const Operands signed_ops = make_operands(0.001, 1000.0, true, 1);
  static const Operands positive_ops = make_operands(0.001, 1000.0, false, 2);
  static const Operands exp_ops = make_operands(0.0, 80.0, true, 3);
  static const Operands sin_ops = make_operands(0.0, 40.0, true, 4);

  register_binary<Add>("add", signed_ops, false);
  register_binary<Subtract>("subtract", signed_ops, false);
  register_binary<Multiply>("multiply", signed_ops, true);
  register_binary<Divide>("divide", positive_ops, true);
  register_unary<Exp>("exp", exp_ops);
  register_unary<Ln>("ln", positive_ops);
  register_unary<Sin>("sin", sin_ops);
  register_unary<Cos>("cos", sin_ops);
  register_unary<Decimal>("decimal_digits", signed_ops);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  keep_core_busy(signed_ops, kFirstWarmUp);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
