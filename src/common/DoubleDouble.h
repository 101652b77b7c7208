// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace varnetta {

// A number held as the unevaluated sum hi + lo of two doubles, |lo| at most
// half an ulp of hi: about 106 bits. Built from additions and multiplications
// of doubles alone (no fused multiply-add, which the build turns off), so
// that its results are the same wherever IEEE doubles are.
struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

// a + b exactly, when |a| >= |b| or a is 0.
inline DoubleDouble QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a + b exactly.
inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a * b exactly (for |a|, |b| below 2^995), by Dekker's splitting.
inline DoubleDouble TwoProduct(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ca = kSplitter * a;
  const double ah = ca - (ca - a);
  const double al = a - ah;
  const double cb = kSplitter * b;
  const double bh = cb - (cb - b);
  const double bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = TwoSum(a.hi, b.hi);
  const DoubleDouble t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + -b; }

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
  DoubleDouble p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

inline DoubleDouble operator*(DoubleDouble a, double b) {
  DoubleDouble p = TwoProduct(a.hi, b);
  p.lo += a.lo * b;
  return QuickTwoSum(p.hi, p.lo);
}

inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
  const double q1 = a.hi / b.hi;
  const DoubleDouble r = a - b * q1;
  const double q2 = r.hi / b.hi;
  const DoubleDouble r2 = r - b * q2;
  const double q3 = r2.hi / b.hi;
  const DoubleDouble q = QuickTwoSum(q1, q2);
  return q + DoubleDouble{q3, 0.0};
}

// The square root of a positive a: one Newton step from the double root,
// which IEEE 754 rounds correctly everywhere.
inline DoubleDouble Sqrt(DoubleDouble a) {
  const double s = std::sqrt(a.hi);
  const DoubleDouble square = TwoProduct(s, s);
  const double difference = ((a.hi - square.hi) - square.lo) + a.lo;
  return QuickTwoSum(s, difference / (2.0 * s));
}

}  // namespace varnetta
