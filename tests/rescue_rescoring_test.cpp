// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "rescue/BitRescoring.h"
#include "rescue/SampleWindow.h"
#include "rescue/SlotDecoder.h"
#include "rescue/TapeGrammar.h"
#include "rescue/ToneClock.h"
#include "rescue/ToneSearch.h"
#include "support/InMemory.h"
#include "tape/TapeSignalWriter.h"
#include "tape/TapeFile.h"

namespace varnetta {
namespace {

// Stands between the slot decoder and a TapeGrammar, keeping a copy of every symbol handed over so
// a test can edit that stream later, while the grammar alone decides what is taken and what may
// come next.
class Recorder final : public SymbolSink {
 public:
  bool Take(const DecodedSymbol& symbol) override {
    symbols.push_back(symbol);
    return grammar.Take(symbol);
  }
  // Passing the grammar's expectations straight through steers the decoder exactly as it would be
  // steered without the recorder.
  SymbolSet Expected() const override { return grammar.Expected(); }
  TapeGrammar grammar;
  std::vector<DecodedSymbol> symbols;
};

// A recording of one tape file at T = 16 under light white noise, and the
// bits of its data.
struct Fixture {
  TapeRecord record;
  ChannelSet source = testing::HeldChannels({});
  ToneRun run;
};

Fixture MakeFixture() {
  Fixture f;
  f.record.address = 01000;
  f.record.name = TextToTapeName("GUIDE");
  // One generator, seeded with 21, draws both the 400 data bytes and the noise, so every run
  // writes and hears the same signal.
  std::mt19937 random(21);
  for (int i = 0; i < 400; ++i) f.record.data.push_back(static_cast<std::uint8_t>(random() & 0xFF));
  TapeSignalOptions options;
  options.period = 16.0;
  options.leadingSilence = 4000;
  options.trailingSilence = 4000;
  std::vector<double> samples = WriteTapeSignal(std::span(&f.record, 1), options)->samples;
  std::normal_distribution<double> noise(0.0, 0.05);
  for (double& x : samples) x += noise(random);
  f.source = testing::HeldChannels({std::move(samples)});
  // The first joined tone run found over the whole recording gives the start and the period that
  // every decoding below uses.
  f.run = JoinToneRuns(FindToneRuns(f.source, 1, 0, f.source.SampleCount(), 0.0)).front();
  return f;
}

Recorder Decode(Fixture& f, const SlotGuide& guide) {
  // The window reads channel 0 alone, at weight 1.0, from the tone run's first sample to the end
  // of the recording.
  SampleWindow window(f.source, {{0, 1.0, 0}}, f.run.first, f.source.SampleCount(), f.run.period);
  const SlotClock clock = ToneClock(window, f.run, false);
  Recorder recorder;
  // An empty guide gives a plain decoding; a non-empty one makes the decoder take the guided bits
  // for the slots it covers.
  DecodeSlots(window, clock, false, recorder, guide);
  return recorder;
}

// Three 0-bits read as two 1-bits (as many slots), unsure: the error lossy
// coding makes. Returns the index of the first.
std::size_t MisreadZeros(std::vector<DecodedSymbol>& symbols, std::size_t from) {
  for (std::size_t i = from; i + 3 < symbols.size(); ++i) {
    const auto zero = [&](std::size_t k) { return symbols[k].symbol == TapeSymbol::Zero; };
    const auto one = [&](std::size_t k) { return symbols[k].symbol == TapeSymbol::One; };
    // The ones on either side are required so that the replaced stretch begins and ends at the
    // same places as before.
    if (!one(i - 1) || !zero(i) || !zero(i + 1) || !zero(i + 2) || !one(i + 3)) continue;
    const DecodedSymbol last = symbols[i + 2];
    const std::int32_t start = symbols[i - 1].end;
    // The first 1 ends halfway between the previous symbol's end and the third 0's end: for ends
    // 1000 and 1192 it ends at 1096. A confidence of 1.0 marks both ones as unsure.
    DecodedSymbol first{TapeSymbol::One, start + (last.end - start) / 2, 1.0f, last.lastSlot - 3};
    DecodedSymbol second{TapeSymbol::One, last.end, 1.0f, last.lastSlot};
    // Three symbols become two, so every later index shifts down by one.
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i), symbols.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i), {first, second});
    return i;
  }
  // The size is returned when no such pattern is found, which the caller's ASSERT_LT rejects.
  return symbols.size();
}

TEST(BitRescoring, PutsRightAStretchReadWrongAndTheSecondDecodingReadsTheFile) {
  Fixture f = MakeFixture();
  Recorder first = Decode(f, {});
  ASSERT_EQ(first.grammar.Readings().size(), 1u);
  const SymbolReading& right = first.grammar.Readings().front();
  ASSERT_EQ(right.data, f.record.data);
  std::vector<DecodedSymbol> symbols = first.symbols;
  const auto dataStart = static_cast<std::size_t>(
      std::find_if(symbols.begin(), symbols.end(), [&](const DecodedSymbol& s) { return s.end == right.record.dataStart; }) -
      symbols.begin());
  // Starting 200 symbols into the data keeps the misread well clear of the header and the sync.
  const std::size_t misread = MisreadZeros(symbols, dataStart + 200);
  ASSERT_LT(misread, symbols.size());
  const std::int64_t misreadSlot = symbols[misread].lastSlot - 2;

  const auto open = [&] { return SampleWindow(f.source, {{0, 1.0, 0}}, f.run.first, f.source.SampleCount(), f.run.period); };
  // The rescoring reopens the samples through `open` as it needs them, and works only up to the
  // end of the good reading.
  const SlotGuide guide = RescoreDoubtfulBits(open, symbols, right.end);
  ASSERT_EQ(guide.size(), 1u) << "only the unsure stretch is decided again";
  const GuidedBits& stretch = guide.front();
  ASSERT_LE(stretch.firstSlot, misreadSlot);
  // The stretch as first read, zeros and all.
  std::vector<std::uint8_t> truth;
  // The expected bits are the first decoding's symbols from the stretch's first slot on, up to as
  // many as the stretch holds.
  for (const DecodedSymbol& s : first.symbols) {
    if (s.lastSlot >= stretch.firstSlot && truth.size() < stretch.bits.size()) truth.push_back(s.symbol == TapeSymbol::One ? 1 : 0);
  }
  EXPECT_EQ(stretch.bits, truth);
  EXPECT_GT(*std::min_element(stretch.confidences.begin(), stretch.confidences.end()), 10.0f);

  const Recorder second = Decode(f, guide);
  ASSERT_EQ(second.grammar.Readings().size(), 1u);
  EXPECT_EQ(second.grammar.Readings().front().data, f.record.data);
  EXPECT_EQ(JudgeReading(second.grammar.Readings().front()), ReadingVerdict::Good);
}

TEST(BitRescoring, TheDecoderReadsWhatTheGuideGivesWithItsConfidence) {
  Fixture f = MakeFixture();
  const Recorder first = Decode(f, {});
  ASSERT_EQ(first.grammar.Readings().size(), 1u);
  const SymbolReading& right = first.grammar.Readings().front();
  // A guide that turns the 100th data bit and the one after it into their
  // opposite fillings of the same slots.
  const auto at = static_cast<std::size_t>(
      std::find_if(first.symbols.begin(), first.symbols.end(), [&](const DecodedSymbol& s) { return s.end == right.record.dataStart; }) -
      first.symbols.begin()) + 1 + 100;
  std::size_t i = at;
  while (!(first.symbols[i].symbol == TapeSymbol::Zero && first.symbols[i + 1].symbol == TapeSymbol::One)) ++i;
  // The guide begins one slot before the 0's last slot and fills the two bits' slots with 1 then 0
  // at the given confidences.
  GuidedBits flipped{first.symbols[i].lastSlot - 1, {1, 0}, {7.0f, 8.0f}};
  const Recorder second = Decode(f, {flipped});
  ASSERT_EQ(second.grammar.Readings().size(), 1u);
  const SymbolReading& read = second.grammar.Readings().front();
  // Since `at` is the 100th data bit, i - at + 100 is i's data-bit index, placed after the
  // header's bits.
  const std::size_t bit = kHeaderBits + (i - at + 100);
  EXPECT_EQ(read.bits[bit], 1);
  EXPECT_EQ(read.bits[bit + 1], 0);
  EXPECT_EQ(read.confidences[bit], 7.0f);
  EXPECT_EQ(read.confidences[bit + 1], 8.0f);
  EXPECT_FALSE(read.checksumMatches);
}

}  // namespace
}  // namespace varnetta
