// The tables and wide constants of the Real's functions, computed with the Wide
// arithmetic: ln 2 from its atanh series, pi from Machin's formula, 2 / pi by Newton's
// iteration, the tables from the series of services/real/real_wide.cpp.

#include "services/real/testing/real_tables_computed.hpp"

#include <cmath>
#include <cstdio>

#include "services/real/real_wide.hpp"

namespace numlab::real_detail {

namespace {

// atan(1 / m) = sum over k of (-1)^k / ((2k + 1) m^(2k + 1)).
Wide atan_of_inverse(int n, std::uint64_t m) {
  Wide power = over_small(wide_int(n, 1), m);
  Wide sum = power;
  for (std::uint64_t k = 1; !is_zero(power); ++k) {
    power = over_small(power, m * m);
    const Wide term = over_small(power, 2 * k + 1);
    sum = (k % 2 != 0) ? sum - term : sum + term;
  }
  return sum;
}

}  // namespace

WideConstants computed_wide_constants() {
  constexpr int n = kWideConstantLimbs;
  struct {
    Wide ln2, half_pi, two_over_pi;
  } c;
  // ln 2 = 2 atanh(1/3) = sum over k of 2 / ((2k + 1) 3^(2k + 1)).
  Wide power = over_small(wide_int(n, 2), 3);
  c.ln2 = power;
  for (std::uint64_t k = 1; !is_zero(power); ++k) {
    power = over_small(power, 9);
    c.ln2 = c.ln2 + over_small(power, 2 * k + 1);
  }
  // pi = 16 atan(1/5) - 4 atan(1/239).
  const Wide pi = times_small(atan_of_inverse(n, 5), 16) - times_small(atan_of_inverse(n, 239), 4);
  c.half_pi = shifted_right(pi, 1);
  // 2 / pi by Newton's iteration y <- y + y (1 - y pi / 2), which doubles the
  // correct bits each time from the 53 of a double.
  Wide y = wide_from_double(n, 0.63661977236758134);
  const Wide one = wide_int(n, 1);
  for (int i = 0; i < 7; ++i) y = y + y * (one - y * c.half_pi);
  c.two_over_pi = y;
  WideConstants out{};
  for (int i = 0; i < n; ++i) {
    out.ln2[i] = c.ln2.limb[i];
    out.half_pi[i] = c.half_pi.limb[i];
    out.two_over_pi[i] = c.two_over_pi.limb[i];
  }
  return out;
}

namespace {

// v rounded to a multiple of 2^-bits (or to `bits` significant bits when significant).
double rounded_double(const Wide& v, int bits, bool significant) {
  const double d = to_double(v);
  if (d == 0) return 0;
  int e = 0;
  std::frexp(d, &e);
  const int unit = significant ? e - bits : -bits;
  return std::ldexp(std::nearbyint(std::ldexp(d, -unit)), unit);
}

void split(const Wide& v, double& hi, double& lo, int bits = 53, bool significant = true) {
  hi = rounded_double(v, bits, significant);
  lo = to_double(v - wide_from_double(v.n, hi));
}

}  // namespace

Tables computed_tables(const WideConstants& constants) {
  constexpr int n = 3;  // 128 fraction bits
  Tables t{};
  const Wide ln2 = resized(as_wide(constants.ln2), n);
  for (int j = 0; j < 256; ++j)
    split(exp_series(over_small(times_small(ln2, static_cast<std::uint64_t>(j)), 256)), t.exp_hi[j],
          t.exp_lo[j]);
  for (int j = 0; j < 256; ++j) {
    const int a = j >= kLnAdjustFrom ? 1 : 0;
    const double center = 1 + (j + 0.5) / 256;
    double inverse = std::nearbyint(8192 / center) / 8192;
    if (j == 0) inverse = 1;
    if (j == 255) inverse = 0.5;
    t.ln_inverse[j] = inverse;
    // ln c = 2 atanh(u) for the 13-bit c = 2^a inverse = k / 2^13, with
    // u = (c - 1) / (c + 1) = (k - 2^13) / (k + 2^13), |u| < 0.18.
    const auto k = static_cast<std::int64_t>(std::ldexp(inverse, a + 13));
    const Wide u = over_small(wide_int(n, k - 8192), static_cast<std::uint64_t>(k + 8192));
    const Wide one = wide_int(n, 1);
    const Wide w = u * u;
    Wide power = one;
    Wide s = one;
    for (std::uint64_t i = 1;; ++i) {
      power = power * w;
      if (is_zero(power)) break;
      s = s + over_small(power, 2 * i + 1);
    }
    const Wide ln_c = times_small(u * s, 2);
    split(negated(ln_c), t.ln_hi[j], t.ln_lo[j], 44, false);
  }
  const Wide half_pi = resized(as_wide(constants.half_pi), n);
  Wide quarter_sines[17];  // sin(j pi/32) for j up to 16
  for (int j = 0; j <= 16; ++j) {
    const int i = j <= 8 ? j : 16 - j;
    const Wide r = over_small(times_small(half_pi, static_cast<std::uint64_t>(i)), 16);
    quarter_sines[j] = j <= 8 ? r * sin_over_x_series(r * r) : cos_series(r * r);
  }
  for (int j = 0; j < 64; ++j) {
    const int i = j % 32;
    const Wide s = quarter_sines[i <= 16 ? i : 32 - i];
    split(j < 32 ? s : negated(s), t.sin_hi[j], t.sin_lo[j]);
  }
  split(ln2, t.ln2_hi, t.ln2_lo, 44, false);
  split(over_small(ln2, 256), t.ln2_by_256_hi, t.ln2_by_256_lo, 37);
  const Wide pi_by_32 = over_small(half_pi, 16);
  t.pi_by_32[0] = rounded_double(pi_by_32, 33, true);
  const Wide rest = pi_by_32 - wide_from_double(n, t.pi_by_32[0]);
  split(rest, t.pi_by_32[1], t.pi_by_32[2], 33);
  // Four parts, from 256 fraction bits: the last within 2^-52 of the rest, relatively.
  constexpr int m = 5;
  Wide part_rest = over_small(resized(as_wide(constants.half_pi), m), 16);
  for (int i = 0; i < 4; ++i) {
    t.pi_by_32_in_four[i] = i < 3 ? rounded_double(part_rest, 29, true) : to_double(part_rest);
    part_rest = part_rest - wide_from_double(m, t.pi_by_32_in_four[i]);
  }
  return t;
}

namespace {

void append(std::string& out, const char* format, auto value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

void doubles(std::string& out, const char* name, const double* v, int count) {
  out += "    /* ";
  out += name;
  out += " */ {";
  for (int i = 0; i < count; ++i) {
    out += i % 4 == 0 ? "\n        " : " ";
    append(out, "%a,", v[i]);
  }
  out += "},\n";
}

void limbs(std::string& out, const char* name, const std::uint64_t* v) {
  out += "    /* ";
  out += name;
  out += " */ {";
  for (int i = 0; i < kWideConstantLimbs; ++i) {
    out += i % 3 == 0 ? "\n        " : " ";
    append(out, "0x%016llxull,", static_cast<unsigned long long>(v[i]));
  }
  out += "},\n";
}

}  // namespace

std::string tables_source(const WideConstants& c, const Tables& t) {
  std::string out =
      "// Generated by services/real/testing/real_tables_generate; do not edit. real_tables_test\n"
      "// checks that it holds what the Wide arithmetic computes.\n\n"
      "namespace numlab::real_detail {\n\n"
      "inline constexpr WideConstants kWideConstants = {\n";
  limbs(out, "ln2", c.ln2);
  limbs(out, "half_pi", c.half_pi);
  limbs(out, "two_over_pi", c.two_over_pi);
  out += "};\n\ninline constexpr Tables kTables = {\n";
  doubles(out, "exp_hi", t.exp_hi, 256);
  doubles(out, "exp_lo", t.exp_lo, 256);
  doubles(out, "ln_inverse", t.ln_inverse, 256);
  doubles(out, "ln_hi", t.ln_hi, 256);
  doubles(out, "ln_lo", t.ln_lo, 256);
  doubles(out, "sin_hi", t.sin_hi, 64);
  doubles(out, "sin_lo", t.sin_lo, 64);
  out += "    /* ln2 */ ";
  append(out, "%a, ", t.ln2_hi);
  append(out, "%a,\n", t.ln2_lo);
  out += "    /* ln2_by_256 */ ";
  append(out, "%a, ", t.ln2_by_256_hi);
  append(out, "%a,\n", t.ln2_by_256_lo);
  doubles(out, "pi_by_32", t.pi_by_32, 3);
  doubles(out, "pi_by_32_in_four", t.pi_by_32_in_four, 4);
  out += "};\n\n}  // namespace numlab::real_detail\n";
  return out;
}

}  // namespace numlab::real_detail
