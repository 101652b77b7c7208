// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace varnetta {

// The transcendental functions that the decoding uses, computed by the same
// additions and multiplications of doubles on every platform and processor.
// The C libraries' functions are not: glibc itself picks another sine on a
// processor with fused multiply-add, and MinGW's differ again, each in the
// last bit of a few results in a thousand. These are correctly rounded
// (the double nearest the exact value) but in cases too rare to meet: they
// work with about 106 bits, and a result is only wrong where the exact value
// lies within 2^-100 or so of halfway between two doubles.
//
// Sine and Cosine reduce their argument exactly for |x| below 2^50; beyond,
// where no decoding ever goes, they give the C library's value.
double Sine(double x);
double Cosine(double x);
double Exponential(double x);
// The angle of (x, y) from the x axis, in [-pi, pi], as std::atan2.
double ArcTangent2(double y, double x);
// sqrt(x^2 + y^2) without overflow, as std::hypot.
double Hypotenuse(double x, double y);

}  // namespace varnetta
