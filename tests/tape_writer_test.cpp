// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "common/PortableMath.h"
#include "tape/TapeSignalWriter.h"

namespace varnetta {
namespace {

// Address 0100 is octal 64, the name is empty, and there are four data bytes.
TapeRecord SmallRecord() { return {0100, {}, {1, 2, 3, 4}}; }

// Each case changes one thing from the defaults; TapeSignalProblem must name a problem and
// WriteTapeSignal must refuse.
TEST(TapeSignalWriter, RefusesWhatCannotBeWritten) {
  struct Case {
    const char* name;
    std::function<void(TapeSignalOptions&, TapeRecord&)> change;
  };
  const Case cases[] = {
      {"period below 2 samples", [](TapeSignalOptions& o, TapeRecord&) { o.period = 1.5; }},
      {"period not a number", [](TapeSignalOptions& o, TapeRecord&) { o.period = std::nan(""); }},
      {"infinite period", [](TapeSignalOptions& o, TapeRecord&) { o.period = INFINITY; }},
      {"negative tuning", [](TapeSignalOptions& o, TapeRecord&) { o.tuneImpulses = -1; }},
      {"negative sync", [](TapeSignalOptions& o, TapeRecord&) { o.syncImpulses = -1; }},
      {"zero amplitude", [](TapeSignalOptions& o, TapeRecord&) { o.amplitude = 0.0; }},
      {"negative silence", [](TapeSignalOptions& o, TapeRecord&) { o.gapSilence = -1; }},
      {"jitter above an eighth of T", [](TapeSignalOptions& o, TapeRecord&) { o.jitter = 16.0 / 8 + 0.01; }},
      {"negative jitter", [](TapeSignalOptions& o, TapeRecord&) { o.jitter = -0.1; }},
      {"more than 65535 bytes", [](TapeSignalOptions&, TapeRecord& r) { r.data.resize(65536); }},
      {"longer than 2^31 - 1 samples",
       [](TapeSignalOptions& o, TapeRecord&) { o.trailingSilence = 1LL << 31; }},
      {"longer through the period", [](TapeSignalOptions& o, TapeRecord&) { o.period = 1e9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TapeSignalOptions options;
    TapeRecord record = SmallRecord();
    c.change(options, record);
    EXPECT_FALSE(TapeSignalProblem({&record, 1}, options).empty());
    EXPECT_FALSE(WriteTapeSignal({&record, 1}, options));
  }
  TapeSignalOptions options;
  TapeRecord largest = SmallRecord();
  // 65535 bytes is the largest size accepted.
  largest.data.resize(65535);
  EXPECT_EQ(TapeSignalProblem({&largest, 1}, options), "");
}

TEST(TapeSignalWriter, LaysTheElementsOutInOrder) {
  TapeSignalOptions options;
  options.period = 7.25;
  options.tuneImpulses = 100;
  options.syncImpulses = 9;
  options.leadingSilence = 33;
  options.trailingSilence = 44;
  const TapeRecord record = SmallRecord();
  const auto signal = WriteTapeSignal({&record, 1}, options);
  ASSERT_TRUE(signal);
  const TapeFileLayout& l = signal->layouts[0];
  EXPECT_EQ(l.tuneStart, 33);
  const double t = options.period;
  // Element starts are the first samples at or after the written times.
  const auto near = [&](std::int64_t sample, double periods, std::int64_t from) {
    // Element starts round to whole samples, so each measured gap may differ from the written one
    // by up to one sample.
    EXPECT_NEAR(static_cast<double>(sample - from), periods * t, 1.0);
  };
  near(l.firstMarker, 100, l.tuneStart);
  near(l.sync2Start, 4 + 3, l.firstMarker);
  near(l.secondMarker, 9, l.sync2Start);
  near(l.header, 4 + 3, l.secondMarker);
  // A bit costs two periods plus one more when it is 1: 20 header bytes give 320 periods, plus one
  // each for the single 1-bits of 64 and 4, so 322.
  near(l.sync3Start, 20 * 8 * 2 + 2 /* the 1-bits of 0100 and 4 */, l.header);
  near(l.thirdMarker, 9, l.sync3Start);
  near(l.data, 4 + 3, l.thirdMarker);
  // 4 bytes give 64 periods, plus 5 for the 1-bits of 1, 2, 3 and 4 (1 + 1 + 2 + 1).
  near(l.checksum, 4 * 8 * 2 + 5 /* the 1-bits of 1, 2, 3, 4 */, l.data);
  // The checksum 1 + 2 + 3 + 4 = 10 takes two bytes, 32 periods, plus the two 1-bits of binary
  // 1010.
  near(l.finish, 2 * 8 * 2 + 2 /* checksum 10 */, l.checksum);
  near(l.end, 8 + 1, l.finish);
  // The trailing 44 silent samples follow the end.
  EXPECT_EQ(static_cast<std::int64_t>(signal->samples.size()), l.end + 44);
  EXPECT_TRUE(
      std::all_of(signal->samples.begin(), signal->samples.begin() + 33, [](double s) { return s == 0.0; }));
  EXPECT_TRUE(
      std::all_of(signal->samples.end() - 44, signal->samples.end(), [](double s) { return s == 0.0; }));
  // Inside the file no sample lies on the line, none beyond the amplitude.
  EXPECT_TRUE(std::none_of(signal->samples.begin() + 33, signal->samples.end() - 44,
                           [&](double s) { return s == 0.0 || std::abs(s) > options.amplitude; }));
}

// Each half-wave is an arc of a sine through the middles of its samples,
// high and low in turn: with T = 16 the tuning's half-waves span 8 samples.
TEST(TapeSignalWriter, TuningIsSineArcsExactly) {
  TapeSignalOptions options;
  options.period = 16.0;
  options.tuneImpulses = 300;
  const TapeRecord record = SmallRecord();
  const auto signal = WriteTapeSignal({&record, 1}, options);
  ASSERT_TRUE(signal);
  const TapeFileLayout& l = signal->layouts[0];
  ASSERT_EQ(l.firstMarker - l.tuneStart, 300 * 16);
  for (std::int64_t k = 0; k < l.firstMarker - l.tuneStart; ++k) {
    const double sign = (k / 8) % 2 == 0 ? 1.0 : -1.0;
    // The sign flips every 8 samples; k = 0 gives sin(pi/16), and k = 9 gives -sin(1.5 pi / 8).
    // Sine is the same function the writer uses, so the samples must match exactly.
    const double arc = Sine(std::numbers::pi * (static_cast<double>(k % 8) + 0.5) / 8.0);
    ASSERT_EQ(signal->samples[static_cast<std::size_t>(l.tuneStart + k)], sign * options.amplitude * arc) << k;
  }
}

TEST(TapeSignalWriter, InvertedIsTheNegatedSignal) {
  TapeSignalOptions options;
  options.period = 9.3;
  // Jitter is on, so the negation must hold sample for sample even when the half-waves vary in
  // length.
  options.jitter = 0.5;
  options.tuneImpulses = 64;
  const TapeRecord record = SmallRecord();
  const auto direct = WriteTapeSignal({&record, 1}, options);
  options.inverted = true;
  const auto inverted = WriteTapeSignal({&record, 1}, options);
  ASSERT_TRUE(direct && inverted);
  ASSERT_EQ(direct->samples.size(), inverted->samples.size());
  for (std::size_t i = 0; i < direct->samples.size(); ++i)
    ASSERT_EQ(inverted->samples[i], -direct->samples[i]) << i;
}

TEST(TapeSignalWriter, JitterRepeatsWithItsSeed) {
  TapeSignalOptions options;
  options.tuneImpulses = 64;
  options.jitter = 1.0;
  const TapeRecord record = SmallRecord();
  const auto first = WriteTapeSignal({&record, 1}, options);
  const auto again = WriteTapeSignal({&record, 1}, options);
  // Writing twice with the same seed gives identical samples; seed 2 must give different ones.
  options.jitterSeed = 2;
  const auto other = WriteTapeSignal({&record, 1}, options);
  ASSERT_TRUE(first && again && other);
  EXPECT_EQ(first->samples, again->samples);
  EXPECT_NE(first->samples, other->samples);
}

}  // namespace
}  // namespace varnetta
