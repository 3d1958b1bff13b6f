// reference_root_bench: the long double reference root of nozzle_compare (and of the
// tests), per call, beside the former reference (bisection of the plain form with
// std::pow, to the last bit), on the calls nozzle_compare makes for its fixed data and
// on the harder mixes the programs meet: a hair off the throat, gases near k = 1 and
// huge k. One call is one point of the sweep (the throat takes two).
//
//   build/bench/bin/reference_root_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/reference_root.hpp"

namespace {

struct Call {
  long double q, k;
  bool subsonic;
};

// The former reference: bisection on q(M) in the plain form.
long double former_reference_root(long double q_target, bool subsonic, long double k, long double far) {
  long double lo = subsonic ? 0.0L : 1.0L;
  long double hi = subsonic ? 1.0L : far;
  const auto below = [&](long double M) {
    return (numlab::reference_reduced_flow(k, M) < q_target) == subsonic;
  };
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    if (mid == lo || mid == hi) break;
    (below(mid) ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

std::vector<Call> fixed_sweep() {
  numlab::NozzleState<100> s;
  numlab::use_fixed_data(s, 20);
  std::vector<Call> calls;
  numlab::sweep_axis(s, [&](numlab::Real q, numlab::Real branch, numlab::Real k, numlab::Real&) {
    calls.push_back({q.to_long_double(), k.to_long_double(), branch.is_zero()});
  });
  return calls;
}

// Each mix: both branches, area ratios 1 + 10^j.
std::vector<Call> mix(long double k, int from, int to) {
  std::vector<Call> calls;
  for (int j = from; j <= to; ++j)
    for (bool subsonic : {true, false}) calls.push_back({1 / (1 + std::pow(10.0L, j)), k, subsonic});
  return calls;
}

const std::vector<Call>& calls_of(int which) {
  static const std::vector<Call> sets[] = {fixed_sweep(), mix(1.4L, -12, -4), mix(1.0001L, -8, 2),
                                           mix(1e12L, -12, -9)};
  return sets[which];
}
const char* const kMixNames[] = {"fixed_sweep", "near_throat_k1.4", "k_1.0001", "k_1e12"};

template <bool Former>
void BM_reference(benchmark::State& state) {
  const std::vector<Call>& calls = calls_of(static_cast<int>(state.range(0)));
  state.SetLabel(kMixNames[state.range(0)]);
  for (auto _ : state) {
    for (const Call& c : calls) {
      const long double root = Former ? former_reference_root(c.q, c.subsonic, c.k, 100.01L)
                                      : numlab::reference_root(c.q, c.subsonic, c.k, 100.01L);
      benchmark::DoNotOptimize(root);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(calls.size()));
  state.counters["us_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * calls.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_reference<false>)->Name("reference_root")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_reference<true>)->Name("former_reference_root")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
