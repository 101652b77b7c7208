// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/AudioFixtures.h"

namespace varnetta::test {
namespace {

// A default clip has no channels and no samples yet already holds a rate of 44100 and a depth of
// 16. LoadReadsAFile shows a load replacing the rate.
TEST(AudioClip, StartsEmpty) {
  const AudioClip clip;
  EXPECT_EQ(clip.ChannelCount(), 0);
  EXPECT_EQ(clip.SampleCount(), 0);
  EXPECT_EQ(clip.sampleRate, 44100u);
  EXPECT_EQ(clip.bitDepth, 16);
}

TEST(AudioClip, ClearGivesUpEveryChannel) {
  AudioClip clip;
  // Two channels of 16-bit samples take 4 bytes per frame, so the 12 zero data bytes give the 3
  // samples per channel checked before Clear.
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
  // The clip is first filled from a three-channel 8000 Hz recording, so the later Load has to
  // replace that state rather than add to it.
  ASSERT_TRUE(clip.DecodeFile(WaveFile({{"fmt ", WaveFormatBody(1, 3, 8000, 16)}, {"data", Bytes(6, 0)}})));
  // Standard error is captured around Load to prove that a successful load prints nothing.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(clip.Load(path.string()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(clip.sampleRate, 22050u);
  // The little-endian samples FF 7F and 00 80 are 32767 and -32768. Dividing by 32767 gives 1.0
  // and a value just below -1.0, so the bottom code is not clipped to -1.
  EXPECT_EQ(ReadChannels(clip), (std::vector<Signal>{{1.0, -32768 / 32767.0}}));
}

TEST(AudioClip, LoadGivesUpSilentlyWhenAStopIsRequested) {
  TempDir dir;
  const auto path = dir.path() / "tone.wav";
  WriteBytes(path, WaveFile({{"fmt ", WaveFormatBody(1, 1, 22050, 16)}, {"data", {0xFF, 0x7F, 0x00, 0x80}}}));
  StopRequest stop;
  // The stop is raised before Load starts. Load then returns false without a message, unlike every
  // refusal in the next test.
  stop.Request();
  AudioClip clip;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(clip.Load(path.string(), &stop));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file that cannot be read at all is named on a first line with the
// system's reason, or why in a few words; the reader's message follows.
TEST(AudioClip, LoadRefusesFilesItCannotRead) {
  TempDir dir;
  const auto missing = (dir.path() / "missing.wav").string();
  const auto empty = (dir.path() / "empty.wav").string();
  const auto short_file = (dir.path() / "short.wav").string();
  const auto fifo = (dir.path() / "fifo.wav").string();
  WriteBytes(empty, {});
  WriteBytes(short_file, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'});
  // A named pipe is a path that exists but is not a regular file; the test stops here if it cannot
  // be made.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Paths that cannot be opened as regular files get cannot_load as their second line. Files that
  // open but are too short get not_valid.
  const std::string cannot_load = "ERROR: File doesn't exist or otherwise can't load file\n";
  const std::string not_valid = "ERROR: File is not a valid audio file\n";
  struct Row {
    std::string path;
    std::string message;
  };
  const std::vector<Row> cases = {
      {missing, missing + ": No such file or directory\n" + cannot_load + missing},
      {dir.path().string(), dir.path().string() + ": Is a directory\n" + cannot_load + dir.path().string()},
      {fifo, fifo + ": not a regular file\n" + cannot_load + fifo},
      {"/dev/null", "/dev/null: not a regular file\n" + cannot_load + "/dev/null"},
      {empty, empty + ": only 0 bytes long, too short to be an audio recording\n" + not_valid + empty},
      {short_file, short_file + ": only 11 bytes long, too short to be an audio recording\n" + not_valid + short_file},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.path);
    const DecodeOutcome outcome = LoadCapturing(row.path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errors, row.message + "\n");
  }
}


TEST(AudioClip, LoadSaysWhatARefusedFileIsAndWhatWouldReadIt) {
  const std::string not_read = ": in a format or encoding that Varnetta does not read, or damaged (";
  const std::string formats =
      "Varnetta reads WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3, W64, RF64, CAF, AU and the other formats of "
      "libsndfile.";
  const std::string conversion =
      "Convert it to one of them first, for example: sox IN OUT.flac, or: ffmpeg -i IN OUT.flac";
  Bytes noise(3000);
  std::uint32_t state = 1;
  // A linear congruential step seeded at 1 keeps the top byte of each 32-bit state, so the noise
  // is the same on every run.
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  const std::string text = "Side A: 10 PRINT \"HELLO\"\n20 GOTO 10\n";
  struct Row {
    const char* name;
    Bytes file;
    std::vector<std::string> lines;  // the start of each line, the first after the path
  };
  const std::vector<Row> cases = {
      {"notes.txt", Bytes(text.begin(), text.end()),
       {": not an audio recording: ASCII text\n", "Audio File Type: Error\n"}},
      {"noise.bin", noise,
       {": not an audio recording: its content matches no known format\n", "Audio File Type: Error\n"}},
      {"song.m4a", ByteWriter(ByteOrder::BigEndian).U32(32).Text("ftypM4A ").U32(0).Text("M4A mp42isom")
                       .U32(8).Text("free").bytes(),
       {not_read + "ISO Media", "Audio File Type: Error\n", formats, conversion}},
      {"codec.wav", WaveFile({{"fmt ", WaveFormatBody(0x1234, 1, 8000, 16)}, {"data", {0, 0}}}),
       {not_read + "RIFF (little-endian) data, WAVE audio",
        "ERROR: this .WAV file is encoded in a format that this library does not support at present\n", formats,
        conversion}},
      {"header.wav", WaveFile({{"fmt ", WaveFormatBody(1, 0, 8000, 16)}, {"data", {0, 0}}}),
       {": cannot read this WAV file\n",
        "ERROR: this WAV file seems to be an invalid number of channels (or corrupted?)\n"}},
  };
  TempDir dir;
  // Each row is taken by copy so that its first expected line can be prefixed with the full path,
  // which is known only once the temporary directory exists.
  for (Row row : cases) {
    SCOPED_TRACE(row.name);
    const auto path = dir.path() / row.name;
    WriteBytes(path, row.file);
    row.lines.front() = path.string() + row.lines.front();
    ExpectLinesStartWith(LoadCapturing(path.string()).errors, row.lines);
  }
}

// Sparse files: they take no disk space.
std::filesystem::path SparseWave(const TempDir& dir, std::uint16_t channels, std::uint16_t bits,
                                 std::uint32_t dataBytes) {
  const auto path = dir.path() / "huge.wav";
  // Only the header is written. resize_file then pads the file with zero bytes up to the length
  // the data chunk declares.
  const Bytes header = WaveFile({{"fmt ", WaveFormatBody(1, channels, 8000, bits)}, {"data", {}, false, dataBytes}});
  WriteBytes(path, header);
  std::filesystem::resize_file(path, header.size() + dataBytes);
  return path;
}

TEST(AudioClip, ReadsWaveFilesOfMoreThan2GiBToTheirEnd) {
  TempDir dir;
  // 0x90000000 is 2415919104 bytes; at 4 bytes per 16-bit stereo frame that is 603979776 samples
  // per channel.
  constexpr std::uint32_t kDataBytes = 0x90000000;  // 2.25 GiB of 16-bit stereo frames
  const auto path = SparseWave(dir, 2, 16, kDataBytes);
  {
    // The last frame is overwritten so that reading to the very end can be seen. FF 7F is 32767,
    // or 1.0 on the left, and 01 80 is -32767, or -1.0 on the right. The closing brace closes the
    // stream before Load opens the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(-4, std::ios::end);
    const char lastFrame[] = {'\xFF', '\x7F', '\x01', '\x80'};
    file.write(lastFrame, sizeof lastFrame);
  }
  // The lambda fills the outcome in place so that loaded can stay const.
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
    // Reading 2 samples from SampleCount() - 2 gives the zero frame before the end and then the
    // overwritten one.
    loaded.clip.OpenChannel(channel)->Produce(loaded.clip.SampleCount() - 2, end);
    EXPECT_EQ(end, (Signal{0.0, last})) << "channel " << channel;
  }
}

TEST(AudioClip, RefusesRecordingsOfMoreSamplesThanASignalHolds) {
  TempDir dir;
  // 0x80000000 one-byte mono frames is 2^31 samples, one more than 2147483647. The refusal rests
  // on the count alone, because the data are all zeros.
  const auto path = SparseWave(dir, 1, 8, 0x80000000);  // 2^31 one-byte frames
  const DecodeOutcome loaded = LoadCapturing(path.string());
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.errors,
            path.string() +
                ": too long\nERROR: this recording holds more than 2147483647 samples per channel, more than can be "
                "read\nCut it into shorter recordings first, for example: sox IN OUT.flac trim 0 3:00:00 : newfile : "
                "restart\n");
}

}  // namespace
}  // namespace varnetta::test
