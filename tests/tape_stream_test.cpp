// SPDX-License-Identifier: GPL-3.0-or-later
// The parsers read a channel made a block at a time exactly as they read it
// held in memory, also where they step back past what a window keeps.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/ChannelProducer.h"
#include "common/ChannelWindow.h"
#include "support/ParserSettings.h"
#include "support/TapeSignals.h"
#include "tape/TapeSignalWriter.h"
#include "tape/WaveParserAmp.h"
#include "tape/WaveParserFront.h"
#include "tape/WorkLogSink.h"

namespace varnetta {
namespace {

class Report final : public WorkLogSink {
 public:
  void AppendWorkLog(std::string_view message) override { messages.emplace_back(message); }
  std::vector<std::string> messages;
};

struct Reading {
  RecognitionStage stage;
  TapeFile record;
  std::optional<std::vector<std::uint8_t>> data;
  DecodingState state;
  std::vector<std::string> report;
  std::vector<std::tuple<std::int32_t, std::int32_t, ImpulseKind>> impulses;  // every one measured
};

template <class Parser>
Reading Read(ChannelWindow& channel) {
  Parser parser(testing::DefaultTolerances());
  Report report;
  ImpulseTrace trace(std::size_t{1} << 24);
  parser.SetOwner(&report);
  parser.SetTrace(&trace);
  Reading reading;
  reading.stage = parser.Recognize(reading.record, channel, MeanLevel(channel), "tape.wav", "stream");
  reading.data = parser.data;
  reading.state = parser.State();
  reading.report = report.messages;
  for (const TracedImpulse& impulse : trace.Impulses()) {
    reading.impulses.emplace_back(impulse.start, impulse.length, impulse.kind);
  }
  return reading;
}

void ExpectSame(const Reading& streamed, const Reading& held) {
  EXPECT_EQ(streamed.stage, held.stage);
  EXPECT_EQ(streamed.record.name, held.record.name);
  EXPECT_EQ(streamed.record.checksum, held.record.checksum);
  EXPECT_EQ(streamed.data, held.data);
  EXPECT_EQ(streamed.state, held.state);
  EXPECT_EQ(streamed.report, held.report);
  EXPECT_EQ(streamed.impulses, held.impulses);
}

// A long noisy lead-in, so that the search for the tuning sequence moves the
// window on many times; a period so long that the tuning sequence is longer
// than the samples a window keeps, so that the parser steps back past them.
TEST(StreamedChannel, ParsersReadItAsTheyReadItInMemory) {
  TapeRecord record;
  record.address = 01000;
  record.name = testing::NameOf({'S', 'T', 'R', 'E', 'A', 'M'});
  record.data = testing::RandomBytes(300, 4);
  TapeSignalOptions options;
  options.period = 100.0;
  options.trailingSilence = 1000;
  Signal signal(700'000, 0.0);
  testing::AddNoise(signal, 0.3, 9);
  const Signal tape = WriteTapeSignal({&record, 1}, options)->samples;
  signal.insert(signal.end(), tape.begin(), tape.end());
  ASSERT_GT(signal.size(), 1'000'000u);
  for (const bool front : {false, true}) {
    SCOPED_TRACE(front ? "edges" : "levels");
    ChannelWindow held(signal);
    ChannelWindow streamed(std::make_unique<SignalProducer>(signal));
    const Reading heldReading = front ? Read<CWaveParserFront>(held) : Read<CWaveParserAmp>(held);
    const Reading streamedReading = front ? Read<CWaveParserFront>(streamed) : Read<CWaveParserAmp>(streamed);
    ASSERT_EQ(heldReading.stage, RecognitionStage::Complete);
    ExpectSame(streamedReading, heldReading);
  }
}

}  // namespace
}  // namespace varnetta
