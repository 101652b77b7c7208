// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings that the built-in WAV and AIFF reader leaves to libsndfile:
// other containers, made by sox and sndfile-convert from WAVs of known
// samples, and WAV sample formats the built-in reader lacks.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/AudioFixtures.h"
#include "support/TempDir.h"
#include "support/Tools.h"

namespace varnetta::test {
namespace {

using varnetta::testing::ReadFileBytes;
using varnetta::testing::RunTool;
using varnetta::testing::ToolIsInstalled;

constexpr ByteOrder kLittle = ByteOrder::LittleEndian;

// A WAV of integer codes from the bottom to the top of the range, in every channel.
Bytes KnownCodesWave(int bits, std::uint16_t channels) {
  const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
  const std::vector<std::int64_t> codes = {-top - 1, top, 0, 1, -1, top / 2, -top / 3, 5, top - 1, -top};
  ByteWriter samples(kLittle);
  for (std::size_t frame = 0; frame < 40; ++frame) {
    for (std::size_t c = 0; c < channels; ++c) {
      const auto code = static_cast<std::uint32_t>(codes[(frame * 3 + c) % codes.size()]);
      if (bits == 8) samples.Raw({static_cast<std::uint8_t>(code + 128)});  // 8-bit WAV samples are unsigned
      if (bits == 16) samples.U16(code);
      if (bits == 24) samples.U24(code);
      if (bits == 32) samples.U32(code);
    }
  }
  return WaveFile({{"fmt ", WaveFormatBody(1, channels, 8000, static_cast<std::uint16_t>(bits))},
                   {"data", samples.bytes()}});
}

struct Conversion {
  const char* tool;
  const char* options;  // before the output file
  const char* extension;
  std::vector<int> bits;
};

TEST(ContainerReader, IntegerSamplesBecomeWhatTheBuiltInReaderMakesOfThem) {
  const std::vector<Conversion> conversions = {
      {"sox", "", "flac", {8, 16, 24}},
      {"sox", "", "w64", {8, 16, 24, 32}},
      {"sox", "", "au", {8, 16, 24, 32}},
      {"sndfile-convert", "", "rf64", {8, 16, 24, 32}},
      // libsndfile 1.2's ALAC coder does not give back every 24- and 32-bit code it is given.
      {"sndfile-convert", "-alac16", "caf", {16}},
  };
  TempDir dir;
  for (const Conversion& conversion : conversions) {
    ASSERT_TRUE(ToolIsInstalled(conversion.tool)) << conversion.tool << " must be on PATH (scripts/install-deps.sh test)";
    for (const int bits : conversion.bits) {
      for (const std::uint16_t channels : {std::uint16_t{1}, std::uint16_t{2}}) {
        const std::string name = std::string(conversion.options) + std::to_string(bits) + "-" +
                                 std::to_string(channels) + "." + conversion.extension;
        SCOPED_TRACE(name);
        const auto wav = dir.path() / (name + ".wav");
        const auto converted = dir.path() / name;
        WriteBytes(wav, KnownCodesWave(bits, channels));
        RunTool(std::string(conversion.tool) + " " + conversion.options + " " + wav.string() + " " +
                    converted.string(),
                dir.path() / "tool.log");
        const DecodeOutcome expected = LoadCapturing(wav.string());
        const DecodeOutcome outcome = LoadCapturing(converted.string());
        ASSERT_TRUE(outcome.ok) << outcome.errors;
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.clip.sampleRate, 8000u);
        EXPECT_EQ(outcome.clip.bitDepth, bits);
        EXPECT_EQ(outcome.channels, expected.channels);
      }
    }
  }
}

// A WAV of 64-bit floats: tag 3 with a width the built-in reader lacks.
Bytes DoubleWave(const std::vector<double>& values) {
  ByteWriter samples(kLittle);
  for (const double value : values) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    samples.U32(static_cast<std::uint32_t>(bits)).U32(static_cast<std::uint32_t>(bits >> 32));
  }
  return WaveFile({{"fmt ", WaveFormatBody(3, 1, 8000, 64)}, {"data", samples.bytes()}});
}

TEST(ContainerReader, TakesWaveSampleFormatsTheBuiltInReaderLacks) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    Bytes file;
    Signal expected;
    std::int32_t bitDepth;
  };
  const std::vector<Row> cases = {
      // Floats pass through unscaled; what is not finite becomes silence.
      {"64-bit float", DoubleWave({0.5, -0.25, 1.5, -2.0, 1e-300, kNaN, kInfinity}),
       {0.5, -0.25, 1.5, -2.0, 1e-300, 0.0, 0.0}, 64},
      // G.711 codes at their extremes and at zero, with full scale at 1.0.
      {"mu-law", WaveFile({{"fmt ", WaveFormatBody(7, 1, 8000, 8)}, {"data", {0x80, 0x00, 0xFF, 0x7F}}}),
       {32124 / 32768.0, -32124 / 32768.0, 0.0, 0.0}, 8},
      {"A-law", WaveFile({{"fmt ", WaveFormatBody(6, 1, 8000, 8)}, {"data", {0xAA, 0x2A}}}),
       {32256 / 32768.0, -32256 / 32768.0}, 8},
      // With the header the built-in reader checks (block align 12 / 8 bytes, byte rate 8000 * 12 / 8),
      // read as the 16-bit words that hold the samples.
      {"12-bit integers",
       WaveFile({{"fmt ", ByteWriter(kLittle).U16(1).U16(1).U32(8000).U32(12000).U16(1).U16(12).bytes()},
                 {"data", {0xF0, 0x7F, 0x00, 0x80}}}),
       {0x7FF0 / 32767.0, -32768 / 32767.0}, 16},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    const DecodeOutcome outcome = DecodeCapturing(row.file);
    ASSERT_TRUE(outcome.ok) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.clip.bitDepth, row.bitDepth);
    EXPECT_EQ(outcome.channels, std::vector<Signal>{row.expected});
  }
}

TEST(ContainerReader, GivesTheBuiltInRefusalWhenTheLibraryCannotReadAWaveEither) {
  const std::string unsupported =
      "ERROR: this .WAV file is encoded in a format that this library does not support at present\n";
  const Bytes sample = {0, 0};
  struct Row {
    const char* name;
    Bytes file;
  };
  const std::vector<Row> cases = {
      {"unknown format tag", WaveFile({{"fmt ", WaveFormatBody(0x1234, 1, 8000, 16)}, {"data", sample}})},
      {"ADPCM without its coefficients", WaveFile({{"fmt ", WaveFormatBody(2, 1, 8000, 16)}, {"data", sample}})},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    const DecodeOutcome outcome = DecodeCapturing(row.file);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errors, unsupported);
  }
}

TEST(ContainerReader, ReadsCompandedWaveAsSoxDecodesIt) {
  ASSERT_TRUE(ToolIsInstalled("sox")) << "sox must be on PATH (scripts/install-deps.sh test)";
  TempDir dir;
  const auto wav = dir.path() / "known.wav";
  WriteBytes(wav, KnownCodesWave(16, 2));
  for (const std::string encoding : {"u-law", "a-law"}) {
    SCOPED_TRACE(encoding);
    const auto companded = dir.path() / (encoding + ".wav");
    const auto raw = dir.path() / (encoding + ".raw");
    RunTool("sox " + wav.string() + " -e " + encoding + " " + companded.string(), dir.path() / "sox.log");
    RunTool("sox " + companded.string() + " -t raw -e signed-integer -b 16 -L " + raw.string(),
            dir.path() / "sox.log");
    const DecodeOutcome outcome = LoadCapturing(companded.string());
    ASSERT_TRUE(outcome.ok) << outcome.errors;
    const std::string decoded = ReadFileBytes(raw);
    std::vector<Signal> expected(2);
    for (std::size_t i = 0; i + 1 < decoded.size(); i += 2) {
      const auto code = static_cast<std::int16_t>(static_cast<std::uint8_t>(decoded[i]) |
                                                  static_cast<std::uint8_t>(decoded[i + 1]) << 8);
      expected[i / 2 % 2].push_back(code / 32768.0);
    }
    EXPECT_EQ(outcome.channels, expected);
  }
}

// Every sample of every channel as libsndfile decodes the file.
std::vector<Signal> LibsndfileChannels(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
  frames.resize(static_cast<std::size_t>(sf_readf_double(file, frames.data(), info.frames) * info.channels));
  sf_close(file);
  std::vector<Signal> channels(static_cast<std::size_t>(info.channels));
  for (std::size_t i = 0; i < frames.size(); ++i) channels[i % channels.size()].push_back(frames[i]);
  return channels;
}

// MPEG audio is read through libmpg123, which says nothing on standard
// error where libsndfile lets it tell of a damaged stream, and gives the
// samples that libsndfile gives, bit for bit.
TEST(ContainerReader, ReadsMpegAudioAsLibsndfileDoesAndQuietly) {
  ASSERT_TRUE(ToolIsInstalled("sox")) << "sox must be on PATH (scripts/install-deps.sh test)";
  ASSERT_TRUE(ToolIsInstalled("lame")) << "lame must be on PATH (scripts/install-deps.sh test)";
  TempDir dir;
  const std::string folder = dir.path().string();
  RunTool("cd " + folder + " && sox -n -r 44100 -c 2 -b 16 stereo.wav synth 3 sine 300 sine 500 && " +
              "sox -n -r 8000 -c 1 -b 16 mono.wav synth 2 whitenoise && lame --quiet -b 128 stereo.wav stereo.mp3 && " +
              "lame --quiet --add-id3v2 --tt Side -b 32 mono.wav tagged.mp3",
          dir.path() / "tool.log");
  // Bytes that are no MPEG frame, in the middle of the stream.
  const std::string whole = ReadFileBytes(dir.path() / "stereo.mp3");
  Bytes damaged(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  const std::string junk(400, 'j');
  damaged.insert(damaged.end(), junk.begin(), junk.end());
  damaged.insert(damaged.end(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2), whole.end());
  WriteBytes(dir.path() / "damaged.mp3", damaged);
  for (const std::string name : {"stereo.mp3", "tagged.mp3", "damaged.mp3"}) {
    SCOPED_TRACE(name);
    const auto path = dir.path() / name;
    const DecodeOutcome outcome = LoadCapturing(path.string());
    ASSERT_TRUE(outcome.ok) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.clip.container, "MPEG-1/2");
    ::testing::internal::CaptureStderr();
    const std::vector<Signal> expected = LibsndfileChannels(path);
    const std::string libraryWords = ::testing::internal::GetCapturedStderr();
    if (name == "damaged.mp3") {
      EXPECT_NE(libraryWords, "") << "the damage does not make the library speak";
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_GT(expected.front().size(), 0u);
    EXPECT_EQ(outcome.channels, expected);
  }
}

// Sony Wave64 and RF64 headers of 8-bit mono PCM whose data claim `frames`
// bytes; the file is made that long, sparse, so that it takes no disk space.
constexpr std::uint8_t kWave64Guid[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

void U64(ByteWriter& writer, std::uint64_t value) {
  writer.U32(static_cast<std::uint32_t>(value)).U32(static_cast<std::uint32_t>(value >> 32));
}

Bytes Wave64Header(std::uint64_t frames) {
  const Bytes format = WaveFormatBody(1, 1, 8000, 8);
  ByteWriter header(kLittle);
  header.Text("riff").Raw({0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00});
  U64(header, 40 + 24 + format.size() + 24 + frames);
  header.Text("wave").Raw(Bytes(std::begin(kWave64Guid), std::end(kWave64Guid)));
  header.Text("fmt ").Raw(Bytes(std::begin(kWave64Guid), std::end(kWave64Guid)));
  U64(header, 24 + format.size());
  header.Raw(format).Text("data").Raw(Bytes(std::begin(kWave64Guid), std::end(kWave64Guid)));
  U64(header, 24 + frames);
  return header.bytes();
}

Bytes Rf64Header(std::uint64_t frames) {
  const Bytes format = WaveFormatBody(1, 1, 8000, 8);
  ByteWriter header(kLittle);
  header.Text("RF64").U32(0xFFFFFFFF).Text("WAVE").Text("ds64").U32(28);
  U64(header, 4 + 36 + 8 + format.size() + 8 + frames);  // the RIFF size
  U64(header, frames);                                    // the data size
  U64(header, frames);                                    // the sample count
  header.U32(0).Text("fmt ").U32(static_cast<std::uint32_t>(format.size())).Raw(format);
  header.Text("data").U32(0xFFFFFFFF);
  return header.bytes();
}

TEST(ContainerReader, ReadsLongContainersUpToTheSignalLimit) {
  constexpr std::uint64_t kPastTheLimit = std::uint64_t{1} << 31;
  struct Row {
    const char* name;
    Bytes (*header)(std::uint64_t);
  };
  const std::vector<Row> containers = {{"w64", &Wave64Header}, {"rf64", &Rf64Header}};
  TempDir dir;
  for (const Row& row : containers) {
    SCOPED_TRACE(row.name);
    const auto small = dir.path() / (std::string("small.") + row.name);
    Bytes file = row.header(4);
    file.insert(file.end(), {0x80, 0xFF, 0x00, 0x81});
    WriteBytes(small, file);
    const DecodeOutcome read = LoadCapturing(small.string());
    ASSERT_TRUE(read.ok) << read.errors;
    EXPECT_EQ(read.channels, (std::vector<Signal>{{0.0, 1.0, -128 / 127.0, 1 / 127.0}}));

    const auto huge = dir.path() / (std::string("huge.") + row.name);
    const Bytes header = row.header(kPastTheLimit);
    WriteBytes(huge, header);
    std::filesystem::resize_file(huge, header.size() + kPastTheLimit);
    const DecodeOutcome refused = LoadCapturing(huge.string());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errors,
              huge.string() +
                  ": too long\nERROR: this recording holds more than 2147483647 samples per channel, more than can "
                  "be read\nCut it into shorter recordings first, for example: sox IN OUT.flac trim 0 3:00:00 : "
                  "newfile : restart\n");
  }
}

// An AU header of 24-bit samples that puts the data at dataOffset.
Bytes AuFile(std::uint32_t dataOffset, std::size_t dataBytes) {
  ByteWriter au(ByteOrder::BigEndian);
  au.Text(".snd").U32(dataOffset).U32(0x00FFFFFF).U32(4).U32(8000).U32(1);  // 24-bit PCM, mono
  for (std::size_t i = 0; i < dataBytes; ++i) au.Raw({static_cast<std::uint8_t>(i * 37)});
  return au.bytes();
}

// A damaged ALAC stream in a CAF, as the fuzz target of the library path made
// it: the library gives its frames a packet at a time when asked for 4096,
// fewer than asked before the end, and all of them when asked for more.
const Bytes kAlacOfShortReads = {
    0x63, 0x61, 0x66, 0x66, 0x00, 0x01, 0x00, 0x00, 0x64, 0x65, 0x73, 0x63, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x20, 0x40, 0xBF, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x6C, 0x61, 0x63, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x6B, 0x75, 0x6B, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x10, 0x00,
    0x00, 0x10, 0x28, 0x0A, 0x0E, 0x01, 0x00, 0xFF, 0x00, 0xFF, 0x03, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x1F, 0x40, 0x70, 0x61, 0x6B, 0x74, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x90, 0x00, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x09, 0x8F, 0x01, 0x0D, 0x64, 0x61, 0x74, 0x61, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x7F, 0x01, 0x00, 0x7A, 0x7F, 0x9E, 0x00, 0x4B, 0x87, 0x80, 0x64, 0x00, 0x00, 0x80,
    0x64, 0x00, 0x00, 0x7F, 0x9E, 0xB4, 0x7A, 0x7F, 0x4A, 0x2F, 0x82, 0xE9, 0xC0};

// Every frame the library counts is read. An AU header may put the data
// inside itself: the library counts the frames from there, but leaves the
// file after the header on opening. An ALAC stream may give fewer frames at a
// time than asked before its end.
TEST(ContainerReader, ReadsEveryFrameTheLibraryCounts) {
  struct Row {
    const char* name;
    Bytes file;
    std::int32_t frames;
  };
  const Row rows[] = {
      {"AU, data at 0, none after the header", AuFile(0, 0), 8},
      {"AU, data at 0", AuFile(0, 48), 24},
      {"AU, data at 8", AuFile(8, 6), 7},
      {"AU, data where the header ends", AuFile(24, 48), 16},
      {"ALAC read a packet at a time", kAlacOfShortReads, 8192},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DecodeOutcome outcome;
    ASSERT_NO_THROW(outcome = DecodeCapturing(row.file));
    EXPECT_TRUE(outcome.ok) << outcome.errors;
    EXPECT_EQ(outcome.clip.SampleCount(), row.frames);
  }
}

// A recording that the library knows but cannot open or read to its end is
// called damaged, by its container's name, with the library's reason.
TEST(ContainerReader, RefusesADamagedRecordingByNameWithTheLibrarysReason) {
  ASSERT_TRUE(ToolIsInstalled("sox")) << "sox must be on PATH (scripts/install-deps.sh test)";
  ASSERT_TRUE(ToolIsInstalled("sndfile-convert")) << "sndfile-convert must be on PATH (scripts/install-deps.sh test)";
  TempDir dir;
  const auto wav = dir.path() / "noise.wav";
  RunTool("sox -n -r 8000 -b 16 " + wav.string() + " synth 2 whitenoise", dir.path() / "sox.log");
  struct Row {
    const char* name;
    const char* tool;
    std::size_t kept;  // bytes kept of the converted file; 0 for half of it
    const char* named;
  };
  const std::vector<Row> cases = {
      {"cut.flac", "sox", 0, "FLAC"},
      {"header.caf", "sndfile-convert", 60, "CAF"},
      {"cut.caf", "sndfile-convert", 5000, "CAF"},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    const auto whole = dir.path() / (std::string("whole-") + row.name);
    RunTool(std::string(row.tool) + " " + wav.string() + " " + whole.string(), dir.path() / "tool.log");
    const std::string bytes = ReadFileBytes(whole);
    const auto cut = dir.path() / row.name;
    WriteBytes(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(row.kept == 0 ? bytes.size() / 2
                                                                                                    : row.kept)));
    const DecodeOutcome outcome = LoadCapturing(cut.string());
    EXPECT_FALSE(outcome.ok);
    ExpectLinesStartWith(outcome.errors, {cut.string() + ": damaged " + row.named + " (libsndfile: ",
                                          "Audio File Type: Error\n"});
  }
}

}  // namespace
}  // namespace varnetta::test
