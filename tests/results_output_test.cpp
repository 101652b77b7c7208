// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/FileNameRules.h"
#include "results/BinLayout.h"
#include "results/OutputNames.h"
#include "results/TapeFileOutput.h"
#include "results/UniquePath.h"
#include "support/TapeRecords.h"
#include "support/TempDir.h"

#if !defined(_WIN32)
#include "support/FileSizeLimit.h"
#endif

namespace varnetta {
namespace {

using testing::DecodedRecord;
using testing::DirectoryContents;
using testing::NameOf;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

// The tape name as read, the suffix that goes before the extension, and the file name expected
// before the platform's rules.
struct NameRow {
  const char* name;
  std::string_view tapeName;
  std::string_view suffix;
  std::string_view fileName;
};

// BinFileName reads the tape name as KOI-8R with pseudographics, so 0xA1 gives "┴" and 0x7F gives
// "■". It trims white space at both ends and keeps inner spaces. It turns '/' and '\' into '.' and
// turns ':' and <>|?* into '_'. It then appends the suffix and ".bin". A name with nothing but
// NULs, control bytes or spaces before its first NUL becomes "noname", so "\0GAME" gives
// "noname.bin".
TEST(OutputNames, FileNameFromTheTapeName) {
  const NameRow rows[] = {
      {"plain", "HELLO", "", "HELLO.bin"},
      {"white space at both ends", "  HI  THERE", "", "HI  THERE.bin"},
      // A blank name would give a hidden ".bin", numbered ".bin(1)".
      {"sixteen spaces", "", "", "noname.bin"},
      {"NULs", std::string_view("\0\0\0\0", 4), "", "noname.bin"},
      {"a NUL first", std::string_view("\0GAME", 5), "", "noname.bin"},
      {"control bytes and spaces", "\x01\x1F \x80\x9F\t", "", "noname.bin"},
      {"a dot inside", "GAME.OVL", "", "GAME.OVL.bin"},
      {"separators and a colon", "A/B\\C:D", "", "A.B.C_D.bin"},
      {"characters a file name cannot hold", "<a>|b?*", "", "_a__b__.bin"},
      {"the double quote is kept", "SAY \"HI\"", "", "SAY \"HI\".bin"},
      {"a device name of Windows", "CON", "", "CON.bin"},
      {"a dot name", "..", "", "...bin"},
      {"KOI8-R Cyrillic", "\xF0\xF2\xEF\xE7\xE1", "", "ПРОГА.bin"},
      {"pseudographics", "\xA1\x7F", "", "┴■.bin"},
      {"a checksum suffix", "HELLO", "_BadCRC", "HELLO_BadCRC.bin"},
      {"a blank name with a suffix", "", "_BADRecognize", "noname_BADRecognize.bin"},
  };
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Then the platform's own rules (on Windows: no double quote, no device name).
    EXPECT_EQ(BinFileName(NameOf(row.tapeName), row.suffix), PlatformFileName(row.fileName));
  }
}

// FailureLabel gives "Нераспознано" for a record that was never read, and otherwise the trimmed
// tape name with no character replaced. Unlike BinFileName, it leaves a blank name empty.
TEST(OutputNames, FailureLabels) {
  TapeFile unread;
  EXPECT_EQ(FailureLabel(unread), "Нераспознано");
  TapeFile named = DecodedRecord("  A/B:C?  ", 0, {});
  EXPECT_EQ(FailureLabel(named), "A/B:C?");  // trimmed, nothing replaced
  TapeFile blank = DecodedRecord("", 0, {});
  EXPECT_EQ(FailureLabel(blank), "");
}

// MakeUniquePath keeps the wanted name when nothing of that name exists. Otherwise it tries "(1)",
// "(2)" and so on before the last extension and takes the first free one, so a gap at (1) is
// reused. A dot that starts the name opens no extension, so ".bin" becomes ".bin(1)".
TEST(UniquePath, NumbersTheWantedNameUntilNothingIsThere) {
  struct Row {
    const char* name;
    std::vector<std::string> present;
    std::string wanted;
    std::string chosen;
  };
  const Row rows[] = {
      {"free", {"OTHER.bin"}, "HELLO.bin", "HELLO.bin"},
      {"taken once", {"HELLO.bin"}, "HELLO.bin", "HELLO(1).bin"},
      {"numbers do not pile up", {"HELLO.bin", "HELLO(1).bin"}, "HELLO.bin", "HELLO(2).bin"},
      {"a gap is used", {"HELLO.bin", "HELLO(2).bin"}, "HELLO.bin", "HELLO(1).bin"},
      {"only a numbered form present", {"HELLO(1).bin"}, "HELLO.bin", "HELLO.bin"},
      {"a leading dot is no extension", {".bin"}, ".bin", ".bin(1)"},
      {"the last dot starts the extension", {"GAME.OVL.bin"}, "GAME.OVL.bin", "GAME.OVL(1).bin"},
      {"no extension", {"README"}, "README", "README(1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh directory, so one row's files cannot take names in the next.
    TempDir dir;
    for (const std::string& name : row.present) WriteFileBytes(dir / name, "x");
    EXPECT_EQ(MakeUniquePath(dir / row.wanted), dir / row.chosen);
  }
}

// Any directory entry occupies a name, a directory or a dangling link alike, because the link is
// not followed when checking. WriteUniqueFile then creates the numbered name, so the link's target
// is never made.
TEST(UniquePath, DirectoriesAndLinksTakeANameToo) {
  TempDir dir;
  std::filesystem::create_directory(dir / "D.bin");
  EXPECT_EQ(MakeUniquePath(dir / "D.bin"), dir / "D(1).bin");
#if defined(_WIN32)
  // The directory case has already run, and only the link part is skipped.
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  std::filesystem::create_symlink(dir / "nowhere", dir / "L.bin");
  EXPECT_EQ(MakeUniquePath(dir / "L.bin"), dir / "L(1).bin");
  EXPECT_EQ(WriteUniqueFile(dir / "L.bin", Bytes{1}).path, dir / "L(1).bin");
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));  // the link was not followed
}

// When a name's existence cannot be settled, here because resolving the path meets ELOOP, no name
// is chosen. The write then reports the system's message for that error and no path.
TEST(UniquePath, NoNameWhenTheTestCannotTell) {
#if defined(_WIN32)
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  TempDir dir;
  // Every path through a link to itself fails with a loop, not with "not found".
  std::filesystem::create_directory_symlink("loop", dir / "loop");
  EXPECT_EQ(MakeUniquePath(dir / "loop" / "HELLO.bin"), std::nullopt);
  const UniqueFileWrite written = WriteUniqueFile(dir / "loop" / "HELLO.bin", Bytes{1});
  EXPECT_FALSE(written.path);
  EXPECT_EQ(written.failure, std::error_code(ELOOP, std::generic_category()).message());
}

// A directory in which HELLO.bin and HELLO(1).bin ... HELLO(9999).bin exist.
void TakeAllNumbers(const TempDir& dir) {
  WriteFileBytes(dir / "HELLO.bin", "taken");
  // Numbers run from 1 to kHighestUniqueNumber inclusive, leaving no free candidate for HELLO.bin.
  for (int n = 1; n <= kHighestUniqueNumber; ++n)
    WriteFileBytes(dir / ("HELLO(" + std::to_string(n) + ").bin"), "taken");
}

// With every candidate taken, the failure names the last one tried. Comparing with the earlier
// listing shows that the write left nothing behind.
TEST(UniquePath, NoNameWhenAllNumbersAreTaken) {
  TempDir dir;
  TakeAllNumbers(dir);
  EXPECT_EQ(MakeUniquePath(dir / "HELLO.bin"), std::nullopt);
  const auto before = DirectoryContents(dir.path());
  const UniqueFileWrite written = WriteUniqueFile(dir / "HELLO.bin", Bytes{1});
  EXPECT_FALSE(written.path);
  EXPECT_EQ(written.failure, "every name up to HELLO(9999).bin is taken");
  EXPECT_EQ(DirectoryContents(dir.path()), before);  // no staged file left
}

// The short layout is address 0x1234 as 34 12, length 3 as 03 00, then the data: 7 bytes. The long
// layout is the same header, the 16-byte name padded with spaces, the data and the record's
// checksum as EF BE: 4 + 16 + 3 + 2 = 25 bytes.
TEST(BinLayout, ShortAndLongLayoutsByteForByte) {
  TapeFile record = DecodedRecord("HELLO", 0x1234, {0x01, 0x02, 0xFF});
  record.checksum = 0xBEEF;  // as read from the tape, whatever the data
  const Bytes data = {0x01, 0x02, 0xFF};
  EXPECT_EQ(EncodeBinFile(record, data, false), (Bytes{0x34, 0x12, 0x03, 0x00, 0x01, 0x02, 0xFF}));
  EXPECT_EQ(EncodeBinFile(record, data, true),
            (Bytes{0x34, 0x12, 0x03, 0x00, 'H', 'E', 'L', 'L',  'O',  ' ',  ' ',  ' ', ' ',
                   ' ',  ' ',  ' ',  ' ',  ' ', ' ', ' ', 0x01, 0x02, 0xFF, 0xEF, 0xBE}));
}

// The header length comes from the record, here 4, not from the data passed. Two bytes are padded
// with zeros to four, and six are cut to four.
TEST(BinLayout, DataTheRecognitionDidNotReachIsZero) {
  TapeFile record = DecodedRecord("X", 0x0100, {1, 2, 3, 4});
  EXPECT_EQ(EncodeBinFile(record, Bytes{9, 8}, false), (Bytes{0x00, 0x01, 0x04, 0x00, 9, 8, 0, 0}));
  EXPECT_EQ(EncodeBinFile(record, Bytes{9, 8, 7, 6, 5, 4}, false), (Bytes{0x00, 0x01, 0x04, 0x00, 9, 8, 7, 6}));
}

// Save calls SaveTapeFile with the fixture's settings, keeps the full result in last and returns
// whether it saved. SaveTapeFile extends the tally in saved, so counts carry over between calls
// until the tally is cleared.
class SaveTapeFileTest : public ::testing::Test {
 protected:
  bool Save(std::string_view suffix, const TapeFile& record, const Bytes* data) {
    last = SaveTapeFile(saved, outDir, longLayout, suffix, record, data);
    return last.saved;
  }

  TempDir dir;
  // dir is declared before outDir, so it already exists when outDir takes its path.
  std::filesystem::path outDir = dir.path();
  bool longLayout = false;
  Tally saved;
  TapeFileSave last;
};

struct SavePass {
  TapeFile record;
  // Absent data is passed to Save as a null pointer.
  std::optional<Bytes> data;
  std::string_view suffix;
  bool saved;  // the expected result
};

// Names in present that end with '/' are made as directories, the rest as files holding "keep "
// and their name.
struct SaveRow {
  const char* name;
  std::vector<std::string> present;
  std::vector<SavePass> passes;
  Tally savedTally;
};

// What the first pass that saved the entry's checksum writes, short layout.
std::string FirstWriting(const SaveRow& row, const TallyEntry& entry) {
  for (const SavePass& pass : row.passes) {
    // Passes are matched to an entry by checksum, since each checksum gets one tally entry. With
    // no match the result is empty.
    if (pass.data && pass.record.checksum == entry.checksum) {
      const Bytes bytes = EncodeBinFile(pass.record, *pass.data, false);
      return std::string(bytes.begin(), bytes.end());
    }
  }
  return {};
}

// Each checksum is written once, under a free name built from the first pass that brings it. A
// later pass with the same checksum only raises the count, even under another tape name or after a
// faulty read was written first as HELLO_BadCRC.bin. A pass without data saves nothing and leaves
// the tally as it was. An entry's name is the file name actually chosen, and its length and
// checksum follow the record, e.g. 3 and 6 for hello's bytes 1, 2, 3.
TEST_F(SaveTapeFileTest, WritesEachTapeChecksumOnceUnderAFreeName) {
  const Bytes hello = {1, 2, 3};
  const Bytes other = {3, 2, 1};  // same checksum as hello
  const Bytes game = {0x10, 0x20};
  const TapeFile helloFile = DecodedRecord("HELLO", 0x0200, hello);
  const TapeFile otherFile = DecodedRecord("OTHER", 0x0300, other);
  const Bytes helloMisread = {1, 2, 4};  // read with a checksum fault
  const SaveRow rows[] = {
      {"a new name", {}, {{helloFile, hello, "", true}}, {{"HELLO.bin", 1, 0x0200, 3, 6}}},
      {"HELLO.bin and HELLO(1).bin present",
       {"HELLO.bin", "HELLO(1).bin"},
       {{helloFile, hello, "", true}},
       {{"HELLO(2).bin", 1, 0x0200, 3, 6}}},
      {"sixteen spaces", {}, {{DecodedRecord("", 0, game), game, "", true}}, {{"noname.bin", 1, 0, 2, 0x30}}},
      {"sixteen spaces with an earlier run's files present",
       {".bin", "noname.bin"},
       {{DecodedRecord("", 0, game), game, "", true}},
       {{"noname(1).bin", 1, 0, 2, 0x30}}},
      {"a dot inside", {}, {{DecodedRecord("GAME.OVL", 0, game), game, "", true}}, {{"GAME.OVL.bin", 1, 0, 2, 0x30}}},
      {"a dot inside, taken",
       {"GAME.OVL.bin"},
       {{DecodedRecord("GAME.OVL", 0, game), game, "", true}},
       {{"GAME.OVL(1).bin", 1, 0, 2, 0x30}}},
      {"separators", {}, {{DecodedRecord("A/B\\C:D", 0, game), game, "", true}}, {{"A.B.C_D.bin", 1, 0, 2, 0x30}}},
      {"Cyrillic",
       {},
       {{DecodedRecord("\xF0\xF2\xEF\xE7\xE1", 0, game), game, "", true}},
       {{"ПРОГА.bin", 1, 0, 2, 0x30}}},
      {"pseudographics", {}, {{DecodedRecord("\xA1\x7F", 0, game), game, "", true}}, {{"┴■.bin", 1, 0, 2, 0x30}}},
      {"a directory of that name", {"HELLO.bin/"}, {{helloFile, hello, "", true}}, {{"HELLO(1).bin", 1, 0x0200, 3, 6}}},
      {"suffix", {}, {{helloFile, hello, "_BadCRC", true}}, {{"HELLO_BadCRC.bin", 1, 0x0200, 3, 6}}},
      {"the same file twice",
       {},
       {{helloFile, hello, "", true}, {helloFile, hello, "", true}},
       {{"HELLO.bin", 2, 0x0200, 3, 6}}},
      {"two files with one checksum",
       {},
       {{helloFile, hello, "", true}, {otherFile, other, "", true}},
       {{"HELLO.bin", 2, 0x0200, 3, 6}}},
      {"a bad checksum, then a good decode",
       {},
       {{helloFile, helloMisread, "_BadCRC", true}, {helloFile, hello, "", true}},
       {{"HELLO_BadCRC.bin", 2, 0x0200, 3, 6}}},
      {"no data", {}, {{helloFile, std::nullopt, "", false}}, {}},
      {"no data, then data",
       {},
       {{helloFile, std::nullopt, "", false}, {helloFile, hello, "", true}},
       {{"HELLO.bin", 1, 0x0200, 3, 6}}},
  };
  for (const SaveRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir rowDir;
    outDir = rowDir.path();
    // The fixture outlives the rows, so the tally and output directory are reset for each one.
    saved.clear();
    for (const std::string& name : row.present) {
      if (name.ends_with('/')) {
        std::filesystem::create_directory(rowDir / name);
      } else {
        WriteFileBytes(rowDir / name, "keep " + name);
      }
    }
    const auto before = DirectoryContents(rowDir.path());

    for (const SavePass& pass : row.passes) {
      EXPECT_EQ(Save(pass.suffix, pass.record, pass.data ? &*pass.data : nullptr), pass.saved);
    }

    EXPECT_EQ(saved, row.savedTally);
    // The expected listing is what was there before plus, for each tally entry, the bytes of its
    // first writing. It is sorted to compare with DirectoryContents.
    auto expected = before;
    for (const TallyEntry& entry : row.savedTally) expected.emplace_back(entry.name, FirstWriting(row, entry));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryContents(rowDir.path()), expected);  // presents unchanged, nothing else written
  }
}

// The name's KOI-8 bytes go into the file as they are, while the file name is decoded. The file is
// 4 + 16 + 2 + 2 = 24 bytes, with address 0x4000 as 00 40 and checksum 0x1234 as 34 12. The length
// is given explicitly because the expected bytes start with a NUL.
TEST_F(SaveTapeFileTest, LongLayoutOnDisk) {
  longLayout = true;
  TapeFile record = DecodedRecord("\xE9\xC7\xD2\xC1", 0x4000, {0xAA, 0x55});  // КОИ-8 "Игра"
  record.checksum = 0x1234;
  const Bytes data = {0xAA, 0x55};
  ASSERT_TRUE(Save("", record, &data));
  EXPECT_EQ(ReadFileBytes(dir / "Игра.bin"), std::string("\x00\x40\x02\x00"
                                                         "\xE9\xC7\xD2\xC1            "
                                                         "\xAA\x55\x34\x12",
                                                         24));
}

TEST_F(SaveTapeFileTest, NothingIsWrittenWhenAllNumbersAreTaken) {
  TakeAllNumbers(dir);
  const auto before = DirectoryContents(dir.path());
  const Bytes data = {1, 2, 3};
  EXPECT_FALSE(Save("", DecodedRecord("HELLO", 0, data), &data));
  EXPECT_EQ(last.failure, "every name up to HELLO(9999).bin is taken");
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(DirectoryContents(dir.path()), before);
}

// When the output directory cannot take a file, Save fails with the system error's text, leaves
// the tally empty and leaves the directory tree untouched, "plain" included. Root can write into
// the read-only directory, so that row runs only for other users.
TEST_F(SaveTapeFileTest, NothingIsWrittenWhereNoFileCanBeCreated) {
  WriteFileBytes(dir / "plain", "keep");
  struct Row {
    const char* name;
    std::filesystem::path recordingDir;
    bool mustFail;  // root may write where others may not
    int error;      // whose words the failure gives
  };
  std::vector<Row> rows = {
      {"the directory is a file", dir / "plain", true, ENOTDIR},
      {"the directory is missing", dir / "missing", true, ENOENT},
  };
#if !defined(_WIN32)
  // Links and directory permissions as POSIX systems have them.
  std::filesystem::create_directory_symlink("loop", dir / "loop");
  std::filesystem::create_directory(dir / "ro");
  // Read and search permission but no write permission, so creating a file fails with EACCES for
  // users other than root.
  std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  rows.push_back({"a loop of links", dir / "loop", true, ELOOP});
  rows.push_back({"a read-only directory", dir / "ro", ::geteuid() != 0, EACCES});
#endif
  const Bytes data = {1, 2, 3};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.mustFail) continue;
    outDir = row.recordingDir;
    const auto before = DirectoryContents(dir.path());
    EXPECT_FALSE(Save("", DecodedRecord("HELLO", 0, data), &data));
#if defined(_WIN32)
    EXPECT_FALSE(last.failure.empty());  // in the system's own words
#else
    // On POSIX the failure is exactly the generic message for the row's error.
    EXPECT_EQ(last.failure, std::error_code(row.error, std::generic_category()).message());
#endif
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(DirectoryContents(dir.path()), before);
    EXPECT_EQ(ReadFileBytes(dir / "plain"), "keep");
  }
}

#if !defined(_WIN32)
using testing::FileSizeLimit;

// While limit is in scope, writing past 100 bytes fails with EFBIG and no partial file remains.
// The block ends before the second Save, which then writes 4 header bytes plus 1000 data bytes.
TEST_F(SaveTapeFileTest, AFileThatCannotBeWrittenToTheEndIsRemoved) {
  const Bytes data(1000, 0x5A);
  const TapeFile record = DecodedRecord("BIG", 0, data);
  bool written = true;
  {
    FileSizeLimit limit(100);
    written = Save("", record, &data);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(last.failure, std::error_code(EFBIG, std::generic_category()).message());
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(DirectoryContents(dir.path()).empty());
  // The same file is written in full once it fits.
  EXPECT_TRUE(Save("", record, &data));
  EXPECT_EQ(ReadFileBytes(dir / "BIG.bin").size(), 1004u);
}
#endif

// NoteFailure keys on the trimmed label, counts each occurrence and keeps the address, length and
// checksum of the first record with that label. A record never read is counted under
// "Нераспознано" with 0xFFFF in all three. Entries keep the order of their first appearance.
TEST(NoteFailure, CountsEachLabelOnceWithTheFirstRecord) {
  Tally failures;
  TapeFile unread;
  TapeFile first = DecodedRecord("  HELLO", 0x0200, {1, 2, 3});
  TapeFile second = DecodedRecord("HELLO  ", 0x0300, {4});  // the same label after trimming
  NoteFailure(failures, unread);
  NoteFailure(failures, first);
  NoteFailure(failures, unread);
  NoteFailure(failures, second);
  const Tally expected = {{"Нераспознано", 2, 0xFFFF, 0xFFFF, 0xFFFF}, {"HELLO", 2, 0x0200, 3, 6}};
  EXPECT_EQ(failures, expected);
}

}  // namespace
}  // namespace varnetta
