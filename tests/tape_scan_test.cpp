// SPDX-License-Identifier: GPL-3.0-or-later
// The word-at-a-time impulse scan and the search for regular runs built on it
// must measure exactly what the parsers' impulse-by-impulse reading measures;
// these compare the two on random signals full of the cases that tell them
// apart: flat and tied samples, NaNs, word boundaries, both polarities.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "support/ParserSettings.h"
#include "support/TapeSignals.h"
#include "tape/ImpulseRuns.h"
#include "tape/WaveParserAmp.h"
#include "tape/WaveParserFront.h"
#include "support/InMemory.h"

namespace varnetta {
namespace {

using testing::InMemory;

using testing::DefaultTolerances;
using testing::SquareRuns;
using testing::StateAt;
using testing::TriangleRuns;

// Noise is uniform in [-0.5, 0.5], Steps takes only -1, 0 and 1, and TonesInNoise is shaped runs
// with small disturbances.
enum class Family { Noise, Steps, TonesInNoise };

// Run lengths: stretches of regular impulses of one length, with some
// scatter, between stretches of random lengths.
std::vector<std::int32_t> RandomRuns(std::mt19937& random, std::size_t samples) {
  // Each stretch adds 2 * count lengths: regular ones are base or base + 1 with base in 2..11,
  // irregular ones are 1..30; the total may overshoot samples by up to one stretch.
  std::vector<std::int32_t> runs;
  std::size_t total = 0;
  while (total < samples) {
    const bool regular = random() % 2 == 0;
    const auto count = static_cast<std::int32_t>(regular ? 1 + random() % 120 : 1 + random() % 40);
    const auto base = static_cast<std::int32_t>(2 + random() % 10);
    for (std::int32_t i = 0; i < 2 * count; ++i) {
      const auto run =
          regular ? base + static_cast<std::int32_t>(random() % 2) : static_cast<std::int32_t>(1 + random() % 30);
      runs.push_back(run);
      total += static_cast<std::size_t>(run);
    }
  }
  return runs;
}

Signal RandomSignal(Family family, bool edges, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Between 200 and 3199 samples; with one seed both the edge and the level signal draw the same
  // length and the same runs.
  const std::size_t samples = 200 + random() % 3000;
  Signal signal;
  if (family == Family::TonesInNoise) {
    // The edge parser gets triangles and the level parser squares; about a quarter of the samples
    // then move by -1, 0 or +1.
    signal = edges ? TriangleRuns(RandomRuns(random, samples)) : SquareRuns(RandomRuns(random, samples));
    for (double& sample : signal) {
      if (random() % 4 == 0) sample += static_cast<double>(random() % 3) - 1.0;
    }
  } else {
    for (std::size_t i = 0; i < samples; ++i) {
      // Steps: few values, so that neighbours and the level are often equal.
      signal.push_back(family == Family::Steps ? static_cast<double>(random() % 3) - 1.0
                                               : static_cast<double>(random()) / 4294967295.0 - 0.5);
    }
  }
  // Every family gets a NaN in about one sample in 97.
  for (double& sample : signal) {
    if (random() % 97 == 0) sample = std::numeric_limits<double>::quiet_NaN();
  }
  return signal;
}

// An impulse is its length and the sample index where it ends; the defaulted == lets whole vectors
// be compared.
struct Impulse {
  std::size_t length;
  std::size_t end;
  bool operator==(const Impulse&) const = default;
};

// NextImpulse moves the cursor past each impulse and returns a negative length once nothing more
// can be read; the cursor after each call is recorded as the end.
std::vector<Impulse> ImpulsesOneByOne(const CWaveParserProto& parser, SignalView signal, std::int32_t from) {
  std::vector<Impulse> impulses;
  std::int32_t cursor = from;
  for (std::int32_t length = parser.NextImpulse(InMemory(signal), cursor); length >= 0;
       length = parser.NextImpulse(InMemory(signal), cursor)) {
    impulses.push_back({static_cast<std::size_t>(length), static_cast<std::size_t>(cursor)});
  }
  return impulses;
}

template <class Sides>
std::vector<Impulse> ImpulsesByWords(const Sides& sides, std::size_t from, std::size_t n, bool inverse) {
  std::vector<Impulse> impulses;
  // Returning true from the callback asks the scan to go on, so every impulse up to n is
  // collected.
  impulse_runs::ForEachImpulseAfter(sides, from, n, inverse, [&](std::size_t length, std::size_t end) {
    impulses.push_back({length, end});
    return true;
  });
  return impulses;
}

// 3 families x 40 seeds x 2 polarities make 240 comparisons.
TEST(ImpulseScan, MeasuresWhatNextImpulseMeasures) {
  for (const Family family : {Family::Noise, Family::Steps, Family::TonesInNoise}) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      for (const bool inverse : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "family " << static_cast<int>(family) << " seed " << seed
                                          << " inverse " << inverse);
        CWaveParserAmp amp(DefaultTolerances());
        CWaveParserFront front(DefaultTolerances());
        DecodingState state = StateAt(0, 0.0, inverse);
        front.SetState(state);
        // The edge parser got the state with level 0.0 above; the level parser is given 0.1 on the
        // Noise family, so its threshold lies off the middle of the noise.
        state.level = family == Family::Noise ? 0.1 : 0.0;
        amp.SetState(state);
        const Signal levelSignal = RandomSignal(family, false, seed);
        const Signal edgeSignal = RandomSignal(family, true, seed);

        // The scan goes on from the end of an impulse: take the first one's.
        const std::int32_t from = static_cast<std::int32_t>(seed % 130);
        std::vector<Impulse> levels = ImpulsesOneByOne(amp, levelSignal, from);
        std::vector<Impulse> edges = ImpulsesOneByOne(front, edgeSignal, from);
        // At least three impulses, so two or more are left to compare after the first is dropped.
        ASSERT_GT(levels.size(), 2u);
        ASSERT_GT(edges.size(), 2u);
        // The one-by-one reading may begin inside an impulse, but the word scan goes on from an
        // impulse's end, so both start at the end of the first impulse and that impulse is
        // dropped.
        const std::size_t levelFrom = levels.front().end;
        const std::size_t edgeFrom = edges.front().end;
        levels.erase(levels.begin());
        edges.erase(edges.begin());
        // AmpSides gets the same level the level parser was given, and the scan runs to the end of
        // the signal.
        EXPECT_EQ(ImpulsesByWords(impulse_runs::AmpSides{InMemory(levelSignal), state.level}, levelFrom,
                                  levelSignal.size(), inverse),
                  levels);
        EXPECT_EQ(ImpulsesByWords(impulse_runs::FrontSides{InMemory(edgeSignal)}, edgeFrom, edgeSignal.size(), inverse),
                  edges);
      }
    }
  }
}

TEST(ImpulseScan, StopsWhenAsked) {
  const Signal signal = SquareRuns(testing::ImpulseRuns(4, 100));
  std::size_t seen = 0;
  impulse_runs::ForEachImpulseAfter(impulse_runs::AmpSides{InMemory(signal), 0.0}, 1, signal.size(), false,
                                    [&](std::size_t length, std::size_t) {
                                      EXPECT_EQ(length, 4u);
                                      // The callback asks to stop on its 30th call; seen must then
                                      // be exactly 30, not more.
                                      return ++seen < 30;
                                    });
  EXPECT_EQ(seen, 30u);
}

// The search for a run of regular impulses as one reads it: impulse by
// impulse, the average kept all along.
struct SequenceOutcome {
  bool found = false;
  std::int32_t start = -1;
  std::int32_t length = -1;
  DecodingState state;
  bool operator==(const SequenceOutcome&) const = default;
};

// The parser measures the impulses and keeps the average; the reading goes
// on in a state of its own.
SequenceOutcome FindSequenceOneByOne(CWaveParserProto& parser, SignalView signal, std::int32_t minCount,
                                     bool restoreOnEnd, std::int32_t tuneScatter) {
  DecodingState state = parser.State();
  // The parser's own state is loaded, updated and read back for each push, so the state kept here
  // stays the one that counts.
  const auto push = [&](std::int32_t impulse) {
    parser.SetState(state);
    parser.PushLength(impulse);
    state = parser.State();
  };
  const auto n = static_cast<std::int32_t>(signal.size());
  std::int32_t count = 0;
  bool found = false;
  std::int32_t runStart = state.position;
  std::int32_t foundStart = 0;
  while (state.position < n) {
    const std::int32_t before = state.position;
    const std::int32_t impulse = parser.NextImpulse(InMemory(signal), state.position);
    if (impulse < 0) {
      // With restoreOnEnd the position returns to before the failed read; otherwise it stays where
      // NextImpulse left it.
      if (restoreOnEnd) state.position = before;
      return {false, -1, -1, state};
    }
    if (std::abs(impulse - state.lastLength) > tuneScatter) {
      if (found) {
        state.position = before;
        return {true, foundStart, before - foundStart, state};
      }
      count = 0;
      state.period = 0.0;
      state.history.fill(0);
      state.historyIndex = 0;
      runStart = state.position;
    } else {
      push(impulse);
      if (++count >= minCount && !found) {
        found = true;
        foundStart = runStart;
      }
    }
    state.lastLength = impulse;
  }
  return {false, -1, -1, state};
}

// 3 families x 25 seeds x 7 parameter sets x 2 parser kinds make 1050 comparisons.
TEST(FindSequence, SameAsReadingImpulseByImpulse) {
  struct Parameters {
    std::int32_t minCount;
    std::int32_t tuneScatter;
  };
  const Parameters parameterSets[] = {{1, 0}, {7, 1}, {7, 3}, {40, 1}, {40, 3}, {2048, 3}, {7, -1}};
  for (const Family family : {Family::Noise, Family::Steps, Family::TonesInNoise}) {
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
      for (const Parameters& parameters : parameterSets) {
        for (const bool edges : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "family " << static_cast<int>(family) << " seed " << seed << " min "
                                            << parameters.minCount << " scatter " << parameters.tuneScatter
                                            << (edges ? " edges" : " levels"));
          // The second argument is the same scatter that the reference reading uses.
          const ImpulseTolerances tolerances(0.3, parameters.tuneScatter);
          std::unique_ptr<CWaveParserProto> fast;
          std::unique_ptr<CWaveParserProto> reference;
          if (edges) {
            fast = std::make_unique<CWaveParserFront>(tolerances);
            reference = std::make_unique<CWaveParserFront>(tolerances);
          } else {
            fast = std::make_unique<CWaveParserAmp>(tolerances);
            reference = std::make_unique<CWaveParserAmp>(tolerances);
          }
          const Signal signal = RandomSignal(family, edges, seed);
          // Start part-way in a state earlier work left: some average, a last length.
          for (CWaveParserProto* parser : {fast.get(), reference.get()}) {
            DecodingState state = StateAt(static_cast<std::int32_t>(seed * 37 % 200), 0.0, seed % 3 == 0);
            state.lastLength = static_cast<std::int32_t>(seed % 12);
            parser->SetState(state);
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(seed % 40); ++i) parser->PushLength(3 + i % 5);
          }
          // Even seeds restore the position at the end, odd seeds keep it.
          const bool restoreOnEnd = seed % 2 == 0;
          const SequenceOutcome expected =
              FindSequenceOneByOne(*reference, signal, parameters.minCount, restoreOnEnd, parameters.tuneScatter);
          std::int32_t start = -1;
          std::int32_t length = -1;
          const bool found = fast->FindSequence(InMemory(signal), parameters.minCount, restoreOnEnd, start, length);
          // Found, start, length and the whole state afterwards must all match the reference.
          EXPECT_EQ((SequenceOutcome{found, start, length, fast->State()}), expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace varnetta
