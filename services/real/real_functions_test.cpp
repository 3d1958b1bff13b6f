// exp, ln, sin and cos against MPFR: every result must be the true value rounded to
// the Real (40 bits, ties to even), with today's faults. Random arguments in bulk,
// boundaries of the argument ranges and of the fast paths, and arguments whose
// results lie very near a rounding boundary.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "services/real/fault.hpp"
#include "services/real/real.hpp"
#include "services/real/real_functions_fast.hpp"
#include "services/real/real_wide.hpp"
#include "services/real/testing/real_function_cases.hpp"

// The full count where the long scans run (NUMLAB_LONG_SCANS), a seeded slice of it
// elsewhere (the unoptimised and instrumented builds).
#if NUMLAB_LONG_SCANS
#define NUMLAB_REAL_FUNCTION_CASES 10000000
#else
#define NUMLAB_REAL_FUNCTION_CASES 200000
#endif

namespace numlab {
namespace {

using real_detail::FastValue;

// An MPFR number of a given precision, freed on the way out.
class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(v_, precision); }
  ~Mpfr() { mpfr_clear(v_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

void set_real(mpfr_ptr to, Real x) {
  mpfr_set_ui_2exp(to, x.significand(), x.exponent_byte() - 168, MPFR_RNDN);  // exact
  if (x.is_negative()) mpfr_neg(to, to, MPFR_RNDN);
}

// A 40-bit MPFR number as a Real: nullopt beyond the largest, 0 below the smallest.
std::optional<Real> real_of(mpfr_srcptr v) {
  if (mpfr_zero_p(v)) return Real();
  Mpfr m(40);
  mpfr_abs(m.get(), v, MPFR_RNDN);
  const long e = mpfr_get_exp(m.get());  // |v| = 0.1xxx * 2^e
  const int exponent_byte = static_cast<int>(e) + 128;
  if (exponent_byte > 255) return std::nullopt;
  if (exponent_byte < 1) return Real();
  mpfr_mul_2si(m.get(), m.get(), 40 - e, MPFR_RNDN);
  const std::uint64_t significand = mpfr_get_ui(m.get(), MPFR_RNDN);
  return Real::from_bits((static_cast<std::uint64_t>(mpfr_signbit(v) != 0) << 47) |
                         ((significand & ((1ull << 39) - 1)) << 8) |
                         static_cast<std::uint64_t>(exponent_byte));
}

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

struct Function {
  const char* name;
  Real (*fn)(Real);
  MpfrFunction reference;
  std::uint64_t (*wide)(Real);
  FaultSite site;
  std::vector<Real> (*hard_cases)();
};

void PrintTo(const Function& f, std::ostream* os) {
  *os << f.name;
}

// The outcome MPFR gives: the Real bits, or the fault code.
struct Outcome {
  std::optional<std::uint64_t> bits;
  std::uint16_t code = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome expected(const Function& f, Real x) {
  if (f.reference == mpfr_log && (x.is_zero() || x.is_negative()))
    return {std::nullopt, fault_code::kInvalidOperation};
  // exp faults for |x| beyond 128 ln 2 = 88.72..., whatever its result.
  if (f.reference == mpfr_exp && std::fabs(x.to_long_double()) > 88.72283911167L)
    return {std::nullopt, fault_code::kOverflow};
  Mpfr in(40);
  Mpfr out(40);
  set_real(in.get(), x);
  f.reference(out.get(), in.get(), MPFR_RNDN);
  const std::optional<Real> r = real_of(out.get());
  if (!r) return {std::nullopt, fault_code::kOverflow};
  return {r->bits(), 0};
}

Outcome actual(const Function& f, Real x) {
  try {
    return {f.fn(x).bits(), 0};
  } catch (const Fault& e) {
    EXPECT_EQ(e.site().unit, f.site.unit);
    EXPECT_EQ(e.site().operation, f.site.operation);
    return {std::nullopt, e.code()};
  }
}

std::string describe(Real x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17Lg (bits 0x%012llx)", x.to_long_double(),
                static_cast<unsigned long long>(x.bits()));
  return text;
}

const Function kFunctions[] = {
    {"exp", exp, mpfr_exp, real_detail::exp_wide, fault_site::kExp, real_test::exp_hard_cases},
    {"ln", ln, mpfr_log, real_detail::ln_wide, fault_site::kLn, real_test::ln_hard_cases},
    {"sin", sin, mpfr_sin, real_detail::sin_wide, fault_site::kSin, real_test::sin_hard_cases},
    {"cos", cos, mpfr_cos, real_detail::cos_wide, fault_site::kCos, real_test::cos_hard_cases},
};

class RealFunctionsAgainstMpfr : public ::testing::TestWithParam<Function> {};

// At most a few mismatches reported in full, then only the count.
void check_all(const Function& f, const std::vector<Real>& arguments, const char* what) {
  int wrong = 0;
  for (const Real x : arguments) {
    const Outcome want = expected(f, x);
    const Outcome got = actual(f, x);
    if (got == want) continue;
    if (++wrong <= 5) {
      ADD_FAILURE() << f.name << "(" << describe(x) << ") " << what << ": got "
                    << (got.bits ? std::to_string(*got.bits) : "fault " + std::to_string(got.code))
                    << ", want "
                    << (want.bits ? std::to_string(*want.bits) : "fault " + std::to_string(want.code));
    }
  }
  EXPECT_EQ(wrong, 0) << what << " arguments of " << f.name << " wrongly rounded or faulted";
}

TEST_P(RealFunctionsAgainstMpfr, RandomArguments) {
  const Function& f = GetParam();
  std::mt19937_64 rng(20261222 + static_cast<unsigned>(f.site.operation));
  std::vector<Real> batch;
  for (long done = 0; done < NUMLAB_REAL_FUNCTION_CASES; done += static_cast<long>(batch.size())) {
    batch.clear();
    for (int i = 0; i < 100000; ++i) batch.push_back(real_test::random_argument(f.name, rng));
    check_all(f, batch, "random");
    if (HasFailure()) return;
  }
}

TEST_P(RealFunctionsAgainstMpfr, BoundaryAndNearMidpointArguments) {
  const Function& f = GetParam();
  check_all(f, real_test::boundary_arguments(f.name), "boundary");
  check_all(f, f.hard_cases(), "near-midpoint");
}

// The careful evaluation alone, on arguments of every range, including those the fast
// paths never send it: it must round correctly by itself.
TEST_P(RealFunctionsAgainstMpfr, WideEvaluationAlone) {
  const Function& f = GetParam();
  std::mt19937_64 rng(7 + static_cast<unsigned>(f.site.operation));
  int wrong = 0;
  for (int i = 0; i < NUMLAB_REAL_FUNCTION_CASES / 100; ++i) {
    const Real x = real_test::random_argument(f.name, rng);
    const Outcome want = expected(f, x);
    if (!want.bits && want.code != fault_code::kOverflow) continue;  // ln's domain
    if (f.reference == mpfr_exp && std::fabs(x.to_long_double()) > 88.72283911167L) continue;
    const std::uint64_t got = f.wide(x);
    const bool same = want.bits ? got == *want.bits : got == real_detail::kOverflow;
    if (!same && ++wrong <= 5) ADD_FAILURE() << f.name << "(" << describe(x) << ") wide: got " << got;
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Functions, RealFunctionsAgainstMpfr, ::testing::ValuesIn(kFunctions),
                         [](const ::testing::TestParamInfo<Function>& p) {
                           return std::string(p.param.name);
                         });

// The error bounds that the fast paths give the rounding test must hold: checked
// against MPFR at 200 bits over random arguments of each path's whole range.
TEST(RealFunctionsFastPaths, ErrorBoundsHold) {
  struct Path {
    const char* name;
    const char* function;  // whose arguments
    MpfrFunction reference;
    FastValue (*fast)(Real);
  };
  const Path paths[] = {
      {"exp", "exp", mpfr_exp, [](Real x) { return real_detail::exp_fast(x.to_double()); }},
      // The quick value where it is taken, the careful one beyond.
      {"exp_quick", "exp", mpfr_exp,
       [](Real x) {
         const double v = x.to_double();
         return std::fabs(v) < real_detail::kExpQuickLimit ? real_detail::exp_quick(v)
                                                           : real_detail::exp_fast(v);
       }},
      {"ln", "ln", mpfr_log, [](Real x) { return real_detail::ln_fast(x); }},
      {"sin", "sin", mpfr_sin, [](Real x) { return real_detail::sin_fast(x, 0); }},
      {"cos", "cos", mpfr_cos, [](Real x) { return real_detail::sin_fast(x, 16); }},
  };
  Mpfr in(40), truth(200), approx(200), lo(200);
  for (const Path& p : paths) {
    std::mt19937_64 rng(99);
    double worst = 0;  // largest error seen, as a fraction of the bound
    int slack_short = 0;
    Real worst_at;
    for (int i = 0; i < NUMLAB_REAL_FUNCTION_CASES / 20; ++i) {
      const Real x = real_test::random_fast_argument(p.function, rng);
      const FastValue v = p.fast(x);
      set_real(in.get(), x);
      p.reference(truth.get(), in.get(), MPFR_RNDN);
      mpfr_set_d(approx.get(), v.hi, MPFR_RNDN);
      mpfr_set_d(lo.get(), v.lo, MPFR_RNDN);
      mpfr_add(approx.get(), approx.get(), lo.get(), MPFR_RNDN);
      mpfr_mul_2si(approx.get(), approx.get(), v.scale, MPFR_RNDN);
      mpfr_sub(approx.get(), approx.get(), truth.get(), MPFR_RNDN);
      mpfr_div_2si(approx.get(), approx.get(), v.scale, MPFR_RNDN);
      const double ratio = std::fabs(mpfr_get_d(approx.get(), MPFR_RNDU)) / v.error;
      // The quick test's slack must cover the bound, with half a place for s's rounding.
      const double s = v.hi + v.lo;
      const double place = std::ldexp(1.0, std::ilogb(s) - 52);
      if (!(v.error + place / 2 < static_cast<double>(v.slack + 1) * place) && ++slack_short <= 5)
        ADD_FAILURE() << p.name << ": slack " << v.slack << " short of the bound at " << describe(x);
      if (ratio > worst) {
        worst = ratio;
        worst_at = x;
      }
    }
    EXPECT_LT(worst, 1.0) << p.name << ": error beyond its bound at " << describe(worst_at);
    RecordProperty(std::string(p.name) + "_worst_error_over_bound", std::to_string(worst));
  }
}

// The reductions beyond 2^16 (pi/32 in four parts, then the bits of 2/pi) where they are
// hardest: arguments from 2^16 to 2^47 nearest to a multiple of pi/32 and their
// neighbours, so that r is a small part of x.
// The fast value must lie within its bound, and sin and cos must round correctly.
TEST(RealFunctionsFastPaths, FarReductionNearMultiplesOfPiOver32) {
  std::mt19937_64 rng(2026);
  Mpfr x0(40), k(400), y(400), truth(200), approx(200), lo(200);
  std::vector<Real> arguments;
  for (int i = 0; i < 300; ++i) {
    set_real(x0.get(), real_test::any_with_exponent(rng, 145, 175, true));
    mpfr_const_pi(k.get(), MPFR_RNDN);
    mpfr_div(k.get(), x0.get(), k.get(), MPFR_RNDN);
    mpfr_mul_2ui(k.get(), k.get(), 5, MPFR_RNDN);  // x0 32/pi
    mpfr_rint(k.get(), k.get(), MPFR_RNDN);
    mpfr_const_pi(y.get(), MPFR_RNDN);
    mpfr_mul(y.get(), y.get(), k.get(), MPFR_RNDN);
    mpfr_div_2ui(y.get(), y.get(), 5, MPFR_RNDN);  // k pi/32
    real_test::add_neighbours(arguments, *real_of(y.get()), 2);
  }
  int beyond = 0;
  for (const Function& f : {kFunctions[2], kFunctions[3]}) {
    check_all(f, arguments, "near a multiple of pi/32");
    for (const Real x : arguments) {
      const FastValue v = real_detail::sin_fast(x, f.reference == mpfr_sin ? 0 : 16);
      set_real(x0.get(), x);
      f.reference(truth.get(), x0.get(), MPFR_RNDN);
      mpfr_set_d(approx.get(), v.hi, MPFR_RNDN);
      mpfr_set_d(lo.get(), v.lo, MPFR_RNDN);
      mpfr_add(approx.get(), approx.get(), lo.get(), MPFR_RNDN);
      mpfr_sub(approx.get(), approx.get(), truth.get(), MPFR_RNDN);
      if (!(std::fabs(mpfr_get_d(approx.get(), MPFR_RNDU)) < v.error) && ++beyond <= 5)
        ADD_FAILURE() << f.name << ": error beyond its bound at " << describe(x);
    }
  }
  EXPECT_EQ(beyond, 0);
}

TEST(RealFunctionsWide, ConstantsAreWithinTwoUnits) {
  constexpr int n = real_detail::kMaxLimbs - 1;
  constexpr long fraction_bits = 64L * (n - 1);
  Mpfr truth(fraction_bits + 64), value(fraction_bits + 128);
  auto units_off = [&](const real_detail::Wide& w) {
    mpfr_set_ui(value.get(), 0, MPFR_RNDN);
    for (int i = n - 1; i >= 0; --i) {
      mpfr_mul_2ui(value.get(), value.get(), 64, MPFR_RNDN);
      Mpfr limb(64);
      mpfr_set_ui_2exp(limb.get(), static_cast<unsigned long>(w.limb[i]), 0, MPFR_RNDN);
      mpfr_add(value.get(), value.get(), limb.get(), MPFR_RNDN);
    }
    mpfr_div_2ui(value.get(), value.get(), fraction_bits, MPFR_RNDN);
    mpfr_sub(value.get(), value.get(), truth.get(), MPFR_RNDN);
    mpfr_mul_2ui(value.get(), value.get(), fraction_bits, MPFR_RNDN);
    return std::fabs(mpfr_get_d(value.get(), MPFR_RNDN));
  };
  mpfr_const_log2(truth.get(), MPFR_RNDN);
  EXPECT_LE(units_off(real_detail::ln2_wide(n)), 2.0);
  mpfr_const_pi(truth.get(), MPFR_RNDN);
  mpfr_div_2ui(truth.get(), truth.get(), 1, MPFR_RNDN);
  EXPECT_LE(units_off(real_detail::half_pi_wide(n)), 2.0);
  mpfr_ui_div(truth.get(), 1, truth.get(), MPFR_RNDN);
  EXPECT_LE(units_off(real_detail::two_over_pi_wide(n)), 2.0);
}

}  // namespace
}  // namespace numlab
