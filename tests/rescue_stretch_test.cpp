// SPDX-License-Identifier: GPL-3.0-or-later
// Deep recovery over a stretch of channels, without the driver: what it
// records of each attempt, and how a stop ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "rescue/DeepRecovery.h"
#include "results/RecordingLocation.h"
#include "support/InMemory.h"
#include "support/StagedWorkLog.h"
#include "support/TempDir.h"
#include "tape/TapeSignalWriter.h"

namespace varnetta {
namespace {

TapeRecord Record() {
  TapeRecord record;
  record.address = 01000;
  record.name = TextToTapeName("STRETCH");
  std::mt19937 random(31);
  for (int i = 0; i < 200; ++i) record.data.push_back(static_cast<std::uint8_t>(random() & 0xFF));
  return record;
}

TapeSignal Write(const TapeRecord& record) {
  TapeSignalOptions options;
  options.leadingSilence = 4000;
  options.trailingSilence = 4000;
  return *WriteTapeSignal(std::span(&record, 1), options);
}

// The tape with its finish impulse replaced by more 0-bits (impulses of the
// tuning): every element is where it belongs but the finish.
Signal WithoutFinish(const TapeSignal& tape) {
  Signal samples = tape.samples;
  const TapeFileLayout& layout = tape.layouts[0];
  const auto length = layout.end - layout.finish;
  std::copy_n(tape.samples.begin() + layout.tuneStart, length, samples.begin() + layout.finish);
  return samples;
}

// A channel that reads as the stop request would have it after `reads`
// reads, and counts the reads it was asked for.
class StoppingChannel final : public ChannelProducer {
 public:
  StoppingChannel(const Signal& samples, int reads, int* asked) : samples_(samples), readsLeft_(reads), asked_(asked) {}
  std::int32_t Length() const override { return static_cast<std::int32_t>(samples_.size()); }

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override {
    ++*asked_;
    if (readsLeft_-- <= 0) throw StoppedReading();
    std::copy_n(samples_.begin() + first, out.size(), out.begin());
  }

  const Signal& samples_;
  int readsLeft_;
  int* asked_;
};

ChannelSet Stopping(const Signal& samples, int reads, int* asked) {
  std::vector<std::unique_ptr<ChannelProducer>> channels;
  channels.push_back(std::make_unique<StoppingChannel>(samples, reads, asked));
  return ChannelSet(std::move(channels));
}

class RecoverStretchTest : public ::testing::Test {
 protected:
  DeepRecoveryResult Recover(ChannelSet source) {
    const RecordingLocation recording = LocateRecording(dir / "tape.wav");
    const DeepRecoveryInputs inputs{settings, source, recording, report, true};
    const RecoveryStretch whole{RecordingPosition(0), RecordingPosition(source.SampleCount()), 0.0};
    return RecoverStretch(inputs, whole, {});
  }

  testing::TempDir dir;
  AppSettings settings;
  testing::StagedWorkLog report;
};

TEST_F(RecoverStretchTest, AGoodReadingIsRecordedWithWhereItsElementsLie) {
  const TapeSignal tape = Write(Record());
  const DeepRecoveryResult result = Recover(testing::HeldChannels({tape.samples}));
  EXPECT_FALSE(result.stopped);
  ASSERT_EQ(result.saved.size(), 1u);
  ASSERT_FALSE(result.attempts.empty());
  const AnalysisAttempt& good = result.attempts.front();
  EXPECT_TRUE(good.Good());
  EXPECT_EQ(good.stage, RecognitionStage::Complete);
  EXPECT_EQ(good.signal, (SignalRead{Decoder::Slots, Channels::Left}));
  EXPECT_EQ(good.saveOverride, SaveOverride::None);
  const TapeFileLayout& layout = tape.layouts[0];
  // The decoder enters the tuning a little after its start, and places each
  // element within an impulse or two of where it was written.
  const double slack = 2.0 * TapeSignalOptions{}.period;
  ASSERT_TRUE(good.marks.dataStart && good.marks.headerStart && good.marks.tuningStart);
  EXPECT_NEAR(good.marks.dataStart->Sample(), static_cast<double>(layout.data), slack);
  EXPECT_NEAR(good.marks.headerStart->Sample(), static_cast<double>(layout.header), slack);
  EXPECT_GE(good.marks.tuningStart->Sample(), layout.tuneStart);
  EXPECT_NEAR(good.stop->Sample(), static_cast<double>(layout.end), 8.0 * slack);
  EXPECT_EQ(result.saved.front().end, *good.stop);
  EXPECT_TRUE(good.trace.has_value());
}

// Deep recovery's own reason reaches the record as itself, not as the
// nearest stage of a recognition.
TEST_F(RecoverStretchTest, AMisplacedFinishIsRecordedAsSuch) {
  const DeepRecoveryResult result = Recover(testing::HeldChannels({WithoutFinish(Write(Record()))}));
  EXPECT_TRUE(result.saved.empty());
  ASSERT_FALSE(result.attempts.empty());
  const bool finishMisplaced = std::any_of(result.attempts.begin(), result.attempts.end(), [](const AnalysisAttempt& a) {
    return a.reason == StopReason::FinishMisplaced && a.stage == RecognitionStage::Data;
  });
  EXPECT_TRUE(finishMisplaced);
  EXPECT_TRUE(std::none_of(result.attempts.begin(), result.attempts.end(),
                           [](const AnalysisAttempt& a) { return a.Good(); }));
}

// A stop ends it at the next read, wherever that is: in the tone search it
// leaves no attempt, in a decoding it leaves that attempt recorded as
// stopped, as the last; a file is saved only when its reading was whole
// before the stop came (a stop may still come between the two).
TEST_F(RecoverStretchTest, AStopIsRecordedWhereItCameAndEndsTheStretch) {
  const Signal samples = Write(Record()).samples;
  int reads = 0;
  const DeepRecoveryResult unstopped = Recover(Stopping(samples, 1 << 30, &reads));
  ASSERT_FALSE(unstopped.stopped);
  ASSERT_EQ(unstopped.saved.size(), 1u);
  int stoppedInADecoding = 0;
  for (int before = 0; before < reads; ++before) {
    SCOPED_TRACE(before);
    int asked = 0;
    const DeepRecoveryResult result = Recover(Stopping(samples, before, &asked));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(asked, before + 1) << "no read follows the one the stop ended";
    const bool readWhole =
        std::any_of(result.attempts.begin(), result.attempts.end(), [](const AnalysisAttempt& a) { return a.Good(); });
    EXPECT_LE(result.saved.size(), readWhole ? 1u : 0u);
    const auto stopped = std::find_if(result.attempts.begin(), result.attempts.end(),
                                      [](const AnalysisAttempt& a) { return a.reason == StopReason::Stopped; });
    if (stopped == result.attempts.end()) continue;
    ++stoppedInADecoding;
    EXPECT_EQ(stopped, result.attempts.end() - 1);
    EXPECT_TRUE(ByDeepRecovery(stopped->signal));
  }
  EXPECT_GT(stoppedInADecoding, 0);
}

}  // namespace
}  // namespace varnetta
