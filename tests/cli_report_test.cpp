// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line tells the user: the summary, the quiet and verbose
// modes, where outputs go, folders, the settings in force, the JSON report
// and the pictures of the signal.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioClip.h"
#include "audio/WavWriter.h"
#include "support/CommandLine.h"

namespace varnetta {
namespace {

namespace fs = std::filesystem;
using testing::CommandLine;
using testing::RunResult;
using testing::SampleTapeRecord;

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Report : public CommandLine {
 protected:
  // A recording of the file cut off two thirds of the way: its data breaks off.
  std::string AddCutRecording(const std::string& folder) {
    const std::string path = AddRecording(folder, {SampleTapeRecord("CUT", 3000, 1)});
    AudioClip clip;
    EXPECT_TRUE(clip.Load(path));
    std::vector<Signal> channels = ReadChannels(clip);
    channels[0].resize(channels[0].size() * 2 / 3);
    fs::remove(path);
    std::string error;
    EXPECT_TRUE(WriteWavFile(path, channels, clip.sampleRate, WavSampleFormat::Pcm16, error)) << error;
    return path;
  }
};

// Each verbosity says what it promises, on the stream it promises.
TEST_F(Report, SummaryQuietAndVerbose) {
  const std::string two = AddRecording("tapes", twoFiles);
  const std::string cut = AddCutRecording("cut");
  struct Row {
    const char* name;
    std::vector<std::string> options;
    bool workLog;  // on standard output
    bool summary;  // on standard error
  };
  const Row rows[] = {
      {"default", {}, false, true}, {"verbose", {"-v"}, true, true}, {"quiet", {"-q"}, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(dir / "tapes");
    AddRecording("tapes", twoFiles);
    std::vector<std::string> arguments = row.options;
    arguments.push_back(two);
    arguments.push_back(cut);
    const RunResult run = Run(arguments);
    EXPECT_EQ(run.status, 1);  // the cut recording gave nothing
    EXPECT_EQ(run.output.find("Распознаём файл:") != std::string::npos, row.workLog) << run.output;
    if (!row.workLog) {
      EXPECT_EQ(run.output, "");
    }
    if (!row.summary) {
      EXPECT_EQ(run.errors, "");
      continue;
    }
    // The file, its name, its address and length in octal, its verdict and
    // the pass that read it.
    EXPECT_NE(run.errors.find("varnetta-cli: " + two + ": 1 file saved\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("  " + (dir / "tapes" / "ONE.bin").string() +
                              ": \"ONE\", address 1000, length 310 (octal), good, read by Фронты:Левый\n"),
              std::string::npos)
        << run.errors;
    // Whole-recording mode read the first file; the second is pointed out.
    EXPECT_NE(run.errors.find("  note: another tuning sequence starts at 00:"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--multi-file reads"), std::string::npos);
    EXPECT_NE(run.errors.find("varnetta-cli: nothing recovered from " + cut +
                              ": the furthest analysis, Фронты:Левый, stopped at 00:"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(run.errors.ends_with("varnetta-cli: 2 recordings: 1 file saved (1 good), 1 gave nothing\n"))
        << run.errors;
  }
}

// A folder stands for its recordings (any case of their extensions) in
// order of name, with -r those of its sub-folders too; with -o everything
// goes to the output folder, sub-folders mirrored, and the recording's own
// folder is left as it was.
TEST_F(Report, FoldersAndTheOutputFolder) {
  const std::vector<TapeRecord> one = {SampleTapeRecord("ONE", 200, 1)};
  AddRecording("in", one, "b.WAV");
  AddRecording("in", one, "a.wav");
  AddRecording("in/sub", one, "a.wav");
  testing::WriteFileBytes(dir / "in" / "notes.txt", "no recording");
  const fs::path out = dir / "out";

  RunResult run = Run({"-o", out.string(), (dir / "in").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::size_t a = run.errors.find((dir / "in" / "a.wav").string() + ": 1 file saved");
  const std::size_t b = run.errors.find((dir / "in" / "b.WAV").string() + ": 1 file saved");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && a < b) << run.errors;
  EXPECT_EQ(run.errors.find("notes.txt"), std::string::npos);
  EXPECT_EQ(run.errors.find("sub"), std::string::npos) << "without -r the sub-folder is left alone";
  EXPECT_TRUE(fs::exists(out / "ONE.bin"));
  EXPECT_TRUE(fs::exists(out / "ONE(1).bin")) << "a second file of one name is numbered, never overwritten";
  EXPECT_TRUE(fs::exists(out / "!list.log"));
  EXPECT_FALSE(fs::exists(dir / "in" / "ONE.bin"));
  EXPECT_FALSE(fs::exists(dir / "in" / "!list.log"));
  // The logs name the recording where it lies.
  EXPECT_NE(testing::ReadFileBytes(out / "!list.log").find((dir / "in" / "a.wav").string()), std::string::npos);

  run = Run({"-r", "--output-dir=" + (dir / "mirror").string(), (dir / "in").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::exists(dir / "mirror" / "ONE.bin"));
  EXPECT_TRUE(fs::exists(dir / "mirror" / "sub" / "ONE.bin"));
  EXPECT_NE(testing::ReadFileBytes(dir / "mirror" / "sub" / "!list.log").find((dir / "in" / "sub" / "a.wav").string()),
            std::string::npos);

  fs::create_directories(dir / "empty");
  run = Run({(dir / "empty").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("no recordings in the folder " + (dir / "empty").string()), std::string::npos)
      << run.errors;
}

TEST_F(Report, TheSettingsInForceAndWhereTheyCameFrom) {
  // A store that holds MultiFile=Yes alone, then TuneScatter on the command line.
  fs::create_directories(ConfigFile().parent_path());
  testing::WriteFileBytes(ConfigFile(), "[Software\\Orlenvik\\Varnetta]\nMultiFile=Yes\n");
  RunResult run = Run({"--show-settings", "--tune-scatter", "5"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("settings store: " + ConfigFile().string() + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("MultiFile=Yes\t(store)\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("TuneScatter=5\t(command line)\n"), std::string::npos);
  EXPECT_NE(run.output.find("DeltaImpulse=0.3\t(default)\n"), std::string::npos) << run.output;

  run = Run({"--defaults", "--show-settings"});
  EXPECT_NE(run.output.find("(ignored: --defaults)"), std::string::npos);
  EXPECT_NE(run.output.find("MultiFile=No\t(default)\n"), std::string::npos) << run.output;

  // --defaults decodes with them: one file of the two, not a multi-file cut.
  const std::string two = AddRecording("tapes", twoFiles);
  run = Run({"--defaults", two});
  EXPECT_NE(run.errors.find(": 1 file saved"), std::string::npos) << run.errors;
  run = Run({two});
  EXPECT_NE(run.errors.find(": 2 files saved"), std::string::npos) << run.errors;
}

// The report, read as a typed document: every field a reader relies on is
// there with its type.
TEST_F(Report, JsonReport) {
  const std::string two = AddRecording("tapes", twoFiles);
  const std::string cut = AddCutRecording("cut");
  const std::string missing = (dir / "missing.wav").string();
  const RunResult run = Run({"--json", "-v", "--multi-file", two, cut, missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Распознаём файл:"), std::string::npos) << "with --json the work log goes to stderr";
  const nlohmann::json document = nlohmann::json::parse(run.output);
  EXPECT_EQ(document.at("version").get<int>(), 1);
  const nlohmann::json& recordings = document.at("recordings");
  ASSERT_EQ(recordings.size(), 3u);

  const nlohmann::json& good = recordings[0];
  EXPECT_EQ(good.at("path").get<std::string>(), two);
  EXPECT_TRUE(good.at("read").get<bool>());
  EXPECT_EQ(good.at("sampleRate").get<int>(), 44100);
  EXPECT_EQ(good.at("channels").get<int>(), 1);
  EXPECT_GT(good.at("length").at("sample").get<int>(), 0);
  EXPECT_TRUE(good.at("multiFile").get<bool>());
  const nlohmann::json& pieces = good.at("pieces");
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<std::string> names;
  for (const nlohmann::json& piece : pieces) {
    EXPECT_LT(piece.at("start").at("sample").get<int>(), piece.at("end").at("sample").get<int>());
    EXPECT_FALSE(piece.at("attempts").empty());
    for (const nlohmann::json& file : piece.at("files")) {
      names.push_back(file.at("name").get<std::string>());
      EXPECT_EQ(file.at("verdict").get<std::string>(), "good");
      EXPECT_EQ(file.at("checksumRead").get<int>(), file.at("checksumComputed").get<int>());
      EXPECT_EQ(file.at("address").get<int>(), 01000);
      EXPECT_EQ(file.at("nameBytes").size(), 16u);
      EXPECT_TRUE(fs::exists(file.at("path").get<std::string>()));
      EXPECT_FALSE(file.at("deepRecovery").get<bool>());
      EXPECT_EQ(file.at("variant").get<std::string>(), "Фронты:Левый");
      EXPECT_EQ(file.at("variantId").get<std::string>(), "edges-left");
      EXPECT_GE(file.at("tuningStart").at("seconds").get<double>(), 0.0);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ONE             ", "TWO             "}));

  const nlohmann::json& failed = recordings[1];
  bool sawData = false;
  bool sawDeepRecovery = false;
  for (const nlohmann::json& attempt : failed.at("pieces")[0].at("attempts")) {
    // The identifiers stand beside the texts: none for a good reading.
    EXPECT_EQ(attempt.at("stopId").is_null(), attempt.at("reason").is_null()) << attempt.dump();
    const std::string variantId = attempt.at("variantId").get<std::string>();
    EXPECT_EQ(variantId.starts_with("deep-"), attempt.at("deepRecovery").get<bool>()) << attempt.dump();
    sawDeepRecovery = sawDeepRecovery || attempt.at("deepRecovery").get<bool>();
    if (attempt.at("deepRecovery").get<bool>() || attempt.at("stage") != "data") continue;
    sawData = true;
    EXPECT_EQ(attempt.at("reason").get<std::string>(), "the data could not be read");
    EXPECT_EQ(attempt.at("stopId").get<std::string>(), "data-unreadable");
    const nlohmann::json& positions = attempt.at("positions");
    EXPECT_LT(positions.at("tuningStart").at("sample").get<int>(), positions.at("dataStart").at("sample").get<int>());
    EXPECT_LT(positions.at("dataStart").at("sample").get<int>(), attempt.at("stop").at("sample").get<int>());
  }
  EXPECT_TRUE(sawData) << failed.dump(2);
  EXPECT_TRUE(sawDeepRecovery) << failed.dump(2);

  EXPECT_EQ(recordings[2], (nlohmann::json{{"path", missing}, {"read", false}}));
}

// The picture's structure: an SVG document with the stop marked, the
// measured impulses coloured by class and the bits written above them.
TEST_F(Report, PicturesOfTheSignal) {
  const std::string cut = AddCutRecording("cut");
  const std::string good = AddRecording("good", {SampleTapeRecord("GOOD", 300, 3)});
  RunResult run = Run({"--plot", cut, good});
  EXPECT_EQ(run.status, 1);
  const fs::path picture = dir / "cut" / "tape.svg";
  ASSERT_TRUE(fs::exists(picture)) << run.errors;
  EXPECT_FALSE(fs::exists(dir / "good" / "tape.svg")) << "only a failed file is drawn without =all";
  EXPECT_LT(fs::file_size(picture), 1000000u);

  tinyxml2::XMLDocument svg;
  ASSERT_EQ(svg.LoadFile(picture.c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* root = svg.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Name(), "svg");
  int impulses = 0, bits = 0, bytes = 0;
  bool stop = false, zeros = false, ones = false;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    const char* kind = e->Attribute("class");
    if (e->Attribute("id", "stop")) stop = true;
    if (kind == nullptr) continue;
    if (std::string(kind) == "impulse") {
      ++impulses;
      zeros = zeros || e->Attribute("data-kind", "3");
      ones = ones || e->Attribute("data-kind", "4");
    }
    if (std::string(kind) == "bit") ++bits;
    if (std::string(kind) == "byte") ++bytes;
  }
  EXPECT_TRUE(stop);
  EXPECT_GT(impulses, 40);
  EXPECT_TRUE(zeros && ones);
  EXPECT_GE(bits, 30);
  EXPECT_GE(bytes, 3);

  run = Run({"--plot=all", good});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::exists(dir / "good" / "tape.svg"));
  run = Run({"--plot=all", good});
  EXPECT_TRUE(fs::exists(dir / "good" / "tape(1).svg")) << "a picture never replaces one that is there";
  EXPECT_EQ(Occurrences(run.errors, "cannot write the picture"), 0u);
}

}  // namespace
}  // namespace varnetta
