// The long double reference root against roots found with MPFR at 400 bits from the
// plain form of the relation, where the plain form in long double falls short: at and
// near the throat, near k = 1 and for huge k.

#include "root_finders/reference_root.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>

namespace numlab {
namespace {

// ln q(M) = ln M + e ln(c g) with c = 2/(k+1), g = 1 + (k-1)/2 M^2, e = -(k+1)/(2(k-1)).
class Exact {
 public:
  Exact() { mpfr_inits2(400, k_, e_, t_, u_, static_cast<mpfr_ptr>(nullptr)); }
  ~Exact() { mpfr_clears(k_, e_, t_, u_, static_cast<mpfr_ptr>(nullptr)); }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;

  // The root of q(M) = q on the branch, by bisection of [0, 1] or [1, far] to 2^-150.
  long double root(long double k, long double q, bool subsonic, long double far) {
    mpfr_t lo, hi, mid, target, value;
    mpfr_inits2(400, lo, hi, mid, target, value, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ld(k_, k, MPFR_RNDN);
    mpfr_set_ld(target, q, MPFR_RNDN);
    mpfr_log(target, target, MPFR_RNDN);
    mpfr_set_ld(lo, subsonic ? 0.0L : 1.0L, MPFR_RNDN);
    mpfr_set_ld(hi, subsonic ? 1.0L : far, MPFR_RNDN);
    for (int i = 0; i < 160; ++i) {
      mpfr_add(mid, lo, hi, MPFR_RNDN);
      mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);
      log_flow(value, mid);
      const bool below = mpfr_cmp(value, target) < 0;
      mpfr_set(below == subsonic ? lo : hi, mid, MPFR_RNDN);
    }
    const long double result = mpfr_get_ld(lo, MPFR_RNDN);
    mpfr_clears(lo, hi, mid, target, value, static_cast<mpfr_ptr>(nullptr));
    return result;
  }

 private:
  void log_flow(mpfr_t out, const mpfr_t M) {
    mpfr_sub_ui(t_, k_, 1, MPFR_RNDN);  // k - 1
    mpfr_add_ui(e_, k_, 1, MPFR_RNDN);
    mpfr_div(e_, e_, t_, MPFR_RNDN);
    mpfr_div_si(e_, e_, -2, MPFR_RNDN);  // e
    mpfr_mul(u_, M, M, MPFR_RNDN);
    mpfr_mul(u_, u_, t_, MPFR_RNDN);
    mpfr_add_ui(u_, u_, 2, MPFR_RNDN);  // 2 + (k-1) M^2 = 2 g
    mpfr_add_ui(t_, k_, 1, MPFR_RNDN);
    mpfr_div(u_, u_, t_, MPFR_RNDN);  // c g
    mpfr_log(u_, u_, MPFR_RNDN);
    mpfr_mul(u_, u_, e_, MPFR_RNDN);
    mpfr_log(out, M, MPFR_RNDN);
    mpfr_add(out, out, u_, MPFR_RNDN);
  }
  mpfr_t k_, e_, t_, u_;
};

TEST(ReferenceRoot, AgreesWithMpfrToTheLastDigitsWhereThePlainFormFails) {
  struct Case {
    const char* name;
    long double k, q;
    bool subsonic;
  };
  const long double hair = 1 / (1 + 1e-12L);
  const Case cases[] = {
      {"throat side, k = 1.4", 1.4L, hair, true},
      {"throat side, supersonic", 1.4L, hair, false},
      {"area ratio 1.00001", 1.4L, 1 / 1.00001L, true},
      {"fixed inlet", 1.4L, 0.16L, true},
      {"fixed exit", 1.4L, 0.0028444444444L, false},
      {"area ratio 1e8", 1.4L, 1e-8L, true},
      {"k = 1 + 1e-4", 1.0001L, 0.5L, true},
      {"k = 1 + 1e-6, near the throat", 1.000001L, 1 / 1.000003L, true},
      {"k = 1 + 1e-9, far out", 1 + 1e-9L, 1e-3L, false},
      {"k = 1e6", 1e6L, 1 - 1e-6L, false},
      {"k = 1e12 at M ~ 50", 1e12L, 1 - 6e-12L, false},
      {"k = 1e15 subsonic", 1e15L, 0.999L, true},
      {"k = 1e15 supersonic", 1e15L, 1 - 5e-15L, false},
  };
  Exact exact;
  for (const Case& c : cases) {
    const long double want = exact.root(c.k, c.q, c.subsonic, 100.0L);
    const long double got = reference_root(c.q, c.subsonic, c.k, 100.0L);
    EXPECT_NEAR(got, want, 1e-15L) << c.name;
  }
}

TEST(ReferenceRoot, TheThroatAndTheBranchesWithoutARoot) {
  for (bool subsonic : {true, false}) {
    EXPECT_EQ(reference_root(1.0L, subsonic, 1.4L), 1.0L);  // the exact double root
    EXPECT_EQ(reference_root(1.5L, subsonic, 1.4L), 1.0L);  // no M reaches q > 1
  }
  EXPECT_EQ(reference_root(0.0L, true, 1.4L), 0.0L);
  EXPECT_EQ(reference_root(0.0L, false, 1.4L), 100.0L);
  EXPECT_EQ(reference_root(1e-9L, false, 1.4L, 100.01L), 100.01L);  // the root lies beyond
}

}  // namespace
}  // namespace numlab
