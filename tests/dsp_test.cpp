// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/PortableMath.h"
#include "dsp/Convolution.h"
#include "dsp/Fourier.h"
#include "dsp/Kernel.h"
#include "support/RecordingProgressSink.h"
#include "support/ReferenceConvolution.h"

namespace varnetta {
namespace {

using test::RecordingProgressSink;
using test::ReferenceConvolve;

// Builds a kernel with a sink made only for this call, so the progress reports are dropped and
// only the taps come back.
std::vector<double> Kernel(std::int32_t length, KernelKind kind) {
  RecordingProgressSink sink;
  std::vector<double> kernel;
  BuildKernel(kernel, length, kind, sink);
  return kernel;
}

// The whole convolved channel, made at once.
Signal Convolve(std::span<const double> kernel, const Signal& source) {
  // The channel reads the source through a SignalProducer. The target starts filled with 7.0, so
  // any sample that Produce leaves unwritten shows up as a mismatch rather than passing as a zero.
  ConvolvedChannel convolved(std::make_unique<SignalProducer>(source), kernel);
  Signal target(source.size(), 7.0);
  // Asks for the stretch that starts at sample 0 and is as long as the source, which is the whole
  // channel.
  convolved.Produce(0, target);
  return target;
}


// CentralDifference and StepPair give the same taps for any length, including 0 and negative ones.
// The sink still gets exactly one reset carrying the given length, and no position reports.
TEST(BuildKernel, FixedShapesIgnoreTheLength) {
  struct Case {
    KernelKind kind;
    std::int32_t length;
    std::vector<double> taps;
  };
  const Case cases[] = {
      {KernelKind::CentralDifference, 4, {1.0, 0.0, -1.0}},  {KernelKind::CentralDifference, 0, {1.0, 0.0, -1.0}},
      {KernelKind::CentralDifference, 11, {1.0, 0.0, -1.0}}, {KernelKind::StepPair, 4, {-1.0, 1.0}},
      {KernelKind::StepPair, -2, {-1.0, 1.0}},               {KernelKind::StepPair, 9, {-1.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << ", length " << c.length);
    RecordingProgressSink sink;
    // Filled with five 5.0 values beforehand, so the comparison shows that BuildKernel replaces
    // the old content instead of appending to it.
    std::vector<double> kernel = {5.0, 5.0, 5.0, 5.0, 5.0};
    BuildKernel(kernel, c.length, c.kind, sink);
    EXPECT_EQ(kernel, c.taps);
    EXPECT_EQ(sink.calls, std::vector<std::string>{"reset " + std::to_string(c.length)});
  }
}

// SinePeriod samples one full sine period over the length and HalfSine samples half of one. For
// example, length 8 steps by pi/4, so tap 1 is sin(pi/4) = h and tap 4 is sin(pi), about 0. The
// 1e-15 tolerance absorbs that rounding residue.
TEST(BuildKernel, SineShapesFollowTheirPeriod) {
  const double h = std::sqrt(0.5);
  struct Case {
    KernelKind kind;
    std::int32_t length;
    std::vector<double> taps;
  };
  const Case cases[] = {
      {KernelKind::SinePeriod, 4, {0.0, 1.0, 0.0, -1.0}},
      {KernelKind::SinePeriod, 8, {0.0, h, 1.0, h, 0.0, -h, -1.0, -h}},
      {KernelKind::HalfSine, 4, {0.0, h, 1.0, h}},
      {KernelKind::HalfSine, 2, {0.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << ", length " << c.length);
    const std::vector<double> kernel = Kernel(c.length, c.kind);
    ASSERT_EQ(kernel.size(), c.taps.size());
    for (std::size_t k = 0; k < kernel.size(); ++k) EXPECT_NEAR(kernel[k], c.taps[k], 1e-15) << "tap " << k;
  }
}

TEST(BuildKernel, SineTapsAreTheExactArgumentOrder) {
  // Spelled out so that the expected argument is built from this exact double.
  const double pi = 3.141592653589793;
  const std::int32_t length = 37;
  const std::vector<double> period = Kernel(length, KernelKind::SinePeriod);
  const std::vector<double> half = Kernel(length, KernelKind::HalfSine);
  ASSERT_EQ(period.size(), 37u);
  ASSERT_EQ(half.size(), 37u);
  // Exact equality with Sine((k + k) * pi / length) requires BuildKernel to form the argument in
  // this very order of operations. An equal-looking form such as k * (pi / length) can round
  // differently in the last bit and fail here.
  for (int k = 0; k < length; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(period[static_cast<std::size_t>(k)], Sine((k + k) * pi / length));
    EXPECT_EQ(half[static_cast<std::size_t>(k)], Sine(k * pi / length));
  }
}

// The first tap is sin(0) = 0, so a one-tap kernel turns any signal into zeros.
TEST(BuildKernel, ShortTuningPeriodsGiveSilentDerivatives) {
  // A period of 1 sample: the single tap sin(0), so the derivative is all zeros.
  const std::vector<double> one = Kernel(1, KernelKind::SinePeriod);
  EXPECT_EQ(one, std::vector<double>{0.0});
  for (double sample : Convolve(one, {0.5, -1.0, 0.25, 1.0})) EXPECT_EQ(sample, 0.0);

  // A period of 2: taps sin(0) and sin(pi), the latter the rounding residue.
  const std::vector<double> two = Kernel(2, KernelKind::SinePeriod);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], 0.0);
  // sin(pi) evaluated in double is about 1.22e-16, not zero, and these bounds pin that residue.
  EXPECT_GT(two[1], 1.2e-16);
  EXPECT_LT(two[1], 1.3e-16);
}

// For the sine kinds, a length of zero or below clears the kernel, which was {1, 2} beforehand,
// and reports only the reset.
TEST(BuildKernel, NoLengthGivesAnEmptySineKernel) {
  for (KernelKind kind : {KernelKind::SinePeriod, KernelKind::HalfSine}) {
    for (std::int32_t length : {0, -1, -40}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", length " << length);
      RecordingProgressSink sink;
      std::vector<double> kernel = {1.0, 2.0};
      BuildKernel(kernel, length, kind, sink);
      EXPECT_TRUE(kernel.empty());
      EXPECT_EQ(sink.calls, std::vector<std::string>{"reset " + std::to_string(length)});
    }
  }
}

// A sine kernel reports a reset with the length, then one "pos" per tap in increasing order.
TEST(BuildKernel, ReportsEveryTapOfASineKernel) {
  RecordingProgressSink sink;
  std::vector<double> kernel;
  BuildKernel(kernel, 4, KernelKind::HalfSine, sink);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"reset 4", "pos 0", "pos 1", "pos 2", "pos 3"}));
}

// Output i is the sum of taps[k] * source[i - k], with samples before the start counting as zero.
// For the central difference on {0, 1, 4, 9}, output 3 is 9 - 1 = 8. For the step pair {-1, 1},
// output 2 is -4 + 1 = -3. An empty kernel gives all zeros of the source's length.
TEST(ConvolvedChannel, SmallExamples) {
  struct Case {
    const char* name;
    std::vector<double> kernel;
    Signal source;
    Signal expected;
  };
  const Case cases[] = {
      {"central difference", Kernel(4, KernelKind::CentralDifference), {0, 1, 4, 9}, {0, 1, 4, 8}},
      {"step pair", Kernel(4, KernelKind::StepPair), {0, 1, 4, 9}, {0, -1, -3, -5}},
      {"reversed step pair", {1.0, -1.0}, {0, 1, 4, 9}, {0, 1, 3, 5}},
      // More taps than samples: output i uses the taps 0 .. i.
      {"kernel longer than the source", {1, 10, 100, 1000, 10000}, {1, 2, 3}, {1, 12, 123}},
      {"empty kernel", {}, {1, -2, 3}, {0, 0, 0}},
      {"empty source", {1, 2}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convolve(c.kernel, c.source), c.expected);
  }
}

TEST(ConvolvedChannel, SumsStartFromPositiveZero) {
  const Signal target = Convolve(std::vector<double>{1.0}, Signal{-0.0});
  ASSERT_EQ(target.size(), 1u);
  EXPECT_FALSE(std::signbit(target[0]));
}

// When the source is too short for the requested outputs, ConvolveStretch writes nothing at all:
// out keeps all three 7.0 samples.
TEST(ConvolveStretch, RefusesASourceTooShortForTheOutputs) {
  Signal out(3, 7.0);
  ConvolveStretch(std::vector<double>{1.0, -1.0}, Signal{1.0, 2.0, 3.0}, 1, out);
  EXPECT_EQ(out, Signal(3, 7.0));
}

// Samples whose magnitudes spread over many decades, so that any change in
// the order of additions shows in the last bits.
Signal RandomSignal(std::size_t length, std::mt19937_64& random) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_real_distribution<double> decade(-6.0, 6.0);
  Signal signal(length);
  // Each sample is uniform in (-1, 1) times 10 raised to a uniform exponent in (-6, 6), spanning
  // about twelve decades.
  for (double& sample : signal) sample = mantissa(random) * std::pow(10.0, decade(random));
  return signal;
}

TEST(ConvolvedChannel, MatchesThePlainLoopBitForBit) {
  // A fixed seed makes every run draw the same signals.
  std::mt19937_64 random(20240611);
  const KernelKind kinds[] = {KernelKind::CentralDifference, KernelKind::StepPair, KernelKind::SinePeriod,
                              KernelKind::HalfSine};
  const std::int32_t periods[] = {1, 2, 3, 4, 5, 9, 16, 33};
  // The lengths cover an empty source, one sample, the lengths around 8, and long sources.
  const std::size_t lengths[] = {0, 1, 2, 7, 8, 9, 31, 100, 1000, 4099};
  for (KernelKind kind : kinds) {
    for (std::int32_t period : periods) {
      std::vector<double> kernel = Kernel(period, kind);
      for (bool reversed : {false, true}) {
        // Reverses the same vector in place once, when the loop reaches true, so the first pass
        // uses the kernel as built and the second uses it reversed.
        if (reversed) std::reverse(kernel.begin(), kernel.end());
        for (std::size_t length : lengths) {
          SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", period " << period
                                          << (reversed ? " reversed" : "") << ", " << length << " samples");
          const Signal source = RandomSignal(length, random);
          const Signal target = Convolve(kernel, source);
          const Signal expected = ReferenceConvolve(kernel, source);
          ASSERT_EQ(target.size(), expected.size());
          // ASSERT_EQ on doubles demands identical bits, not closeness.
          for (std::size_t i = 0; i < target.size(); ++i) ASSERT_EQ(target[i], expected[i]) << "sample " << i;
        }
      }
    }
  }
}

// Random kernels of 11, 64 and 301 taps test arbitrary tap values, not only the built shapes,
// against the reference on a 2345-sample source.
TEST(ConvolvedChannel, MatchesThePlainLoopForArbitraryTaps) {
  std::mt19937_64 random(7);
  for (std::size_t taps : {11u, 64u, 301u}) {
    SCOPED_TRACE(taps);
    const Signal kernelSignal = RandomSignal(taps, random);
    const std::vector<double> kernel(kernelSignal.begin(), kernelSignal.end());
    const Signal source = RandomSignal(2345, random);
    EXPECT_EQ(Convolve(kernel, source), ReferenceConvolve(kernel, source));
  }
}

// A reader asks for stretches anywhere, also before the start and past the
// end, and again for ones it had: each sample is the plain loop's, bit for
// bit, and 0.0 outside the channel.
TEST(ConvolvedChannel, AnyStretchIsThePlainLoopsWhereverItLies) {
  std::mt19937_64 random(99);
  for (std::int32_t period : {1, 4, 12, 33}) {
    std::vector<double> kernel = Kernel(period, KernelKind::HalfSine);
    std::reverse(kernel.begin(), kernel.end());
    const Signal source = RandomSignal(25013, random);
    const Signal expected = ReferenceConvolve(kernel, source);
    // One channel object serves all 200 requests, so stretches that repeat or overlap earlier ones
    // must still give the reference values.
    ConvolvedChannel convolved(std::make_unique<SignalProducer>(source), kernel);
    // Starts run from 50 samples before the channel to past its end at 25013, and lengths include
    // 0.
    std::uniform_int_distribution<std::int64_t> firsts(-50, 25050);
    std::uniform_int_distribution<std::size_t> lengths(0, 3000);
    for (int stretch = 0; stretch < 200; ++stretch) {
      const std::int64_t first = firsts(random);
      Signal out(lengths(random), 7.0);
      convolved.Produce(first, out);
      for (std::size_t j = 0; j < out.size(); ++j) {
        const std::int64_t i = first + static_cast<std::int64_t>(j);
        // Indices outside [0, source size) must read as 0.0. Inside, they must match the reference
        // exactly.
        const bool inside = i >= 0 && i < static_cast<std::int64_t>(source.size());
        ASSERT_EQ(out[j], inside ? expected[static_cast<std::size_t>(i)] : 0.0)
            << "period " << period << ", sample " << i;
      }
    }
  }
}

TEST(Fourier, MatchesTheDefiningSumAndComesBack) {
  for (std::size_t n : {1u, 2u, 8u, 64u}) {
    SCOPED_TRACE(n);
    // Each size gets its own seed, so its input is the same on every run.
    std::mt19937 random(static_cast<std::uint32_t>(n));
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<std::complex<double>> x(n);
    for (auto& v : x) v = {value(random), value(random)};
    std::vector<std::complex<double>> spectrum = x;
    Fourier(spectrum, false);
    for (std::size_t k = 0; k < n; ++k) {
      std::complex<double> sum = 0.0;
      // The forward transform must equal the defining sum with exponent -2*pi*i*k*t/n.
      for (std::size_t t = 0; t < n; ++t) sum += x[t] * std::polar(1.0, -2.0 * std::numbers::pi * double(k * t) / double(n));
      EXPECT_NEAR(std::abs(spectrum[k] - sum), 0.0, 1e-12) << k;
    }
    // The inverse must bring back the input, so it includes the division by n.
    Fourier(spectrum, true);
    for (std::size_t t = 0; t < n; ++t) EXPECT_NEAR(std::abs(spectrum[t] - x[t]), 0.0, 1e-14) << t;
  }
  // PowerOfTwoAtLeast gives 1 for 0, rounds 185 up to 256, and keeps an exact power such as 256.
  EXPECT_EQ(PowerOfTwoAtLeast(0), 1u);
  EXPECT_EQ(PowerOfTwoAtLeast(185), 256u);
  EXPECT_EQ(PowerOfTwoAtLeast(256), 256u);
}

}  // namespace
}  // namespace varnetta
