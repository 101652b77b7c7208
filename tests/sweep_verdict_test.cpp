// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/PassVerdict.h"
#include "support/StagedWorkLog.h"
#include "support/TapeRecords.h"
#include "support/TempDir.h"

namespace varnetta {
namespace {

using testing::DecodedRecord;
using testing::DirectoryContents;
using testing::StagedWorkLog;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

class ActOnRecognitionTest : public ::testing::Test {
 protected:
  // Builds a fresh PassOutput on every call, so a new outDir or settings value that a test sets
  // applies to the next call. An empty optional becomes a null data pointer, which is the case
  // where the pass read no bytes.
  void Act(RecognitionStage stage, const TapeFile& record, const std::optional<Bytes>& data) {
    ActOnRecognition(PassOutput{settings, outDir, report, tallies}, stage, record, data ? &*data : nullptr);
  }

  // Lists only the fixture's own directory, not outDir, so a test that redirects outDir must read
  // its own directory instead.
  std::vector<std::string> WrittenFiles() const {
    std::vector<std::string> names;
    for (const auto& [name, content] : DirectoryContents(dir.path())) names.push_back(name);
    return names;
  }

  TempDir dir;
  // Declared after dir, so dir is already constructed when its path is taken here.
  std::filesystem::path outDir = dir.path();
  AppSettings settings;
  StagedWorkLog report;
  SweepTallies tallies;
};

// One case of the table: the two setting flags, what the pass returned, the expected report lines
// (pane), the files left in the output directory, and the expected saved and failure tallies.
struct VerdictRow {
  const char* name;
  bool ignoreCrc;
  bool ignoreErrors;
  RecognitionStage stage;
  TapeFile record;
  std::optional<Bytes> data;  // the bytes the pass read itself
  std::vector<std::string> pane;
  std::vector<std::string> files;
  Tally saved;
  Tally failures;
};

TEST_F(ActOnRecognitionTest, FollowsTheVerdictOfThePass) {
  const Bytes hello = {1, 2, 3};
  // Only the last byte differs, so a checksum taken over misread no longer matches the record's
  // checksum of 6 (1 + 2 + 3).
  const Bytes misread = {1, 2, 4};
  const TapeFile good = DecodedRecord("HELLO", 0x0200, hello);
  TapeFile noChecksum = good;  // data read, the checksum never reached
  // 0xFFFF marks a checksum that was never read, and the tallies below carry it through unchanged.
  noChecksum.checksum = 0xFFFF;
  TapeFile afterHeader = noChecksum;  // stopped between header and data
  // A dataStart of -1 marks that the data was never reached.
  afterHeader.dataStart = -1;
  TapeFile beforeHeader;
  beforeHeader.tuneStart = 0;
  TapeFile empty = DecodedRecord("EMPTY", 0x0200, {});  // the header says 0 bytes
  empty.checksum = 0xFFFF;
  using enum RecognitionStage;

  const std::string success = "[Успешное распознавание.] ";
  const std::string crcIgnored = "[Ошибка КС. ИГНОРИРУЕТСЯ!] ";
  const std::string crc = "[Ошибка КС.] ";
  const std::string fault = "[Ошибка распознавания.] ";
  // A tally entry holds a name, a count, the address, the length and the checksum. A saved entry
  // uses the file name and a failure entry uses the record name.
  const TallyEntry helloSaved = {"HELLO.bin", 1, 0x0200, 3, 6};
  const TallyEntry helloFailed = {"HELLO", 1, 0x0200, 3, 6};
  const TallyEntry helloFailedUnread = {"HELLO", 1, 0x0200, 3, 0xFFFF};

  // Across the rows, IgnoreCRC changes the outcome only when the checksum differs, and without
  // IgnoreErrors a failed pass writes nothing. With IgnoreErrors a failure is saved under a
  // _BADRecognize name only when the pass has data; otherwise the report ends with a save error.
  const VerdictRow rows[] = {
      {"checksum matches",
       false,
       false,
       Complete,
       good,
       hello,
       {success + "Успешное распознавание.\r\n", success + "Файл сохранён.\r\n"},
       {"HELLO.bin"},
       {helloSaved},
       {}},
      {"checksum matches under IgnoreCRC: no suffix",
       true,
       false,
       Complete,
       good,
       hello,
       {success + "Успешное распознавание.\r\n", success + "Файл сохранён.\r\n"},
       {"HELLO.bin"},
       {helloSaved},
       {}},
      {"checksum differs under IgnoreCRC",
       true,
       false,
       Complete,
       good,
       misread,
       {crcIgnored + "Ошибка КС. ИГНОРИРУЕТСЯ!\r\n", crcIgnored + "Файл сохранён.\r\n"},
       {"HELLO_BadCRC.bin"},
       {{"HELLO_BadCRC.bin", 1, 0x0200, 3, 6}},
       {}},
      {"checksum differs", false, false, Complete, good, misread, {crc + "Ошибка КС.\r\n"}, {}, {}, {helloFailed}},
      {"stopped in the checksum under IgnoreErrors",
       false,
       true,
       Checksum,
       noChecksum,
       hello,
       {fault + "Ошибка распознавания.\r\n", fault + "Неверно опознанный файл сохранён.\r\n"},
       {"HELLO_BADRecognize.bin"},
       {{"HELLO_BADRecognize.bin", 1, 0x0200, 3, 0xFFFF}},
       {helloFailedUnread}},
      {"stopped in the checksum",
       false,
       false,
       Checksum,
       noChecksum,
       hello,
       {fault + "Ошибка распознавания.\r\n"},
       {},
       {},
       {helloFailedUnread}},
      {"stopped after the header, under IgnoreErrors",
       true,
       true,
       ThirdSync,
       afterHeader,
       std::nullopt,
       {fault + "Ошибка распознавания.\r\n", fault + "Ошибка сохранения файла.\r\n"},
       {},
       {},
       {helloFailedUnread}},
      {"stopped before the header, under IgnoreErrors",
       true,
       true,
       FirstMarker,
       beforeHeader,
       std::nullopt,
       {fault + "Ошибка распознавания.\r\n", fault + "Ошибка сохранения файла.\r\n"},
       {},
       {},
       {{"Нераспознано", 1, 0xFFFF, 0xFFFF, 0xFFFF}}},
      {"a header of length 0 leaves nothing to save, under IgnoreErrors",
       false,
       true,
       DataLength,
       empty,
       std::nullopt,
       {fault + "Ошибка распознавания.\r\n", fault + "Ошибка сохранения файла.\r\n"},
       {},
       {},
       {{"EMPTY", 1, 0x0200, 0, 0xFFFF}}},
  };
  // Each row gets a fresh directory and cleared tallies and report, so files and counts from one
  // row cannot leak into the next. Both flags are rewritten every time.
  for (const VerdictRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir rowDir;
    outDir = rowDir.path();
    tallies = {};
    report.lines.clear();
    settings.IgnoreCRC = row.ignoreCrc ? 1 : 0;
    settings.IgnoreErrors = row.ignoreErrors ? 1 : 0;

    Act(row.stage, row.record, row.data);

    EXPECT_EQ(report.lines, row.pane);
    std::vector<std::string> files;
    // Reads rowDir directly, because WrittenFiles looks at the fixture's directory.
    for (const auto& [name, content] : DirectoryContents(rowDir.path())) files.push_back(name);
    EXPECT_EQ(files, row.files);
    EXPECT_EQ(tallies.saved, row.saved);
    EXPECT_EQ(tallies.failures, row.failures);
  }
}

// Both records carry the unread checksum 0xFFFF, so the second is taken as a repeat of the first
// among saved files. No second file is written and the count of ONE's entry rises to 2, while the
// failures keep two separate entries.
TEST_F(ActOnRecognitionTest, FailuresWithoutChecksumShareTheUnreadChecksumAsKey) {
  settings.IgnoreErrors = 1;
  settings.UseLongBinFormat = 1;
  TapeFile first = DecodedRecord("ONE", 0x0100, {7});
  first.checksum = 0xFFFF;
  TapeFile second = DecodedRecord("TWO", 0x0300, {8, 8});
  second.checksum = 0xFFFF;

  Act(RecognitionStage::Checksum, first, Bytes{7});
  Act(RecognitionStage::Checksum, second, Bytes{8, 8});

  EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"ONE_BADRecognize.bin"});
  // With the long format the file is 23 bytes: address 0x0100 and length 1 as little-endian 16-bit
  // values, the name padded with spaces to 16 bytes, the data byte and the checksum. The explicit
  // length is needed because the literal starts with a zero byte.
  EXPECT_EQ(ReadFileBytes(dir / "ONE_BADRecognize.bin"),
            std::string("\x00\x01\x01\x00ONE             \x07\xFF\xFF", 23));
  EXPECT_EQ(tallies.saved, (Tally{{"ONE_BADRecognize.bin", 2, 0x0100, 1, 0xFFFF}}));
  EXPECT_EQ(tallies.failures, (Tally{{"ONE", 1, 0x0100, 1, 0xFFFF}, {"TWO", 1, 0x0300, 2, 0xFFFF}}));
  // The repeat counts as saved.
  EXPECT_EQ(report.lines.back(), "[Ошибка распознавания.] Неверно опознанный файл сохранён.\r\n");
}

// A file already on disk is never overwritten. The first pass writes HELLO(1).bin, and the second
// pass, matching it, only raises its count to 2.
TEST_F(ActOnRecognitionTest, TheSameFileFromTwoPassesIsWrittenOnce) {
  const Bytes data = {1, 2, 3};
  const TapeFile record = DecodedRecord("HELLO", 0x0200, data);
  WriteFileBytes(dir / "HELLO.bin", "earlier");

  Act(RecognitionStage::Complete, record, data);
  Act(RecognitionStage::Complete, record, data);

  EXPECT_EQ(WrittenFiles(), (std::vector<std::string>{"HELLO(1).bin", "HELLO.bin"}));
  EXPECT_EQ(ReadFileBytes(dir / "HELLO.bin"), "earlier");
  EXPECT_EQ(tallies.saved, (Tally{{"HELLO(1).bin", 2, 0x0200, 3, 6}}));
  EXPECT_EQ(report.lines.back(), "[Успешное распознавание.] Файл сохранён.\r\n");
}

TEST_F(ActOnRecognitionTest, AFileThatCannotBeSavedIsReportedSo) {
  // Pointing outDir at a directory that does not exist makes the write fail. The report still
  // carries the success prefix, and neither tally records the record.
  outDir = dir / "missing";
  const Bytes data = {1, 2, 3};
  Act(RecognitionStage::Complete, DecodedRecord("HELLO", 0x0200, data), data);
  EXPECT_EQ(report.lines.back(), "[Успешное распознавание.] Ошибка сохранения файла.\r\n");
  EXPECT_TRUE(tallies.saved.empty());
  EXPECT_TRUE(tallies.failures.empty());
}

}  // namespace
}  // namespace varnetta
