// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/PortableMath.h"

namespace varnetta {
namespace {

// The double nearest to an exact value that long double holds with 11 more
// bits; nothing when that value lies too near halfway between two doubles
// for its own last bit to settle which one is nearest.
std::optional<double> NearestDouble(long double exact) {
  // The cast rounds to nearest, but exact carries its own small error, so when it sits almost on a
  // tie between two doubles it cannot be trusted to pick the right one.
  const double nearest = static_cast<double>(exact);
  // Infinities, NaN and zero are returned as they are, with no tie test.
  if (!std::isfinite(nearest) || nearest == 0.0) return nearest;
  // Both neighbours are widened to long double so that each midpoint below is formed exactly: it
  // needs only one bit more than a double holds.
  const long double below = std::nextafter(nearest, -std::numeric_limits<double>::infinity());
  const long double above = std::nextafter(nearest, std::numeric_limits<double>::infinity());
  // A relative margin of 2^-60, several units in the last place of a 64-bit significand; e.g. for
  // exact near 1.0 the margin is 2^-60, while the gap from a double to its midpoint is 2^-53.
  const long double margin = std::fabs(exact) * 0x1p-60L;
  // Both midpoints are tried, since exact may lie above or below nearest.
  for (long double halfway : {(nearest + below) / 2, (nearest + above) / 2}) {
    if (std::fabs(exact - halfway) <= margin) return std::nullopt;
  }
  return nearest;
}

// Pairs a double function under test with its long double counterpart; one-argument functions
// ignore the second argument.
struct Function {
  const char* name;
  std::function<double(double, double)> portable;
  std::function<long double(long double, long double)> reference;
};

// Tests pick entries by index, so this order is relied on: 0 Sine, 1 Cosine, 2 Exponential, 3
// ArcTangent2, 4 Hypotenuse.
const Function kFunctions[] = {
    {"Sine", [](double x, double) { return Sine(x); }, [](long double x, long double) { return sinl(x); }},
    {"Cosine", [](double x, double) { return Cosine(x); }, [](long double x, long double) { return cosl(x); }},
    {"Exponential", [](double x, double) { return Exponential(x); },
     [](long double x, long double) { return expl(x); }},
    {"ArcTangent2", [](double y, double x) { return ArcTangent2(y, x); },
     [](long double y, long double x) { return atan2l(y, x); }},
    {"Hypotenuse", [](double x, double y) { return Hypotenuse(x, y); },
     [](long double x, long double y) { return hypotl(x, y); }},
};

// Counts the arguments checked and fails on the first wrong result.
void ExpectCorrectlyRounded(const Function& f, double a, double b, int& checked) {
  // The double arguments widen to long double exactly, so both sides work on the same inputs.
  const std::optional<double> nearest = NearestDouble(f.reference(a, b));
  // Ambiguous cases are neither checked nor counted.
  if (!nearest) return;
  ++checked;
  const double result = f.portable(a, b);
  // Exact equality, with no tolerance; the hexfloat flag stays on the stream, so both arguments
  // print exactly enough to replay a failure.
  ASSERT_EQ(result, *nearest) << f.name << "(" << std::hexfloat << a << ", " << b << ")";
}

// glibc's long double functions are within an ulp of 64 bits, and so settle
// the nearest double; other C libraries' (MinGW's x87 code) do not always.
bool LongDoubleFunctionsAreAccurate() {
#if defined(__GLIBC__)
  return true;
#else
  return false;
#endif
}

TEST(PortableMath, GivesTheNearestDoubleToEveryTapOfTheSineKernels) {
  if (!LongDoubleFunctionsAreAccurate()) GTEST_SKIP() << "no accurate long double functions to check against";
  // The taps as dsp/Kernel.cpp forms their arguments, for every tuning
  // period up to 40 ms at 48 kHz.
  constexpr double kPi = 3.141592653589793;
  int checked = 0;
  // Lengths 1 to 1920 give 1920·1921/2 = 1,844,160 taps, each checked twice: 3,688,320 calls, so
  // at most 88,320 may be dropped as ambiguous.
  for (int length = 1; length <= 1920; ++length) {
    for (int k = 0; k < length; ++k) {
      const double position = k;
      // The grouping is kept as written, since another order of the multiply and divide can round
      // to a different argument.
      ExpectCorrectlyRounded(kFunctions[0], (position + position) * kPi / length, 0.0, checked);
      ExpectCorrectlyRounded(kFunctions[0], position * kPi / length, 0.0, checked);
      // An ASSERT inside the helper returns only from the helper, so the failure is looked for
      // here to leave the loops.
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(checked, 3600000);
}

TEST(PortableMath, GivesTheNearestDoubleOverTheArgumentsTheDecodingForms) {
  if (!LongDoubleFunctionsAreAccurate()) GTEST_SKIP() << "no accurate long double functions to check against";
  // Fixed seed: every run checks the same arguments.
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> phase(-4096.0, 4096.0), exponent(-40.0, 40.0), sum(-1e4, 1e4);
  // tiny and wide push the squares inside Hypotenuse below the smallest or above the largest
  // double.
  std::uniform_real_distribution<double> tiny(-1e-300, 1e-300), wide(-1e300, 1e300);
  struct Domain {
    const Function& f;
    std::function<double()> first;
    std::function<double()> second;
  };
  // Exponential is tried twice: over (-40, 40) and, scaled by 700/40, over (-700, 700), close to
  // where its result overflows.
  const Domain domains[] = {
      {kFunctions[0], [&] { return phase(random); }, [] { return 0.0; }},
      {kFunctions[1], [&] { return phase(random); }, [] { return 0.0; }},
      {kFunctions[2], [&] { return exponent(random); }, [] { return 0.0; }},
      {kFunctions[2], [&] { return 700.0 * exponent(random) / 40.0; }, [] { return 0.0; }},
      {kFunctions[3], [&] { return sum(random); }, [&] { return sum(random); }},
      {kFunctions[3], [&] { return tiny(random); }, [&] { return sum(random); }},
      {kFunctions[4], [&] { return sum(random); }, [&] { return sum(random); }},
      {kFunctions[4], [&] { return wide(random); }, [&] { return wide(random); }},
      {kFunctions[4], [&] { return tiny(random); }, [&] { return tiny(random); }},
  };
  for (const Domain& d : domains) {
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
      ExpectCorrectlyRounded(d.f, d.first(), d.second(), checked);
      if (HasFatalFailure()) return;
    }
    // 200,000 draws and more than 190,000 checked: at most 5% of a domain may be ambiguous.
    EXPECT_GT(checked, 190000) << d.f.name;
  }
}

TEST(PortableMath, FollowsTheCLibraryAtExceptionalArguments) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double pi = std::numbers::pi;
  struct Case {
    const char* what;
    double result;
    double expected;
  };
  // Sine(pi) is not zero because the double pi lies slightly below π, so the nearest result is a
  // tiny positive number; Hypotenuse(1e300, 1e300) must come out finite although the square of
  // 1e300 overflows.
  const Case cases[] = {
      {"Sine(0)", Sine(0.0), 0.0},
      {"Sine(pi)", Sine(pi), 0x1.1a62633145c07p-53},
      {"Cosine(0)", Cosine(0.0), 1.0},
      {"Cosine(pi)", Cosine(pi), -1.0},
      {"Sine(-pi / 2)", Sine(-pi / 2), -1.0},
      {"Exponential(0)", Exponential(0.0), 1.0},
      {"Exponential(1)", Exponential(1.0), std::numbers::e},
      {"Exponential(710)", Exponential(710.0), inf},
      {"Exponential(-inf)", Exponential(-inf), 0.0},
      {"ArcTangent2(0, -0)", ArcTangent2(0.0, -0.0), pi},
      {"ArcTangent2(-0, -1)", ArcTangent2(-0.0, -1.0), -pi},
      {"ArcTangent2(1, 0)", ArcTangent2(1.0, 0.0), pi / 2},
      {"ArcTangent2(inf, -inf)", ArcTangent2(inf, -inf), 3 * pi / 4},
      {"ArcTangent2(-1, inf)", ArcTangent2(-1.0, inf), -0.0},
      {"Hypotenuse(3, 4)", Hypotenuse(3.0, -4.0), 5.0},
      {"Hypotenuse(1e300, 1e300)", Hypotenuse(1e300, 1e300), 0x1.0e4d50f99b211p+997},
      {"Hypotenuse(denormal, 0)", Hypotenuse(0x1p-1074, 0.0), 0x1p-1074},
      {"Hypotenuse(nan, inf)", Hypotenuse(nan, -inf), inf},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ holds -0.0 equal to 0.0, hence the separate sign check; e.g. ArcTangent2(-1, inf)
    // must give -0.0, and ArcTangent2(-0, -1) -pi, not pi.
    EXPECT_EQ(c.result, c.expected) << c.what << std::hexfloat << ": " << c.result;
    EXPECT_EQ(std::signbit(c.result), std::signbit(c.expected)) << c.what;
  }
  // NaN never compares equal, so these are checked with isnan.
  for (double x : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(Sine(x)));
    EXPECT_TRUE(std::isnan(Cosine(x)));
  }
  EXPECT_TRUE(std::isnan(Exponential(nan)));
  EXPECT_TRUE(std::isnan(ArcTangent2(nan, 1.0)));
  EXPECT_TRUE(std::isnan(Hypotenuse(nan, 1.0)));
}

}  // namespace
}  // namespace varnetta
