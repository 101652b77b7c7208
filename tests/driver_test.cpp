// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "sweep/Tolerances.h"
#include "support/ChannelLevels.h"
#include "support/ProcessingFixture.h"
#include "support/ShortTapes.h"
#include "tape/ChannelAlignment.h"
#include "support/InMemory.h"

namespace varnetta {
namespace {

using testing::InMemory;

using testing::Padded;
using testing::ShortTapeOptions;
using testing::SmallRecord;
using testing::WriteShortTape;

constexpr double kPeriod = 8.0;

class Driver : public testing::ProcessingFixture {
 protected:
  // Every test starts in multi-file mode; those about the whole-recording mode set MultiFile back
  // to 0.
  void SetUp() override { settings.MultiFile = 1; }

  // The tape starts the driver cuts a channel at, as the check on its own finds them.
  std::vector<std::int32_t> TapeStarts(const Signal& channel) {
    // The parser takes its tolerances from the same settings as the driver, so both search alike.
    CWaveParserAmp parser(TolerancesOf(settings));
    const ChannelLevels levels = testing::LevelsOf(channel, {}, 1);
    std::vector<std::int32_t> starts;
    std::int32_t start = 0;
    std::int32_t length = 0;
    // Each search resumes at start + length, past the sequence just found, and the loop ends when
    // no further one is found; the second channel is empty.
    for (std::int32_t from = 0; FindTapeStart(parser, InMemory(channel), InMemory({}), 1, levels, from, start, length);
         from = start + length) {
      starts.push_back(start);
    }
    return starts;
  }

  // E.g. (1, 3200, 9000) gives "\t(01,      3200,      9000):\t": a two-digit number and nine-wide
  // sample positions.
  std::string SegmentHead(int number, std::int32_t first, std::int32_t end) const {
    return FormatText("\t(%02d, %9d, %9d):\t", number, first, end);
  }
};

// The list log shows the second and third values in octal: 01000 as 1000, and 30, 40, 50 as 36,
// 50, 62.
const std::array kThreeFiles{SmallRecord("ONE", 01000, 30, 11), SmallRecord("TWO", 02000, 40, 12),
                             SmallRecord("THREE", 03000, 50, 13)};

TEST_F(Driver, CutsAMultiFileTapeAtEveryTuningSequence) {
  TapeSignalOptions options = ShortTapeOptions(kPeriod);
  options.leadingSilence = 3000;  // never analysed
  const Signal tape = WriteShortTape(kThreeFiles, options).samples;
  // These positions are the segment bounds the driver's list log must show.
  const std::vector<std::int32_t> starts = TapeStarts(tape);
  ASSERT_EQ(starts.size(), 3u);
  // The last segment runs to the end of the tape.
  const auto end = static_cast<std::int32_t>(tape.size());

  const ProcessedRecording processed = ProcessChannels({tape});
  EXPECT_TRUE(processed.continueQueue);
  EXPECT_EQ(FilesWritten(processed.account), 3);
  // A header line, one line per segment with its bounds and file, then the end-of-tape line.
  EXPECT_EQ(ListLog(), Stored(RecordingText() + "\n" + SegmentHead(1, starts[0], starts[1]) + "ONE.bin\t\t1000\t36\n" +
                              SegmentHead(2, starts[1], starts[2]) + "TWO.bin\t\t2000\t50\n" +
                              SegmentHead(3, starts[2], end) + "THREE.bin\t\t3000\t62\n" + "Конец кассеты.\n"));
  EXPECT_TRUE(reporter.pane.ends_with("Конец кассеты.\r\n"));
  EXPECT_EQ(context.ReadStage().tapeFileNumber, 3);
  // Nor is any tape.log written for this recording.
  EXPECT_FALSE(std::filesystem::exists(dir / "tape.log"));
  // Each segment ran its own three passes on its own samples.
  EXPECT_EQ(PassLabels().size(), 9u);
  // The first tuning sequence is found no earlier than the end of the 3000 silent samples.
  EXPECT_GE(starts[0], 3000);
}

TEST_F(Driver, AFileDecodedInTwoSegmentsIsWrittenTwice) {
  // The same record twice: the second copy gets "(1)" rather than replacing the first, and both
  // hold the same bytes.
  const std::array twice{kThreeFiles[0], kThreeFiles[0]};
  const Signal tape = WriteShortTape(twice, ShortTapeOptions(kPeriod)).samples;
  const std::vector<std::int32_t> starts = TapeStarts(tape);
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_TRUE(Process({tape}));
  EXPECT_EQ(ListLog(), Stored(RecordingText() + "\n" + SegmentHead(1, starts[0], starts[1]) + "ONE.bin\t\t1000\t36\n" +
                              SegmentHead(2, starts[1], static_cast<std::int32_t>(tape.size())) +
                              "ONE(1).bin\t\t1000\t36\n" + "Конец кассеты.\n"));
  EXPECT_EQ(testing::ReadFileBytes(dir / "ONE.bin"), testing::ReadFileBytes(dir / "ONE(1).bin"));
}

TEST_F(Driver, ASegmentThatGivesNothingIsSummedUpUnderItsNumber) {
  TapeSignal tape = WriteShortTape(std::span(kThreeFiles).first(2), ShortTapeOptions(kPeriod));
  // Silence over the middle of the second file's data: its header reads, its data does not.
  const auto data = static_cast<std::size_t>(tape.layouts[1].data);
  // Samples 400 to 1200 past the start of the second file's data are zeroed; the header ahead of
  // it is untouched.
  std::fill(tape.samples.begin() + static_cast<std::ptrdiff_t>(data) + 400,
            tape.samples.begin() + static_cast<std::ptrdiff_t>(data) + 1200, 0.0);
  const std::vector<std::int32_t> starts = TapeStarts(tape.samples);
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_TRUE(Process({tape.samples}));
  // The failed segment keeps its number and bounds, and its line gives the name and values read
  // from its header.
  EXPECT_EQ(ListLog(), Stored(RecordingText() + "\n" + SegmentHead(1, starts[0], starts[1]) + "ONE.bin\t\t1000\t36\n" +
                              SegmentHead(2, starts[1], static_cast<std::int32_t>(tape.samples.size())) +
                              "Не удалось.\n\t\tTWO\t\t2000\t50\n" + "Конец кассеты.\n"));
  // The recording log names segment 02 and the file it failed on.
  EXPECT_EQ(RecordingLog(), Stored("(02): Не удалось.\nTWO -- 3 раз.\n"));
}

TEST_F(Driver, AStereoPieceBeginsAtTheEarlierChannelsTuningSequence) {
  struct Row {
    const char* name;
    std::int32_t leftLead;  // short impulses in front of the tape
    std::int32_t rightLead;
    bool leftFirst;
  };
  // Fewer lead impulses put a channel's tuning sequence earlier; on a tie the left channel is
  // taken.
  const Row rows[] = {{"right earlier", 30, 20, false}, {"left earlier", 20, 30, true}, {"equal", 20, 20, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The directory and pane are shared by the rows, so each row starts without the previous row's
    // list log, file and pane text.
    std::filesystem::remove(dir / "!list.log");
    std::filesystem::remove(dir / "ONE.bin");
    reporter.pane.clear();
    Signal left = testing::LedInTapes(std::span(kThreeFiles).first(1), kPeriod, row.leftLead);
    Signal right = testing::LedInTapes(std::span(kThreeFiles).first(1), kPeriod, row.rightLead);
    const std::size_t size = std::max(left.size(), right.size());
    // Both channels are padded with zeros to one length, which is where the single segment ends.
    left.resize(size, 0.0);
    right.resize(size, 0.0);
    // The expected start is found on the earlier channel alone.
    const std::vector<std::int32_t> starts = TapeStarts(row.leftFirst ? left : right);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(Process({left, right}));
    EXPECT_EQ(ListLog(), Stored(RecordingText() + "\n" + SegmentHead(1, starts[0], static_cast<std::int32_t>(size)) +
                                "ONE.bin\t\t1000\t36\nКонец кассеты.\n"));
    EXPECT_EQ(PassLabels().size(), 9u);
  }
}

TEST_F(Driver, WithoutATuningSequenceAMultiFileRecordingGivesOneLineAndFalse) {
  settings.DeepRecovery = 0;  // which reads such a recording whole
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::filesystem::remove(dir / "!list.log");
    // Silent channels give no tuning sequence, in mono or stereo, so Process gives false.
    EXPECT_FALSE(Process(std::vector<Signal>(static_cast<std::size_t>(channels), Signal(5000, 0.0))));
    EXPECT_EQ(ListLog(), Stored(RecordingText() + ":\tНастроечная последовательность не найдена.\n"));
    // The same text is left as the stage, while the pane gets nothing.
    EXPECT_EQ(context.ReadStage().stageText, "Настроечная последовательность не найдена.");
    EXPECT_TRUE(reporter.pane.empty());
  }
}

TEST_F(Driver, WholeRecordingModeHandsASilentRecordingToTheSweep) {
  settings.MultiFile = 0;
  // Here the result is true: the silent recording goes to the sweep, yet the list log line is the
  // same.
  EXPECT_TRUE(Process({Signal(5000, 0.0)}));
  EXPECT_EQ(ListLog(), Stored(RecordingText() + ":\tНастроечная последовательность не найдена.\n"));
}

TEST_F(Driver, RecordingsWithoutSamplesAreHandledLikeSilence) {
  for (int multiFile : {0, 1}) {
    for (int fronts : {0, 1}) {
      for (int channels : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "MultiFile " << multiFile << " FrontAnalyse " << fronts << ", "
                                          << channels << " channels");
        std::filesystem::remove(dir / "!list.log");
        settings.MultiFile = multiFile;
        settings.FrontAnalyse = fronts;
        settings.DeepRecovery = 0;
        // Channels with no samples at all.
        const bool result = Process(std::vector<Signal>(static_cast<std::size_t>(channels)));
        // True only in whole-recording mode, as with silence above.
        EXPECT_EQ(result, multiFile == 0);
        // Only whole-recording mode with FrontAnalyse off gives the failure line, whose 177777
        // values are 0xFFFF in octal.
        const std::string nothing = multiFile != 0 || fronts != 0
                                        ? ":\tНастроечная последовательность не найдена.\n"
                                        : ":\tНе удалось.\n\t\tНераспознано\t\t177777\t177777\n";
        EXPECT_EQ(ListLog(), Stored(RecordingText() + nothing));
      }
    }
  }
}

TEST_F(Driver, TheRecordingDirectoryIsTheParentOfThePath) {
  settings.MultiFile = 0;
  testing::HoldChannels(clip, {Signal(100, 0.0)});
  const ProcessedRecording processed =
      ProcessRecording(context, clip, settings, LocateRecording(dir / "sub" / ".." / "tape.wav"));
  ASSERT_TRUE(processed.continueQueue);
  EXPECT_EQ(processed.account.path, dir / "sub" / ".." / "tape.wav");
  EXPECT_EQ(processed.account.outputDir, dir / "sub" / "..");
}

// A stop request seen after the mixing or during a sweep ends the recording
// at once: false, and no summary or end-of-tape lines.
TEST_F(Driver, StopsWhereTheStopRequestIsSeen) {
  const Signal one = testing::LedInTapes(std::span(kThreeFiles).first(1), kPeriod);
  const Signal two = testing::LedInTapes(std::span(kThreeFiles).first(2), kPeriod);
  struct Row {
    const char* name;
    int multiFile;
    const Signal& tape;
    const char* trigger;
    std::size_t passes;
    std::string listLog;
  };
  const std::vector<std::int32_t> starts = TapeStarts(two);
  ASSERT_EQ(starts.size(), 2u);
  const std::string firstSegment = RecordingText() + "\n" + SegmentHead(1, starts[0], starts[1]) + "ONE.bin\t\t1000\t36\n";
  // The fourth row counts the first piece's nine pass labels plus the one in which the stop is
  // seen, and keeps the first piece's list lines already stored.
  const Row rows[] = {
      {"whole recording, during the mixing", 0, one, "Микширование", 0, ""},
      {"whole recording, during the sweep", 0, one, "[Уровни:Левый]", 7, ""},
      {"first piece, during the mixing", 1, two, "Микширование", 0, ""},
      {"second piece, during the sweep", 1, two, " Имя: \"TWO", 9 + 1, Stored(firstSegment)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row empties the directory, so the list log and tape.log checks see only that row's
    // output.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry);
    // A stop request holds for good: each row has a context of its own.
    testing::RecordingReporter rowReporter;
    ProcessingContext rowContext(rowReporter);
    settings.MultiFile = row.multiFile;
    // The stop is requested as soon as the trigger text shows up in the row's pane.
    rowReporter.StopOnPaneText([&] { rowContext.RequestStop(); }, row.trigger);
    testing::HoldChannels(clip, {row.tape, row.tape});
    const ProcessedRecording processed = ProcessRecording(rowContext, clip, settings, LocateRecording(RecordingPath()));
    EXPECT_FALSE(processed.continueQueue);
    EXPECT_TRUE(processed.account.interrupted);
    // Counted in the row's own pane, not the fixture's.
    EXPECT_EQ(PassLabelsIn(rowReporter.pane).size(), row.passes);
    EXPECT_EQ(ListLog(), row.listLog);
    EXPECT_FALSE(std::filesystem::exists(dir / "tape.log"));
    EXPECT_EQ(rowReporter.pane.find("Конец кассеты."), std::string::npos);
  }
}

// A stop before anything was read, in the search for tuning sequences or in
// the first pass: no verdict is logged for work that was not done.
TEST_F(Driver, AStopBeforeAnythingIsReadLogsNoVerdict) {
  const Signal tape = testing::LedInTapes(std::span(kThreeFiles).first(1), kPeriod);
  for (int multiFile : {0, 1}) {
    SCOPED_TRACE(multiFile);
    ProcessingContext stopped(reporter);
    // The stop is requested before processing starts.
    stopped.RequestStop();
    settings.MultiFile = multiFile;
    testing::HoldChannels(clip, {tape, tape});
    const ProcessedRecording processed = ProcessRecording(stopped, clip, settings, LocateRecording(RecordingPath()));
    EXPECT_FALSE(processed.continueQueue);
    EXPECT_TRUE(processed.account.interrupted);
    // Not even the list log is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "!list.log"));
  }
}

// A recording that fails to read while it is decoded (cut short, or a
// failing disk) is marked incomplete, with where and why; the queue goes on.
TEST_F(Driver, ARecordingThatFailsToReadIsMarkedIncompleteAndTheQueueGoesOn) {
  const Signal tape = WriteShortTape(kThreeFiles, ShortTapeOptions(kPeriod)).samples;
  // Reading fails from the middle sample on.
  const auto cut = static_cast<std::int64_t>(tape.size() / 2);
  for (int multiFile : {0, 1}) {
    SCOPED_TRACE(multiFile);
    settings.MultiFile = multiFile;
    testing::HoldChannelsReadableUpTo(clip, {tape}, cut);
    const ProcessedRecording processed = ProcessClip();
    // A read failure is not a stop: the queue goes on and interrupted stays false.
    EXPECT_TRUE(processed.continueQueue);
    EXPECT_FALSE(processed.account.interrupted);
    ASSERT_TRUE(processed.account.readFailure);
    // The failure is placed at the first sample that could not be read.
    EXPECT_EQ(processed.account.readFailure->at.Sample(), cut);
    EXPECT_EQ(processed.account.readFailure->reason, "Input/output error");
  }
}

// Another run appending to the same list log meanwhile never puts its lines
// among those of one piece: a piece's lines, and the last piece's with the
// end of the tape, go in as one block.
TEST_F(Driver, AnotherRunsListLogLinesNeverComeAmongAPiecesLines) {
  const Signal tape = WriteShortTape(std::span(kThreeFiles).first(2), ShortTapeOptions(kPeriod)).samples;
  const std::vector<std::int32_t> starts = TapeStarts(tape);
  ASSERT_EQ(starts.size(), 2u);
  const std::string other = "/elsewhere/other.wav:\tНе удалось.\n";
  // The callback writes and does not stop: when the pane shows the end-of-tape text, another run's
  // line is appended; an empty result means the append worked.
  reporter.StopOnPaneText([&] { ASSERT_FALSE(AppendToLogFile(dir / "!list.log", other)); }, "Конец кассеты.");
  ProcessChannels({tape});
  const auto end = static_cast<std::int32_t>(tape.size());
  // The other run's line lands between the first piece's block and the second's, so the second
  // block, ending with the end-of-tape line, is written after the pane shows that line.
  EXPECT_EQ(ListLog(), Stored(RecordingText() + "\n" + SegmentHead(1, starts[0], starts[1]) + "ONE.bin\t\t1000\t36\n" +
                              other + SegmentHead(2, starts[1], end) + "TWO.bin\t\t2000\t50\n" + "Конец кассеты.\n"));
}

}  // namespace
}  // namespace varnetta
