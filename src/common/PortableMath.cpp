// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PortableMath.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/DoubleDouble.h"

namespace varnetta {

namespace {

// pi / 2 as the sum of four doubles, each the nearest to what the ones before
// leave: k times each of the first three is exact as a DoubleDouble.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kHalfPi4 = 0x1.4cf98e804177dp-164;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr DoubleDouble kHalfPi{kHalfPi1, kHalfPi2};
constexpr DoubleDouble kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DoubleDouble kQuarterPi{0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};

// ln 2 likewise, in three.
constexpr double kLn2First = 0x1.62e42fefa39efp-1;
constexpr double kLn2Second = 0x1.abc9e3b39803fp-56;
constexpr double kLn2Third = 0x1.7b57a079a1934p-111;
constexpr double kOneOverLn2 = 0x1.71547652b82fep+0;

constexpr double kReducibleLimit = 0x1p50;

// Enough Taylor terms for the reduced arguments that the first left out is
// below 2^-110 of the sum.
constexpr int kSineTerms = 15;      // |r| <= pi / 4 + a little
constexpr int kExponentTerms = 11;  // |r| <= ln 2 / 2 / 512
constexpr int kArcTangentTerms = 10;  // |t| <= tan(pi / 32) + a little

// 1 / n! for n = 0 .. 2 kSineTerms + 1, each from the one before.
const std::array<DoubleDouble, 2 * kSineTerms + 2>& InverseFactorials() {
  static const std::array<DoubleDouble, 2 * kSineTerms + 2> table = [] {
    std::array<DoubleDouble, 2 * kSineTerms + 2> t{};
    t[0] = {1.0, 0.0};
    for (std::size_t n = 1; n < t.size(); ++n) t[n] = t[n - 1] / DoubleDouble{static_cast<double>(n), 0.0};
    return t;
  }();
  return table;
}

// sin r (odd) or cos r (even) for |r| <= pi / 4, by its Taylor series in r^2.
DoubleDouble Series(DoubleDouble r, bool odd) {
  const auto& f = InverseFactorials();
  const DoubleDouble r2 = r * r;
  DoubleDouble sum{0.0, 0.0};
  for (int n = kSineTerms - 1; n >= 0; --n) {
    const double sign = n % 2 == 0 ? 1.0 : -1.0;
    sum = sum * r2 + f[static_cast<std::size_t>(2 * n + (odd ? 1 : 0))] * sign;
  }
  return odd ? sum * r : sum;
}

// x = k pi / 2 + r with |r| about pi / 4 at most; k modulo 4 is the quadrant.
struct Reduced {
  DoubleDouble r;
  int quadrant;
};

Reduced ReduceByHalfPi(double x) {
  const double k = std::floor(x * kTwoOverPi + 0.5);
  const DoubleDouble first = TwoProduct(k, kHalfPi1);
  DoubleDouble r = TwoSum(x, -first.hi);
  r = r - DoubleDouble{first.lo, 0.0};
  r = r - TwoProduct(k, kHalfPi2);
  r = r - TwoProduct(k, kHalfPi3);
  r = r - DoubleDouble{k * kHalfPi4, 0.0};
  const auto quadrant = static_cast<int>(static_cast<std::int64_t>(k) & 3);
  return {r, quadrant};
}

// sin x for quadrant offset 0, cos x for offset 1.
double SineOfQuadrant(double x, int offset) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) >= kReducibleLimit) return offset == 0 ? std::sin(x) : std::cos(x);
  const Reduced reduced = ReduceByHalfPi(x);
  const int quadrant = (reduced.quadrant + offset) & 3;
  const double value = Series(reduced.r, quadrant % 2 == 0).hi;
  return quadrant < 2 ? value : -value;
}

// (-1)^n / (2n + 1), the coefficients of the series of atan t / t in t^2.
const std::array<DoubleDouble, kArcTangentTerms>& ArcTangentCoefficients() {
  static const std::array<DoubleDouble, kArcTangentTerms> table = [] {
    std::array<DoubleDouble, kArcTangentTerms> t{};
    for (std::size_t n = 0; n < t.size(); ++n) {
      const double sign = n % 2 == 0 ? 1.0 : -1.0;
      t[n] = DoubleDouble{1.0, 0.0} / DoubleDouble{sign * static_cast<double>(2 * n + 1), 0.0};
    }
    return t;
  }();
  return table;
}

// atan t for 0 <= t <= 1: three halvings of the angle,
// atan t = 2 atan(t / (1 + sqrt(1 + t^2))), then the series.
DoubleDouble ArcTangentOfRatio(DoubleDouble t) {
  constexpr int kHalvings = 3;
  const DoubleDouble one{1.0, 0.0};
  for (int i = 0; i < kHalvings; ++i) t = t / (one + Sqrt(one + t * t));
  const DoubleDouble t2 = t * t;
  const auto& c = ArcTangentCoefficients();
  DoubleDouble sum{0.0, 0.0};
  for (std::size_t n = c.size(); n-- > 0;) sum = sum * t2 + c[n];
  return sum * t * static_cast<double>(1 << kHalvings);
}

}  // namespace

double Sine(double x) { return SineOfQuadrant(x, 0); }

double Cosine(double x) { return SineOfQuadrant(x, 1); }

double Exponential(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.8) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0.0;
  // x = k ln 2 + r, then exp r from exp(r / 512) - 1 squared nine times in
  // the form 2m + m^2, which keeps the small m's relative precision.
  const double k = std::floor(x * kOneOverLn2 + 0.5);
  const DoubleDouble first = TwoProduct(k, kLn2First);
  DoubleDouble r = TwoSum(x, -first.hi);
  r = r - DoubleDouble{first.lo, 0.0};
  r = r - TwoProduct(k, kLn2Second);
  r = r - DoubleDouble{k * kLn2Third, 0.0};
  constexpr int kSquarings = 9;
  const DoubleDouble s = r * (1.0 / (1 << kSquarings));
  const auto& f = InverseFactorials();
  DoubleDouble m{0.0, 0.0};
  for (int n = kExponentTerms; n >= 1; --n) m = (m + f[static_cast<std::size_t>(n)]) * s;
  for (int i = 0; i < kSquarings; ++i) m = m * 2.0 + m * m;
  const DoubleDouble e = DoubleDouble{1.0, 0.0} + m;
  return std::ldexp(e.hi, static_cast<int>(k));
}

double ArcTangent2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  DoubleDouble angle{0.0, 0.0};  // of (|x|, |y|), in [0, pi / 2]
  if (std::isinf(ax) && std::isinf(ay)) {
    angle = kQuarterPi;
  } else if (std::isinf(ay) || (ax == 0.0 && ay != 0.0)) {
    angle = kHalfPi;
  } else if (std::isinf(ax) || ay == 0.0) {
    angle = {0.0, 0.0};
  } else if (ay <= ax * 0x1p-500) {
    // atan t = t (1 - t^2 / 3 ...) rounds as t does, which the division
    // rounds correctly even where a DoubleDouble's low part would underflow.
    angle = {ay / ax, 0.0};
  } else if (ay <= ax) {
    angle = ArcTangentOfRatio(DoubleDouble{ay, 0.0} / DoubleDouble{ax, 0.0});
  } else {
    angle = kHalfPi - ArcTangentOfRatio(DoubleDouble{ax, 0.0} / DoubleDouble{ay, 0.0});
  }
  if (std::signbit(x)) angle = kPi - angle;
  return std::signbit(y) ? -angle.hi : angle.hi;
}

double Hypotenuse(double x, double y) {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  if (std::isinf(ax) || std::isinf(ay)) return std::numeric_limits<double>::infinity();
  if (std::isnan(ax) || std::isnan(ay)) return ax + ay;
  const double big = std::fmax(ax, ay);
  const double small = std::fmin(ax, ay);
  // The smaller adds less than 2^-120 of the larger: the larger is the result.
  if (small <= big * 0x1p-60 || big == 0.0) return big;
  // Scaled by a power of two near the larger, the squares neither overflow
  // nor lose bits.
  const int exponent = std::ilogb(big);
  const double a = std::ldexp(big, -exponent);
  const double b = std::ldexp(small, -exponent);
  const DoubleDouble sum = TwoProduct(a, a) + TwoProduct(b, b);
  return std::ldexp(Sqrt(sum).hi, exponent);
}

}  // namespace varnetta
