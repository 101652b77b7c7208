// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings of a tape in formats other than the built-in reader's, made
// from its WAV by the tools a user would use, decode through varnetta-cli.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/CommandLine.h"
#include "support/TapeRecordings.h"
#include "support/Tools.h"

namespace varnetta {
namespace {

namespace fs = std::filesystem;
using testing::BinHolds;
using testing::BinNameOf;
using testing::CommandLine;
using testing::DirectoryContents;
using testing::ReadFileBytes;
using testing::RunResult;
using testing::RunTool;
using testing::SampleTapeRecord;
using testing::ToolIsInstalled;
using testing::WriteFileBytes;

struct Format {
  const char* folder;
  const char* file;  // the recording's name there
  const char* tool;
  const char* before;  // options of the tool before the input
  const char* after;   // and between the input and the output
};

std::string Converted(const Format& format, const std::string& wav, const fs::path& out) {
  return std::string(format.tool) + " " + format.before + " " + wav + " " + format.after + " " + out.string();
}

class OtherFormats : public CommandLine {
 protected:
  // The recording of the two tape files converted into a folder of its own.
  std::string Convert(const Format& format) {
    EXPECT_TRUE(ToolIsInstalled(format.tool)) << format.tool << " must be on PATH (scripts/install-deps.sh test)";
    fs::create_directories(dir / format.folder);
    const fs::path converted = dir / format.folder / format.file;
    RunTool(Converted(format, wav, converted), dir / "tool.log");
    return converted.string();
  }

  const std::string wav = AddRecording("source", twoFiles);
};

TEST_F(OtherFormats, DecodeToTheTapeFiles) {
  const std::vector<Format> formats = {
      {"flac", "tape.flac", "sox", "", ""},
      {"vorbis", "tape.ogg", "sox", "", "-C 8"},
      {"mp3", "tape.mp3", "lame", "--quiet -b 192", ""},
      {"w64", "tape.w64", "sox", "", ""},
      {"rf64", "tape.rf64", "sndfile-convert", "", ""},
      {"mu-law", "tape.wav", "sox", "", "-e u-law"},
  };
  for (const Format& format : formats) {
    SCOPED_TRACE(format.folder);
    const std::string recording = Convert(format);
    const RunResult result = Run({"--multi-file", recording});
    EXPECT_EQ(result.status, 0) << result.errors;
    for (const TapeRecord& record : twoFiles) {
      EXPECT_TRUE(BinHolds(dir / format.folder / BinNameOf(record), record)) << BinNameOf(record);
    }
  }
}

// Every occurrence of from in text replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST_F(OtherFormats, FlacOfTheSameSamplesGivesByteIdenticalOutputsAndLogs) {
  const std::string flac = Convert({"flac", "tape.flac", "sox", "", ""});
  const std::vector<std::string> options = {"-v", "--multi-file", "--store-work-log", "--long-bin"};
  std::vector<std::string> wavArguments = options, flacArguments = options;
  wavArguments.push_back(wav);
  flacArguments.push_back(flac);
  const RunResult fromWav = Run(wavArguments);
  const RunResult fromFlac = Run(flacArguments);
  ASSERT_EQ(fromWav.status, 0) << fromWav.errors;
  EXPECT_EQ(fromFlac.status, 0);
  // The logs and the summary name the recording and its folder; with those
  // swapped they must not differ by a byte.
  const auto asFromWav = [&](const std::string& text) {
    return Replaced(Replaced(text, flac, wav), (dir / "flac").string(), (dir / "source").string());
  };
  EXPECT_EQ(asFromWav(fromFlac.errors), fromWav.errors);
  EXPECT_EQ(asFromWav(fromFlac.output), fromWav.output);
  auto written = [](const fs::path& folder, const std::string& recording) {
    std::vector<std::pair<std::string, std::string>> files;
    for (auto& [name, content] : DirectoryContents(folder)) {
      if (name != fs::path(recording).filename()) files.emplace_back(name, Replaced(content, recording, "RECORDING"));
    }
    return files;
  };
  const auto fromWavFiles = written(dir / "source", wav);
  EXPECT_EQ(written(dir / "flac", flac), fromWavFiles);
  EXPECT_EQ(fromWavFiles.size(), 4u);  // the two .bin files, the list log and the stored work log
}

// Little-endian fields of a WAV header.
std::string LittleEndian(std::uint32_t value, int bytes) {
  std::string field;
  for (int i = 0; i < bytes; ++i) field += static_cast<char>((value >> (8 * i)) & 0xFF);
  return field;
}

// A WAV of more than 2 GiB, sparse so that it takes no disk space: 32
// channels of 16 bits, the tape file in the first three at the start, and
// silence after it to the end.
TEST_F(OtherFormats, AWaveOfMoreThan2GiBDecodes) {
  const TapeRecord record = SampleTapeRecord("BIG", 300, 4);
  TapeSignalOptions options;
  options.period = 12.0;
  options.leadingSilence = 2000;
  options.trailingSilence = 2000;
  const Signal tape = WriteTapeSignal({&record, 1}, options)->samples;
  constexpr std::uint32_t kChannels = 32;
  constexpr std::uint32_t kDataBytes = 0x88000000;  // 2.125 GiB
  std::string bytes = "RIFF" + LittleEndian(36 + kDataBytes, 4) + "WAVEfmt " + LittleEndian(16, 4) +
                      LittleEndian(1, 2) + LittleEndian(kChannels, 2) + LittleEndian(44100, 4) +
                      LittleEndian(44100 * kChannels * 2, 4) + LittleEndian(kChannels * 2, 2) + LittleEndian(16, 2) +
                      "data" + LittleEndian(kDataBytes, 4);
  for (const double sample : tape) {
    const auto code = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(sample * 32767)));
    for (std::uint32_t c = 0; c < kChannels; ++c) bytes += LittleEndian(c < 3 ? code : 0, 2);
  }
  fs::create_directories(dir / "big");
  const fs::path path = dir / "big" / "tape.wav";
  {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  fs::resize_file(path, 44 + std::uintmax_t{kDataBytes});
  const RunResult result = Run({path.string()});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_TRUE(BinHolds(dir / "big" / BinNameOf(record), record));
}

// The decoding libraries say nothing on standard error, under -q or not: an
// MP3 with bytes in it that are no MPEG frame decodes without a word.
TEST_F(OtherFormats, LibrariesSayNothingOfWhatTheyRead) {
  const std::string mp3 = Convert({"mp3", "tape.mp3", "lame", "--quiet -b 192", ""});
  const std::string whole = ReadFileBytes(mp3);
  const std::string junk(400, 'j');
  WriteFileBytes(mp3, whole.substr(0, 4000) + junk + whole.substr(4000));
  for (const char* verbosity : {"-q", "--verbose"}) {
    SCOPED_TRACE(verbosity);
    const RunResult run = Run({verbosity, mp3});
    EXPECT_EQ(run.errors.find("Note:"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Illegal"), std::string::npos) << run.errors;
  }
  EXPECT_EQ(Run({"-q", mp3}).errors, "");
}

// A recording in a container the library knows, which it cannot open, is
// called damaged by the container's name, not "not an audio recording".
TEST_F(OtherFormats, ADamagedRecordingIsCalledDamaged) {
  const std::string caf = Convert({"caf", "tape.caf", "sndfile-convert", "", ""});
  WriteFileBytes(caf, ReadFileBytes(caf).substr(0, 60));
  const RunResult run = Run({caf});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.errors.starts_with("varnetta-cli: " + caf + ": damaged CAF (libsndfile: ")) << run.errors;
  EXPECT_EQ(run.errors.find("not an audio recording"), std::string::npos) << run.errors;
}

TEST_F(OtherFormats, ReportNamesTheContainer) {
  const struct {
    Format format;
    const char* named;
  } cases[] = {
      {{"flac", "tape.flac", "sox", "", ""}, "FLAC, 16-bit"},
      {{"w64", "tape.w64", "sox", "", "-b 24"}, "W64, 24-bit"},
      {{"wav", "tape.wav", "sox", "", ""}, "WAV, 16-bit"},
  };
  for (const auto& [format, named] : cases) {
    SCOPED_TRACE(format.folder);
    const RunResult run = Run({"--json", Convert(format)});
    EXPECT_EQ(nlohmann::json::parse(run.output).at("recordings").at(0).at("format").get<std::string>(), named);
  }
}

}  // namespace
}  // namespace varnetta
