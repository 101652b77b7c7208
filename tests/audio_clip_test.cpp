// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/AudioFixtures.h"

namespace varnetta::test {
namespace {

TEST(AudioClip, StartsEmpty) {
  const AudioClip clip;
  EXPECT_EQ(clip.ChannelCount(), 0);
  EXPECT_EQ(clip.SampleCount(), 0);
  EXPECT_EQ(clip.sampleRate, 44100u);
  EXPECT_EQ(clip.bitDepth, 16);
}

TEST(AudioClip, ClearGivesUpEveryChannel) {
  AudioClip clip;
  ASSERT_TRUE(clip.DecodeFile(WaveFile({{"fmt ", WaveFormatBody(1, 2, 22050, 16)}, {"data", Bytes(12, 0)}})));
  ASSERT_EQ(clip.SampleCount(), 3);
  clip.Clear();
  EXPECT_EQ(clip.ChannelCount(), 0);
  EXPECT_EQ(clip.SampleCount(), 0);
}

TEST(AudioClip, LoadReadsAFile) {
  TempDir dir;
  const auto path = dir.path() / "tone.wav";
  WriteBytes(path, WaveFile({{"fmt ", WaveFormatBody(1, 1, 22050, 16)}, {"data", {0xFF, 0x7F, 0x00, 0x80}}}));
  AudioClip clip;
  ASSERT_TRUE(clip.DecodeFile(WaveFile({{"fmt ", WaveFormatBody(1, 3, 8000, 16)}, {"data", Bytes(6, 0)}})));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(clip.Load(path.string()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(clip.sampleRate, 22050u);
  EXPECT_EQ(ReadChannels(clip), (std::vector<Signal>{{1.0, -32768 / 32767.0}}));
}

TEST(AudioClip, LoadGivesUpSilentlyWhenAStopIsRequested) {
  TempDir dir;
  const auto path = dir.path() / "tone.wav";
  WriteBytes(path, WaveFile({{"fmt ", WaveFormatBody(1, 1, 22050, 16)}, {"data", {0xFF, 0x7F, 0x00, 0x80}}}));
  StopRequest stop;
  stop.Request();
  AudioClip clip;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(clip.Load(path.string(), &stop));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(AudioClip, LoadRefusesFilesItCannotRead) {
  TempDir dir;
  const auto missing = (dir.path() / "missing.wav").string();
  const auto empty = (dir.path() / "empty.wav").string();
  const auto short_file = (dir.path() / "short.wav").string();
  WriteBytes(empty, {});
  WriteBytes(short_file, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'});
  struct Row {
    std::string path;
    std::string message;
  };
  const std::vector<Row> cases = {
      {missing, "ERROR: File doesn't exist or otherwise can't load file\n" + missing},
      {dir.path().string(), "ERROR: File doesn't exist or otherwise can't load file\n" + dir.path().string()},
      {empty, "ERROR: File is not a valid audio file\n" + empty},
      {short_file, "ERROR: File is not a valid audio file\n" + short_file},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.path);
    const DecodeOutcome outcome = LoadCapturing(row.path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errors, row.message + "\n");
  }
}

// Each line of text starts with the prefix in its place.
void ExpectLinesStartWith(const std::string& text, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), prefixes.size()) << text;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(prefixes[i])) << lines[i];
}

TEST(AudioClip, LoadSaysWhatARefusedFileIsAndWhatWouldReadIt) {
  const std::string not_read = "This recording is in a format or encoding that Varnetta does not read, or it is damaged (";
  const std::vector<std::string> formats_and_conversion = {
      "Varnetta reads WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3, W64, RF64, CAF, AU and the other formats of libsndfile.",
      "Convert it to one of them first, for example: sox IN OUT.flac, or: ffmpeg -i IN OUT.flac"};
  Bytes noise(3000);
  std::uint32_t state = 1;
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  const std::string text = "Side A: 10 PRINT \"HELLO\"\n20 GOTO 10\n";
  struct Row {
    const char* name;
    Bytes file;
    std::string message;
    std::vector<std::string> help;  // the start of each line after the path
  };
  const std::vector<Row> cases = {
      {"notes.txt", Bytes(text.begin(), text.end()), "Audio File Type: Error",
       {"This is not an audio recording: ASCII text"}},
      {"noise.bin", noise, "Audio File Type: Error",
       {"This does not look like an audio recording: its content matches no known format."}},
      {"song.m4a", ByteWriter(ByteOrder::BigEndian).U32(32).Text("ftypM4A ").U32(0).Text("M4A mp42isom")
                       .U32(8).Text("free").bytes(),
       "Audio File Type: Error", {not_read + "ISO Media"}},
      {"codec.wav", WaveFile({{"fmt ", WaveFormatBody(0x1234, 1, 8000, 16)}, {"data", {0, 0}}}),
       "ERROR: this .WAV file is encoded in a format that this library does not support at present",
       {not_read + "RIFF (little-endian) data, WAVE audio"}},
  };
  TempDir dir;
  for (Row row : cases) {
    SCOPED_TRACE(row.name);
    const auto path = dir.path() / row.name;
    WriteBytes(path, row.file);
    const DecodeOutcome outcome = LoadCapturing(path.string());
    EXPECT_FALSE(outcome.ok);
    std::vector<std::string> lines = {row.message, path.string()};
    lines.insert(lines.end(), row.help.begin(), row.help.end());
    if (row.help.front().starts_with(not_read)) {
      lines.insert(lines.end(), formats_and_conversion.begin(), formats_and_conversion.end());
    }
    ExpectLinesStartWith(outcome.errors, lines);
  }
}

// Sparse files: they take no disk space.
std::filesystem::path SparseWave(const TempDir& dir, std::uint16_t channels, std::uint16_t bits,
                                 std::uint32_t dataBytes) {
  const auto path = dir.path() / "huge.wav";
  const Bytes header = WaveFile({{"fmt ", WaveFormatBody(1, channels, 8000, bits)}, {"data", {}, false, dataBytes}});
  WriteBytes(path, header);
  std::filesystem::resize_file(path, header.size() + dataBytes);
  return path;
}

TEST(AudioClip, ReadsWaveFilesOfMoreThan2GiBToTheirEnd) {
  TempDir dir;
  constexpr std::uint32_t kDataBytes = 0x90000000;  // 2.25 GiB of 16-bit stereo frames
  const auto path = SparseWave(dir, 2, 16, kDataBytes);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(-4, std::ios::end);
    const char lastFrame[] = {'\xFF', '\x7F', '\x01', '\x80'};
    file.write(lastFrame, sizeof lastFrame);
  }
  const DecodeOutcome loaded = [&] {
    DecodeOutcome outcome;
    testing::internal::CaptureStderr();
    outcome.ok = outcome.clip.Load(path.string());
    outcome.errors = testing::internal::GetCapturedStderr();
    return outcome;
  }();
  ASSERT_TRUE(loaded.ok) << loaded.errors;
  ASSERT_EQ(loaded.clip.SampleCount(), static_cast<std::int32_t>(kDataBytes / 4));
  for (const auto& [channel, last] : {std::pair{0, 1.0}, std::pair{1, -1.0}}) {
    Signal end(2);
    loaded.clip.OpenChannel(channel)->Produce(loaded.clip.SampleCount() - 2, end);
    EXPECT_EQ(end, (Signal{0.0, last})) << "channel " << channel;
  }
}

TEST(AudioClip, RefusesRecordingsOfMoreSamplesThanASignalHolds) {
  TempDir dir;
  const auto path = SparseWave(dir, 1, 8, 0x80000000);  // 2^31 one-byte frames
  const DecodeOutcome loaded = LoadCapturing(path.string());
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.errors,
            "ERROR: this recording holds more than 2147483647 samples per channel, more than can be read\n" +
                path.string() +
                "\nCut it into shorter recordings first, for example: sox IN OUT.flac trim 0 3:00:00 : newfile : "
                "restart\n");
}

}  // namespace
}  // namespace varnetta::test
