// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "support/AudioFixtures.h"

namespace varnetta::test {
namespace {

TEST(AudioClip, StartsWithOneEmptyChannel) {
  const AudioClip clip;
  EXPECT_EQ(clip.ChannelCount(), 1);
  EXPECT_EQ(clip.SampleCount(), 0);
  EXPECT_EQ(clip.sampleRate, 44100u);
  EXPECT_EQ(clip.bitDepth, 16);
}

TEST(AudioClip, ClearGivesUpEveryChannel) {
  AudioClip clip;
  clip.channels = {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}};
  clip.Clear();
  EXPECT_EQ(clip.ChannelCount(), 0);
  EXPECT_EQ(clip.SampleCount(), 0);
}

TEST(AudioClip, LoadReadsAFile) {
  TempDir dir;
  const auto path = dir.path() / "tone.wav";
  WriteBytes(path, WaveFile({{"fmt ", WaveFormatBody(1, 1, 22050, 16)}, {"data", {0xFF, 0x7F, 0x00, 0x80}}}));
  AudioClip clip;
  clip.channels = {{9.0}, {9.0}, {9.0}};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(clip.Load(path.string()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(clip.sampleRate, 22050u);
  EXPECT_EQ(clip.channels, (std::vector<Signal>{{1.0, -32768 / 32767.0}}));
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

TEST(AudioClip, RefusesFilesOf2GiB) {
  TempDir dir;
  const auto path = dir.path() / "huge.wav";
  WriteBytes(path, WaveFile({{"fmt ", WaveFormatBody(1, 1, 8000, 16)}, {"data", {}}}));
  std::filesystem::resize_file(path, std::uintmax_t{1} << 31);  // sparse: takes no disk space

  const DecodeOutcome loaded = LoadCapturing(path.string());
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.errors, "ERROR: File is too large to load (2 GiB or more)\n" + path.string() +
                               "\nWAV and AIFF files are read up to 2 GiB. Convert it to FLAC, W64 or RF64 first, "
                               "for example: sox IN OUT.flac\n");

  // The same refusal for a buffer in memory; the mapping touches no page of it.
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::size_t size = std::size_t{1} << 31;
  void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  ASSERT_NE(mapping, MAP_FAILED);
  const DecodeOutcome decoded = DecodeCapturing(std::span(static_cast<const std::uint8_t*>(mapping), size));
  munmap(mapping, size);
  EXPECT_FALSE(decoded.ok);
  EXPECT_EQ(decoded.errors, "ERROR: File is too large to load (2 GiB or more)\n");
}

}  // namespace
}  // namespace varnetta::test
