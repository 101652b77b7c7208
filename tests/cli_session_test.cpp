// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "results/LogText.h"
#include "support/ChildProcess.h"
#include "support/CommandLine.h"
#include "support/TapeRecordings.h"

namespace varnetta {
namespace {

using testing::BinHolds;
using testing::BinNameOf;
using testing::ChildProcess;
using testing::CommandLine;
using testing::kRunLimit;
using testing::ReadFileBytes;
using testing::RunResult;
using testing::SampleTapeRecord;
using testing::WriteFileBytes;

// Each marker is a tab followed by a bracketed segment number. The result is true only if the list
// log has entries for both segment 01 and segment 02. The tests expect true when multi-file
// reading is in force and false when it is not.
bool HasSegmentHeads(const std::string& listLog) {
  return listLog.find("\t(01, ") != std::string::npos && listLog.find("\t(02, ") != std::string::npos;
}

// The store is compared as exact text: every key in a fixed order, not just the one set on the
// command line. A change of key order or of any default value fails here.
TEST_F(CommandLine, SavedSettingsAreUsedByTheNextRun) {
  const std::string first = AddRecording("first", twoFiles);
  const RunResult saving = Run({"--multi-file", "--save-settings", first});
  ASSERT_EQ(saving.status, 0) << saving.errors;
  EXPECT_EQ(ReadFileBytes(ConfigFile()),
            "[Software\\Orlenvik\\Varnetta]\n"
            "UseLongBinFormat=No\nFrontAnalyse=Yes\nFrontAliasing=Yes\nFrontLevels=No\nIgnoreCRC=No\n"
            "IgnoreErrors=No\nStoreWorkLog=No\nMultiFile=Yes\nDeepRecovery=Yes\nTuneScatter=3\nDeltaImpulse=0.3\n");

  const std::string second = AddRecording("second", twoFiles);
  // No options are given, so MultiFile=Yes can only come from the store written by the first run.
  // The two segment heads and both saved files prove that it was read.
  const RunResult reusing = Run({second});
  ASSERT_EQ(reusing.status, 0) << reusing.errors;
  EXPECT_TRUE(HasSegmentHeads(ListLogOf(second))) << ListLogOf(second);
  for (const TapeRecord& record : twoFiles) {
    SCOPED_TRACE(BinNameOf(record));
    EXPECT_TRUE(BinHolds(dir / "second" / BinNameOf(record), record));
  }
}

// The failed save is reported after decoding, so the bins and the list log must still be complete.
// Because of -q, the save message is the whole of standard error, and the exit status of 1 comes
// from the save alone.
TEST_F(CommandLine, ASaveThatFailsEndsTheRunWithOneAfterTheDecoding) {
  // A regular file where the settings folder would be.
  WriteFileBytes(dir / "not-a-folder", "x");
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string message;
  };
  // The first case points XDG_CONFIG_HOME at a regular file, so the settings folder under it
  // cannot be created. The second case passes the names alone, and its expected message says
  // neither variable is set to an absolute path.
  const Case cases[] = {
      {"the settings folder cannot be made",
       {"XDG_CONFIG_HOME=" + (dir / "not-a-folder").string(), "HOME=" + (dir / "home").string()},
       "varnetta-cli: cannot save the settings to " + (dir / "not-a-folder" / "Orlenvik" / "Varnetta.conf").string() +
           ": " + (dir / "not-a-folder").string() + " is not a folder\n"},
      {"no settings folder is known", {"XDG_CONFIG_HOME", "HOME"},
       "varnetta-cli: cannot save the settings: no settings folder is known (neither XDG_CONFIG_HOME nor HOME is set "
       "to an absolute path)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's bins are cleared first. Otherwise a name already taken would be
    // numbered, as with ONE(1).bin, and stale files could satisfy BinHolds.
    std::filesystem::remove_all(dir / "tapes");
    const std::string recording = AddRecording("tapes", twoFiles);
    const RunResult run = RunIn(c.environment, {"-q", "--multi-file", "--save-settings", recording});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, c.message);
    for (const TapeRecord& record : twoFiles) {
      SCOPED_TRACE(BinNameOf(record));
      EXPECT_TRUE(BinHolds(dir / "tapes" / BinNameOf(record), record));
    }
    EXPECT_TRUE(HasSegmentHeads(ListLogOf(recording)));
  }
  // The regular file standing in the folder's way must not be replaced or changed by the attempt
  // to make the folder.
  EXPECT_EQ(ReadFileBytes(dir / "not-a-folder"), "x");
}

TEST_F(CommandLine, ASettingsFileThatMustNotBeReplacedIsNamedWithWhy) {
  const std::filesystem::path folder = ConfigFile().parent_path();
  const std::string old = "[Software\\Orlenvik\\Varnetta]\nMultiFile=Yes\n";
  struct Case {
    const char* name;
    bool readOnly;         // else a link to nothing
    std::string whyNot;
  };
  const Case cases[] = {
      {"a read-only file", true, "it is read-only"},
      {"a link to nothing", false, "it is a symbolic link to ../../nowhere/Varnetta.conf, which does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the previous case's read-only file needs write permission only on its folder, so
    // remove_all succeeds. This also clears a leftover link before create_symlink, which would
    // fail on an existing name.
    std::filesystem::remove_all(dir / "config");
    std::filesystem::create_directories(folder);
    if (c.readOnly) {
      WriteFileBytes(ConfigFile(), old);
      std::filesystem::permissions(ConfigFile(), std::filesystem::perms::owner_read);
    } else {
      // The link is relative and its target does not exist. The test later checks that saving did
      // not follow the link and create the folder it points into.
      std::filesystem::create_symlink("../../nowhere/Varnetta.conf", ConfigFile());
    }
    // No recording is given, so the status of 1 comes from the refused save alone. The message
    // must name the file and give the specific reason.
    const RunResult run = Run({"--multi-file", "--save-settings", "--show-settings"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "varnetta-cli: cannot save the settings to " + ConfigFile().string() + ": " + c.whyNot + "\n");
    if (c.readOnly) {
      EXPECT_EQ(ReadFileBytes(ConfigFile()), old);
    } else {
      EXPECT_TRUE(std::filesystem::is_symlink(ConfigFile()));
      EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    }
  }
}

// The valid header and MultiFile=Yes sit at the start of the file. Even so, the whole file is
// dropped, because it is over the limit, and MultiFile is shown as the default No.
TEST_F(CommandLine, AnOversizedSettingsFileIsToldOnceAndTheDefaultsAreUsed) {
  std::filesystem::create_directories(ConfigFile().parent_path());
  std::string huge = "[Software\\Orlenvik\\Varnetta]\nMultiFile=Yes\n";
  // 1 << 20 is 1048576; padding with newlines to 1048577 bytes puts the file exactly one byte over
  // the limit.
  huge.resize((1 << 20) + 1, '\n');
  WriteFileBytes(ConfigFile(), huge);
  const RunResult run = Run({"--show-settings"});
  // A store that is too large is not fatal: the status stays 0. Standard error must hold the
  // message exactly once and nothing else.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "varnetta-cli: cannot read the settings from " + ConfigFile().string() +
                            ": it is larger than 1048576 bytes, the most a settings file may hold; "
                            "the defaults are used instead\n");
  EXPECT_NE(run.output.find("\nMultiFile=No\t(default)\n"), std::string::npos) << run.output;
}

TEST_F(CommandLine, AValueTooLongToBeReadBackIsRefusedAndNothingSaved) {
  // "0.3" plus 257 zeros is 260 characters, one over the 259 limit. The value is still a valid
  // number, so only its length is refused.
  const std::string value = "0.3" + std::string(257, '0');
  const RunResult run = Run({"--set", "DeltaImpulse=" + value, "--save-settings", "--show-settings"});
  // Status 2 marks a refused option rather than a failed run. The store must not exist afterwards,
  // even though --save-settings was given.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("varnetta-cli: invalid value for DeltaImpulse: 260 characters long, more than the 259 the "
                            "settings store can read back\n"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
}

TEST_F(CommandLine, StoredValuesAreReadAsIniReadersReadThem) {
  std::filesystem::create_directories(ConfigFile().parent_path());
  // The section name differs in case, and the key has leading spaces, spaces around '=', and a
  // trailing space and tab. Two segments can appear only if this line is still read as
  // MultiFile=Yes.
  WriteFileBytes(ConfigFile(), "[software\\orlenvik\\VARNETTA]\n  multifile = Yes \t\n");
  const std::string recording = AddRecording("tapes", twoFiles);
  const RunResult run = Run({recording});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(HasSegmentHeads(ListLogOf(recording))) << ListLogOf(recording);
}

TEST_F(CommandLine, OptionsWithoutSaveSettingsHoldForTheirRunOnly) {
  // Nothing stored yet: a run with options stores nothing.
  const std::string first = AddRecording("first", twoFiles);
  const RunResult once = Run({"--multi-file", first});
  ASSERT_EQ(once.status, 0) << once.errors;
  EXPECT_TRUE(HasSegmentHeads(ListLogOf(first)));
  EXPECT_FALSE(std::filesystem::exists(ConfigFile()));

  // Stored settings: a run with other options leaves them as they are.
  const TapeRecord single = SampleTapeRecord("SOLO", 250, 3);
  const RunResult saving = Run({"--long-bin", "--save-settings", AddRecording("second", {single})});
  ASSERT_EQ(saving.status, 0) << saving.errors;
  const std::string stored = ReadFileBytes(ConfigFile());
  ASSERT_NE(stored.find("UseLongBinFormat=Yes\n"), std::string::npos) << stored;
  // --short-bin overrides the stored long format for this run only. The short format adds 4 bytes
  // to the data, so the size check shows which format was used.
  const RunResult other = Run({"--multi-file", "--short-bin", AddRecording("third", {single})});
  ASSERT_EQ(other.status, 0) << other.errors;
  // The store is compared byte for byte, so neither --multi-file nor --short-bin may leak into it.
  EXPECT_EQ(ReadFileBytes(ConfigFile()), stored);
  EXPECT_EQ(std::filesystem::file_size(dir / "third" / BinNameOf(single)), 4 + single.data.size());

  // The next run without options has the stored settings, not the one-off ones.
  const std::string fourth = AddRecording("fourth", twoFiles);
  const RunResult plain = Run({fourth});
  ASSERT_EQ(plain.status, 0) << plain.errors;
  EXPECT_FALSE(HasSegmentHeads(ListLogOf(fourth))) << ListLogOf(fourth);
  // The long format stored by the second run adds 22 bytes. This size, together with the missing
  // second segment, shows that the fourth run took the store rather than the third run's options.
  EXPECT_EQ(std::filesystem::file_size(dir / "fourth" / BinNameOf(twoFiles[0])), 22 + twoFiles[0].data.size());
}

TEST_F(CommandLine, AnInterruptDuringADecodeEndsTheRunWith130AndNoPartialOutput) {
using testing::WriteFileBytes;
  // A short tape file, then one whose decode takes long: the interrupt comes
  // once the first pass of the second's sweep has reported its name.
  const std::vector<TapeRecord> records = {SampleTapeRecord("SHORT", 300, 6), SampleTapeRecord("LONG", 65535, 7)};
  const std::string recording = AddRecording("tapes", records);
  const std::filesystem::path folder = dir / "tapes";
  struct Row {
    const char* name;
    int signalNumber;
    bool twice;  // a second one right after: the program ends at once
  };
  const Row rows[] = {
      {"SIGINT", SIGINT, false}, {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}, {"SIGINT twice", SIGINT, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Bins and logs from the previous row are removed, keeping only the recording. Otherwise files
    // from an earlier signal could pass or fail this row's checks.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".wav") std::filesystem::remove(entry.path());
    }

    const std::unique_ptr<ChildProcess> child = Start({"-v", "--multi-file", recording});
    ASSERT_TRUE(child->Started());
    // The interrupt is timed by the verbose work log. The name line for LONG shows that SHORT's
    // part is done and LONG's decode has begun.
    ASSERT_TRUE(child->WaitForOutput("Имя: \"LONG", kRunLimit)) << child->output;
    child->Signal(row.signalNumber);
    if (row.twice) child->Signal(row.signalNumber);
    // Each signal must give the same status of 130; a second signal must do so too, without
    // waiting for the decode to wind down.
    EXPECT_EQ(child->Wait(kRunLimit), 130) << ReadFileBytes(dir / "stderr.txt");

    // The second sweep was cut short: no summary of it, nor of the tape.
    const std::string listLog = ListLogOf(recording);
    // Since LONG was never finished, neither log may hold a second segment entry or the
    // end-of-tape line.
    EXPECT_EQ(listLog.find("\t(02, "), std::string::npos) << listLog;
    EXPECT_EQ(listLog.find(EncodeLogText(ListLogEndOfTape())), std::string::npos) << listLog;
    EXPECT_EQ(ReadFileBytes(LogsBeside(recording).recording.path).find(EncodeLogText(RecordingLogSegmentPrefix(2))),
              std::string::npos);
    // What was saved is whole, and nothing is left under a temporary name.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      // Any file under the temporary prefix means an interrupted write was left behind.
      EXPECT_FALSE(entry.path().filename().string().starts_with(".varnetta-")) << entry.path();
      if (entry.path().extension() != ".bin") continue;
      SCOPED_TRACE(entry.path().filename().string());
      // Every .bin present must match one record in full. SHORT may have been saved, but a partial
      // LONG must never appear.
      EXPECT_TRUE(BinHolds(entry.path(), records[0]) || BinHolds(entry.path(), records[1]));
    }
  }
}

// A recording cut short while it is decoded: what was read is kept, the
// summary and the exit status say where the reading failed and why. The
// program is held at a known piece by not reading its work log, whose pipe
// then fills, while the file is cut well after that piece.
TEST_F(CommandLine, ARecordingCutWhileItIsDecodedIsToldIncomplete) {
  std::vector<TapeRecord> records;
  // The forty files F0 to F39 each get a different seed, so BinHolds can tell their contents
  // apart.
  for (int i = 0; i < 40; ++i) records.push_back(SampleTapeRecord("F" + std::to_string(i), 200, static_cast<std::uint8_t>(i + 1)));
  const std::string recording = AddRecording("tapes", records);
  const std::unique_ptr<ChildProcess> child = Start({"-v", "--multi-file", recording});
  ASSERT_TRUE(child->Started());
  // The trailing space matters because names are padded with spaces: "F1 " matches F1 but not F10
  // to F19. From here on the work log is not read, so the full pipe holds the program near F1.
  ASSERT_TRUE(child->WaitForOutput("Имя: \"F1 ", kRunLimit)) << child->output;
  // Cutting to nine tenths of the size puts the cut well past F1, so the program meets it only
  // after it resumes.
  std::filesystem::resize_file(recording, std::filesystem::file_size(recording) * 9 / 10);
  EXPECT_EQ(child->Wait(kRunLimit), 1);
  const std::string errors = ReadFileBytes(dir / "stderr.txt");
  EXPECT_NE(errors.find("  incomplete: the recording could not be read from "), std::string::npos) << errors;
  EXPECT_NE(errors.find("cut short"), std::string::npos) << errors;
  EXPECT_NE(errors.find(", 1 could not be read to the end"), std::string::npos) << errors;
  // F0 was decoded before the cut and must be kept whole beside the recording, even though the run
  // ends with status 1.
  EXPECT_TRUE(BinHolds(std::filesystem::path(recording).parent_path() / BinNameOf(records[0]), records[0]));
}

}  // namespace
}  // namespace varnetta
