// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audio/WavWriter.h"
#include "results/BinLayout.h"
#include "support/ProcessingFixture.h"
#include "tape/TapeSignalWriter.h"

namespace varnetta {
namespace {

constexpr double kPeriod = 16.0;
constexpr std::uint32_t kRate = 44100;

TapeRecord Record(std::size_t size, std::uint32_t seed, std::string_view name = "RESCUE") {
  TapeRecord record;
  record.address = 01000;
  record.name = TextToTapeName(name);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < size; ++i) record.data.push_back(static_cast<std::uint8_t>(random() & 0xFF));
  return record;
}

TapeSignalOptions Options() {
  TapeSignalOptions options;
  options.period = kPeriod;
  options.leadingSilence = 8000;
  options.trailingSilence = 8000;
  return options;
}

TapeSignal Write(const TapeRecord& record, const TapeSignalOptions& options) {
  return *WriteTapeSignal(std::span(&record, 1), options);
}

double Rms(const Signal& signal) {
  double sum = 0.0;
  for (double x : signal) sum += x * x;
  return std::sqrt(sum / static_cast<double>(signal.size()));
}

void AddNoise(Signal& signal, double snrDb, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, Rms(signal) / std::pow(10.0, snrDb / 20.0));
  for (double& x : signal) x += noise(random);
}

// Mains hum with its harmonics, each 12 dB below the one before.
void AddHum(Signal& signal, double timesRms) {
  const double peak = timesRms * Rms(signal) * std::numbers::sqrt2;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double hum = 0.0;
    for (int h = 1; h <= 5; ++h) hum += std::pow(0.25, h - 1) * std::sin(2.0 * std::numbers::pi * 60.0 * h * t);
    signal[i] += peak * hum;
  }
}

// First-order all-pass sections with their corner at `hz`: the phase
// distortion of a worn head and a poor player.
void AllPass(Signal& signal, int sections, double hz) {
  const double k = std::tan(std::numbers::pi * hz / kRate);
  const double c = (k - 1.0) / (k + 1.0);
  for (int s = 0; s < sections; ++s) {
    double x1 = 0.0, y1 = 0.0;
    for (double& x : signal) {
      const double y = c * x + x1 - c * y1;
      x1 = x;
      y1 = y;
      x = y;
    }
  }
}

class DeepRecovery : public testing::ProcessingFixture {
 protected:
  // Decodes the channels as a recording on disk, with deep recovery on or
  // off; the .bin files written.
  std::vector<std::filesystem::path> Decode(const std::vector<Signal>& channels, bool deep) {
    std::string error;
    EXPECT_TRUE(WriteWavFile(RecordingPath(), channels, kRate, WavSampleFormat::Float32, error)) << error;
    settings.DeepRecovery = deep ? 1 : 0;
    EXPECT_TRUE(clip.Load(RecordingText()));
    ProcessClip();
    std::vector<std::filesystem::path> bins;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().extension() == ".bin") bins.push_back(entry.path());
    }
    return bins;
  }

  // Closes the recording first: Windows keeps the name of an open file.
  void RemoveOutputs() {
    clip.Clear();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
  }
};

struct Degraded {
  const char* what;
  std::function<std::vector<Signal>(const TapeRecord&)> make;
};

TEST_F(DeepRecovery, ReadsWhatTheSweepGivesUpOn) {
  const Degraded rows[] = {
      {"white noise at 0 dB",
       [](const TapeRecord& r) {
         Signal s = Write(r, Options()).samples;
         AddNoise(s, 0.0, 3);
         return std::vector<Signal>{s};
       }},
      {"a tuning of 256 impulses",
       [](const TapeRecord& r) {
         TapeSignalOptions options = Options();
         options.tuneImpulses = 256;
         Signal s = Write(r, options).samples;
         AddNoise(s, 20.0, 4);
         return std::vector<Signal>{s};
       }},
      {"hum at three times the signal",
       [](const TapeRecord& r) {
         Signal s = Write(r, Options()).samples;
         AddHum(s, 3.0);
         return std::vector<Signal>{s};
       }},
      {"edge jitter of 1 sample RMS",
       [](const TapeRecord& r) {
         TapeSignalOptions options = Options();
         options.jitter = std::sqrt(3.0);  // uniform, so its RMS is 1
         return std::vector<Signal>{Write(r, options).samples};
       }},
      {"16 all-pass sections at 3 kHz",
       [](const TapeRecord& r) {
         Signal s = Write(r, Options()).samples;
         AllPass(s, 16, 3000.0);
         return std::vector<Signal>{s};
       }},
      {"inverse polarity at 2 dB",
       [](const TapeRecord& r) {
         TapeSignalOptions options = Options();
         options.inverted = true;
         Signal s = Write(r, options).samples;
         AddNoise(s, 2.0, 5);
         return std::vector<Signal>{s};
       }},
      {"stereo, the right channel 5 samples behind, each at -3 dB",
       [](const TapeRecord& r) {
         Signal left = Write(r, Options()).samples;
         Signal right(5, 0.0);
         right.insert(right.end(), left.begin(), left.end() - 5);
         AddNoise(left, -3.0, 6);
         AddNoise(right, -3.0, 7);
         return std::vector<Signal>{left, right};
       }},
  };
  const TapeRecord record = Record(300, 11);
  for (const Degraded& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<Signal> channels = row.make(record);
    EXPECT_TRUE(Decode(channels, false).empty()) << "the sweep alone reads it: the row shows nothing";
    RemoveOutputs();
    const std::vector<std::filesystem::path> bins = Decode(channels, true);
    ASSERT_EQ(bins.size(), 1u) << reporter.pane.substr(reporter.pane.find("Глубокое"));
    EXPECT_EQ(bins.front().filename(), "RESCUE.bin");
    TapeFile header;
    header.address = record.address;
    header.length = static_cast<std::uint16_t>(record.data.size());
    const std::vector<std::uint8_t> expected = EncodeBinFile(header, record.data, false);
    EXPECT_EQ(testing::ReadFileBytes(bins.front()), std::string(expected.begin(), expected.end()));
    EXPECT_NE(ListLog().find(Stored("\t(ГВ, ")), std::string::npos) << ListLog();
    RemoveOutputs();
  }
}

// The data of one record under the checksum of another that differs in one
// bit: every element in place, only the checksum says it is wrong.
Signal FlippedBit(const TapeRecord& record) {
  TapeRecord flipped = record;
  flipped.data[100] ^= 0x08;
  const TapeSignal wrong = Write(flipped, Options());
  const TapeSignal right = Write(record, Options());
  Signal spliced(wrong.samples.begin(), wrong.samples.begin() + wrong.layouts[0].checksum);
  spliced.insert(spliced.end(), right.samples.begin() + right.layouts[0].checksum, right.samples.end());
  return spliced;
}

// Music-like: a few tones of the tape's band that come and go.
Signal Chords(std::size_t samples) {
  Signal s(samples);
  const double notes[] = {1378.0, 2756.0, 689.0, 2067.0};
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / kRate;
    for (std::size_t n = 0; n < std::size(notes); ++n) {
      const double envelope = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * (0.7 + 0.3 * static_cast<double>(n)) * t);
      s[i] += 0.2 * envelope * std::sin(2.0 * std::numbers::pi * notes[n] * t);
    }
  }
  return s;
}

TEST_F(DeepRecovery, WritesNoFileWhereNoneCanBeTrusted) {
  const TapeRecord record = Record(300, 12);
  const std::size_t length = Write(record, Options()).samples.size();
  Signal hopeless = Write(record, Options()).samples;
  AddNoise(hopeless, -12.0, 9);
  Signal loudNoise(length);
  std::mt19937 random(10);
  for (double& x : loudNoise) x = (static_cast<double>(random()) / 4294967295.0 - 0.5) * 0.8;
  const Signal cases[] = {FlippedBit(record), Chords(length), loudNoise, hopeless};
  const char* names[] = {"a flipped bit", "chords in the tape's band", "white noise", "tape signal at -12 dB"};
  settings.IgnoreCRC = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(Decode({cases[i]}, true).empty());
    RemoveOutputs();
  }
}

TEST_F(DeepRecovery, SavesAFileWhoseChecksumFailsOnlyWithIgnoreCrcAndMarked) {
  const TapeRecord record = Record(300, 13);
  Signal flipped = FlippedBit(record);
  AddNoise(flipped, 6.0, 14);
  settings.IgnoreCRC = 1;
  const std::vector<std::filesystem::path> bins = Decode({flipped}, true);
  for (const auto& bin : bins) EXPECT_NE(bin.filename().string().find("_BadCRC"), std::string::npos) << bin;
  EXPECT_FALSE(bins.empty());
}

// The bytes a .bin of the record holds, in the short layout.
std::string BinOf(const TapeRecord& record) {
  TapeFile header;
  header.address = record.address;
  header.length = static_cast<std::uint16_t>(record.data.size());
  const std::vector<std::uint8_t> bytes = EncodeBinFile(header, record.data, false);
  return std::string(bytes.begin(), bytes.end());
}

// A side of three files: SHORT, whose tuning of 256 impulses no tape-start
// search takes for one, so that it lies before the first piece; ONE, clean;
// TWO, whose header and data lie under white noise as loud as the signal.
struct Side {
  TapeRecord shortTuned = Record(120, 21, "SHORT");
  TapeRecord one = Record(150, 22, "ONE");
  TapeRecord two = Record(150, 23, "TWO");
  Signal samples;
};

Side ASide() {
  Side side;
  TapeSignalOptions options = Options();
  options.tuneImpulses = 256;
  side.samples = Write(side.shortTuned, options).samples;
  const Signal one = Write(side.one, Options()).samples;
  side.samples.insert(side.samples.end(), one.begin(), one.end());
  const TapeSignal two = Write(side.two, Options());
  const auto marker = two.samples.begin() + two.layouts[0].header;
  Signal noisy(marker, two.samples.end());
  AddNoise(noisy, 0.0, 24);
  side.samples.insert(side.samples.end(), two.samples.begin(), marker);
  side.samples.insert(side.samples.end(), noisy.begin(), noisy.end());
  return side;
}

bool HasDeepRecoveryAttempt(const PieceAccount& piece) {
  return std::any_of(piece.attempts.begin(), piece.attempts.end(),
                     [](const AnalysisAttempt& a) { return ByDeepRecovery(a.signal); });
}

// In multi-file mode deep recovery reads what the sweep of a piece leaves,
// and what lies before the first piece, as a piece 0.
TEST_F(DeepRecovery, ReadsThePiecesOfASideThatTheSweepLeaves) {
  const Side side = ASide();
  settings.MultiFile = 1;
  settings.DeepRecovery = 0;
  ProcessedRecording processed = ProcessChannels({side.samples});
  ASSERT_EQ(processed.account.pieces.size(), 2u) << "the sweep alone: the pieces of ONE and TWO";
  EXPECT_EQ(FilesWritten(processed.account), 1) << "the sweep alone reads ONE only";
  RemoveOutputs();

  settings.DeepRecovery = 1;
  processed = ProcessChannels({side.samples});
  EXPECT_TRUE(processed.continueQueue);
  const std::vector<PieceAccount>& pieces = processed.account.pieces;
  ASSERT_EQ(pieces.size(), 3u);
  const struct {
    std::int32_t number;
    const TapeRecord& record;
    bool deepRecovery;
  } expected[] = {{0, side.shortTuned, true}, {1, side.one, false}, {2, side.two, true}};
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    SCOPED_TRACE(expected[p].number);
    EXPECT_EQ(pieces[p].number, expected[p].number);
    ASSERT_EQ(pieces[p].saved.size(), 1u);
    const SavedFile& file = pieces[p].saved.front();
    EXPECT_EQ(file.verdict, FileVerdict::Good);
    EXPECT_EQ(ByDeepRecovery(file.signal), expected[p].deepRecovery);
    EXPECT_EQ(testing::ReadFileBytes(file.path), BinOf(expected[p].record));
    EXPECT_GE(*file.tuningStart, pieces[p].first);
    EXPECT_LE(file.end, pieces[p].end);
  }
  EXPECT_EQ(pieces[0].first, RecordingPosition(0));
  EXPECT_EQ(pieces[0].end, pieces[1].first);
  // Each file deep recovery saved has its line after the entry of the piece
  // whose sweep it followed: SHORT's and TWO's after the first and the second.
  const std::string list = ListLog();
  const std::size_t first = list.find(Stored("\t(01, "));
  const std::size_t shortLine = list.find(Stored("\t(ГВ, "));
  const std::size_t second = list.find(Stored("\t(02, "));
  const std::size_t twoLine = list.find(Stored("\t(ГВ, "), second);
  EXPECT_TRUE(first < shortLine && shortLine < second && second < twoLine && twoLine != std::string::npos) << list;
  EXPECT_TRUE(reporter.pane.ends_with("Конец кассеты.\r\n"));
}

// A stop while deep recovery reads ends the recording there, as a stop in the
// sweep does: the attempt it cut short is recorded as stopped, what was saved
// before stays, and nothing after it is written.
TEST_F(DeepRecovery, AStopWhileItReadsIsRecordedAsAStop) {
  const Side side = ASide();
  Signal hopeless = Write(Record(300, 25), Options()).samples;
  AddNoise(hopeless, 0.0, 26);
  struct Row {
    const char* name;
    int multiFile;
    const Signal& samples;
    std::size_t filesBefore;  // saved before the stop
  };
  const Row rows[] = {
      {"whole recording", 0, hopeless, 0},
      {"multi-file, after the first piece", 1, side.samples, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RemoveOutputs();
    testing::RecordingReporter rowReporter;
    ProcessingContext rowContext(rowReporter);
    settings.MultiFile = row.multiFile;
    settings.DeepRecovery = 1;
    // The second tone run read: in multi-file mode that of TWO, after SHORT's.
    rowReporter.StopOnPaneText([&, runs = 0]() mutable {
      if (++runs == (row.multiFile != 0 ? 2 : 1)) rowContext.RequestStop();
    }, "Тон с отсчёта");
    testing::HoldChannels(clip, {row.samples});
    const ProcessedRecording processed = ProcessRecording(rowContext, clip, settings, LocateRecording(RecordingPath()));
    EXPECT_FALSE(processed.continueQueue);
    EXPECT_TRUE(processed.account.interrupted);
    EXPECT_EQ(static_cast<std::size_t>(FilesWritten(processed.account)), row.filesBefore);
    ASSERT_FALSE(processed.account.pieces.empty());
    const PieceAccount& last = processed.account.pieces.back();
    ASSERT_TRUE(HasDeepRecoveryAttempt(last));
    const AnalysisAttempt& stopped = last.attempts.back();
    EXPECT_TRUE(ByDeepRecovery(stopped.signal));
    EXPECT_EQ(stopped.reason, StopReason::Stopped);
    EXPECT_EQ(rowReporter.pane.find("Конец кассеты."), std::string::npos);
    EXPECT_EQ(ListLog().find(Stored("Конец кассеты.")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "TWO.bin"));
  }
}

}  // namespace
}  // namespace varnetta
