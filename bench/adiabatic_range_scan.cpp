// adiabatic_range_scan: in which range of the adiabatic index k the root finders' Mach
// numbers hold their tolerance. For bands of k - 1 (a fifth of a decade each, from
// 1e-10 to 1e15), the seeded random scan of the tests (root_finders/testing/
// area_mach_scan.hpp: area ratios from 1 + 1e-12 to 1e8, both branches) runs every
// finder of nozzle_study and nozzle_bisect against long double roots, and prints a CSV
// row per band and finder: the largest error of a stored Mach number, how many lay
// beyond the tolerance, how many calls wrote the no-root line where the bracket surely
// holds a root, how many stopped the run where bisection did not, and any other broken
// promise (a line of the wrong kind, a Mach number where the bracket surely has no root).
//
//   build/default/bin/adiabatic_range_scan [cases per band, 4000] [first band, -50] [last band, 74]
//
// Band n covers k - 1 from 10^(n/5) to 10^((n+1)/5).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nozzle_bisect/second_method.hpp"
#include "root_finders/solve.hpp"
#include "root_finders/testing/area_mach_scan.hpp"

int main(int argc, char** argv) {
  using namespace numlab;
  const int per_band = argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 4000;
  const int first_band = argc > 2 ? static_cast<int>(std::strtol(argv[2], nullptr, 10)) : -50;
  const int last_band = argc > 3 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 74;
  std::vector<ScannedFinder> finders = nozzle_study_finders();
  finders.push_back({"second_method", solve_second_method, 100.0L, 0.0005L, kNozzleBisectNoRootMessage, {}});
  std::printf(
      "k_minus_one_from,k_minus_one_to,method,roots,worst_error,beyond_tolerance,missed_roots,stops,other\n");
  for (int band = first_band; band <= last_band; ++band) {
    ScanRange range;
    range.lowest_k_minus_one = std::pow(10.0L, band / 5.0L);
    range.highest_k_minus_one = std::pow(10.0L, (band + 1) / 5.0L);
    const std::vector<ScanCase> cases =
        area_mach_scan(20261226u + static_cast<unsigned>(band + 50), per_band, range);
    const std::vector<ScanReport> reports =
        run_scan(solve_bisection, finders, cases, [](long double) { return true; });
    for (std::size_t f = 0; f < finders.size(); ++f) {
      const ScanReport& r = reports[f];
      std::printf("%.3Lg,%.3Lg,%s,%d,%.3Le,%d,%d,%d,%d\n", range.lowest_k_minus_one,
                  range.highest_k_minus_one, finders[f].name, r.roots, r.worst_error, r.beyond_tolerance,
                  r.missed_roots, r.wrong_stops, r.other);
    }
    std::fflush(stdout);
  }
  return 0;
}
