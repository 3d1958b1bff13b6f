#include "nozzle_bisect/second_method_search.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "root_finders/area_mach.hpp"

namespace numlab {
namespace {

// A point of the search in interpolation variables: u from M, v from q(M) = q_target - f.
// Subsonic: u = M, v = sqrt(1 - q), near-linear from M = 0 (q ~ c^e M) to the throat
// (1 - q ~ (1 - M)^2). Supersonic: u = ln M, v = sqrt(-ln q), near-linear from the
// throat to far out (ln q ~ -(k+1)/(k-1) ln M). Square roots are exp of half a logarithm.
struct Point {
  Real u, v;
};

Real root_of_positive(Real x) {
  return x.is_zero() || x.is_negative() ? Real() : exp(ln(x) * Real(0.5L));
}

std::optional<Point> to_point(bool subsonic, Real M, Real q) {
  if (subsonic) return Point{M, root_of_positive(Real(1.0L) - q)};
  if (q.is_zero() || q.is_negative()) return std::nullopt;
  return Point{ln(M), root_of_positive(-ln(q))};
}

std::optional<Real> to_mach(bool subsonic, Real u) {
  if (subsonic) return u;
  // Below M = 1 or far beyond 100 lies outside the bracket, and exp could fault.
  if (u.is_negative() || u > Real(80.0L)) return std::nullopt;
  return exp(u);
}

// Differences below this carry no information about the slope, and dividing by them
// could leave the Real range.
bool distinct(Real v1, Real v2) {
  return abs(v1 - v2) > Real(1e-15L);
}

// The u at which v reaches vt: inverse quadratic interpolation through the three newest
// points, else the secant through the two newest; nothing when neither is defined.
std::optional<Real> interpolate(const std::array<Point, 3>& p, std::size_t count, Real vt) {
  if (count >= 3) {
    const Point &p0 = p[0], &p1 = p[1], &p2 = p[2];
    if (distinct(p0.v, p1.v) && distinct(p1.v, p2.v) && distinct(p0.v, p2.v)) {
      return p0.u * (vt - p1.v) * (vt - p2.v) / ((p0.v - p1.v) * (p0.v - p2.v)) +
             p1.u * (vt - p0.v) * (vt - p2.v) / ((p1.v - p0.v) * (p1.v - p2.v)) +
             p2.u * (vt - p0.v) * (vt - p1.v) / ((p2.v - p0.v) * (p2.v - p1.v));
    }
  }
  if (count >= 2) {
    const Point &p1 = p[count - 2], &p2 = p[count - 1];
    if (distinct(p1.v, p2.v)) return p2.u + (vt - p2.v) * (p1.u - p2.u) / (p1.v - p2.v);
  }
  return std::nullopt;
}

// The newest three points, oldest first.
class RecentPoints {
 public:
  void add(std::optional<Point> p) {
    if (!p) return;
    if (count_ == points_.size()) {
      points_[0] = points_[1];
      points_[1] = points_[2];
      --count_;
    }
    points_[count_++] = *p;
  }
  const std::array<Point, 3>& points() const { return points_; }
  std::size_t count() const { return count_; }

 private:
  std::array<Point, 3> points_{};
  std::size_t count_ = 0;
};

// Halvings bisection needs to bring `width` to at most `limit`.
int halvings(Real width, Real limit) {
  int n = 0;
  while (width > limit) {
    width = width * Real(0.5L);
    ++n;
  }
  return n;
}

// How far from the midpoint ITP lets the j-th point lie, for a bracket of this width
// that is to close to two_epsilon; zero past the bound on the steps.
Real projection_radius(int j, int most_steps, Real width, Real two_epsilon) {
  const Real half(0.5L), epsilon = two_epsilon * half;
  Real r =
      j <= most_steps ? epsilon * Real::from_int(std::int64_t{1} << (most_steps - j)) - width * half : Real();
  if (r.is_negative()) r = Real();  // only by rounding: then the midpoint itself
  return r;
}

// The interpolated estimate when it lies inside the bracket, else the chord in M.
Real trial_point(const RecentPoints& recent, bool subsonic, Real vt, const roots::Bracket<Real>& s) {
  const std::optional<Real> u = interpolate(recent.points(), recent.count(), vt);
  const std::optional<Real> estimate = u ? to_mach(subsonic, *u) : std::nullopt;
  if (estimate && s.a < *estimate && *estimate < s.b) return *estimate;
  return s.a - ((s.a - s.b) * s.fa) / (s.fa - s.fb);
}

enum class Moved { none, a, b };  // the end of the bracket the last step moved

// The root lies between the end that moved last and the other end; when the estimate x
// is within close_within of that end, a point just past it (stretch_past) closes the
// bracket at once.
Real close_in(Real x, const roots::Bracket<Real>& s, Moved moved, Real close_within, Real tolerance) {
  if (moved == Moved::a && x - s.a < close_within) return roots::stretch_past(s, s.a, x, tolerance);
  if (moved == Moved::b && s.b - x < close_within) return roots::stretch_past(s, s.b, x, tolerance);
  return x;
}

// Keeps the half of the bracket where f changes sign at x (f(x) = fx), or shrinks it
// to x on a zero, and notes which end moved.
void narrow(roots::Bracket<Real>& s, Real x, Real fx, Moved& moved) {
  if (fx.is_zero()) {
    s.a = s.b = x;
  } else if (roots::opposite_signs(fx, s.fa)) {
    s.b = x;
    s.fb = fx;
    moved = Moved::b;
  } else {
    s.a = x;
    s.fa = fx;
    moved = Moved::a;
  }
}

}  // namespace

RootResult second_method_search(Real q_target, Real branch, Real k, const SearchOptions& options) {
  const AreaMachResidual f(q_target, k);
  const BranchBracket br = bracket_for(branch, kUnitBrackets);
  const roots::Settings<Real> settings = settings_for(options);
  roots::Tally<Real, const AreaMachResidual> run(f, settings);
  auto bracket = run.enter(br.a, br.b);
  if (!bracket) return run.end_without_bracket();
  roots::Bracket<Real>& s = *bracket;
  const bool subsonic = branch.is_zero();
  const Real half(0.5L), tolerance = settings.tolerance;
  // Just under the tolerance, so that an ITP bracket of this width passes the stop test.
  const Real two_epsilon = tolerance * Real(0.999L);
  // An estimate this near the end that moved last is taken just past instead.
  const Real close_within = tolerance * Real(0.8L);

  const Real vt = to_point(subsonic, Real(1.0L), q_target)->v;
  RecentPoints recent;
  recent.add(to_point(subsonic, s.a, q_target - s.fa));
  recent.add(to_point(subsonic, s.b, q_target - s.fb));

  // ITP's projection: the j-th point lies within r of the midpoint, which bounds a call
  // by bisection's halvings plus two.
  const int most_steps = halvings(s.b - s.a, two_epsilon) + 2;
  Moved moved = Moved::none;

  for (int j = 0; run.more_steps(); ++j) {
    const Real mid = roots::midpoint(s);
    const Real r = projection_radius(j, most_steps, s.b - s.a, two_epsilon);
    Real x = close_in(trial_point(recent, subsonic, vt, s), s, moved, close_within, tolerance);
    if (abs(x - mid) > r) x = x > mid ? mid + r : mid - r;
    if (!(s.a < x && x < s.b)) x = mid;

    const Real fx = run.evaluate(x);
    narrow(s, x, fx, moved);
    run.step(roots::midpoint(s));
    recent.add(to_point(subsonic, x, q_target - fx));
    if (s.b - s.a < tolerance) return run.end(s, roots::Outcome::converged, (s.a + s.b) * half);
  }
  return run.end(s, roots::Outcome::iteration_limit);
}

}  // namespace numlab
