// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/FileNameRules.h"
#include "common/FileOpening.h"
#include "common/OutputFiles.h"
#include "common/PathText.h"
#include "common/Utf8.h"
#include "support/TempDir.h"

namespace varnetta {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(WindowsSafeFileName, ReplacesWhatWindowsForbidsAndKeepsTheRest) {
  struct Row {
    const char* wanted;
    const char* safe;
  };
  // As the rows show, each forbidden character or control byte becomes one underscore, as do all
  // trailing dots and spaces ("GAME. ." gives "GAME___"); a device name before the first dot, in
  // any case and with spaces after it, gets an underscore after it ("Nul.GAME.bin", "AUX .bin");
  // COM10, CONSOLE, PRNX or lpt9_BadCRC are left alone; an empty name becomes "_".
  const Row rows[] = {
      {"HELLO.bin", "HELLO.bin"},
      {"ИГРА 2.bin", "ИГРА 2.bin"},
      {"SAY \"HI\".bin", "SAY _HI_.bin"},
      {"<>:\"/\\|?*", "_________"},
      {"A\x01" "B\x1F" "C.bin", "A_B_C.bin"},
      {"GAME.", "GAME_"},
      {"GAME. .", "GAME___"},
      {".bin(1)", ".bin(1)"},
      {"CON.bin", "CON_.bin"},
      {"con", "con_"},
      {"Nul.GAME.bin", "Nul_.GAME.bin"},
      {"AUX .bin", "AUX_ .bin"},
      {"COM1.bin", "COM1_.bin"},
      {"lpt9_BadCRC.bin", "lpt9_BadCRC.bin"},
      {"LPT9.bin", "LPT9_.bin"},
      {"CONOUT$.bin", "CONOUT$_.bin"},
      {"COM10.bin", "COM10.bin"},
      {"CONSOLE.bin", "CONSOLE.bin"},
      {"PRNX.bin", "PRNX.bin"},
      {"", "_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.wanted);
    EXPECT_EQ(WindowsSafeFileName(row.wanted), row.safe);
  }
}

// Names a tape can give that a platform may refuse or read as a device:
// each is written as a file of its own, which holds what was written.
TEST(PlatformFileName, GivesNamesUnderWhichFilesAreCreated) {
  TempDir dir;
  const char* const wanted[] = {"CON.bin", "nul.bin", "COM1.GAME.bin", "SAY \"HI\".bin", "GAME. ",
                                "ЛЕНТА.bin", "AUX"};
  for (const char* name : wanted) {
    SCOPED_TRACE(name);
    const std::string fileName = PlatformFileName(name);
    // Each name goes through a staged file: created in the directory, written, then published
    // under its final path.
    std::optional<StagedFile> staged = StagedFile::Create(dir.path());
    ASSERT_TRUE(staged);
    // The file holds its own wanted name, so reading it back shows which name landed where.
    const std::vector<std::uint8_t> bytes(name, name + std::string(name).size());
    ASSERT_TRUE(staged->Write(bytes));
    const fs::path path = dir.path() / PathFromUtf8(fileName);
    ASSERT_EQ(staged->Publish(path), StagedFile::Publication::Published) << fileName;
    EXPECT_EQ(testing::ReadFileBytes(path), name);
    EXPECT_TRUE(fs::is_regular_file(path));
  }
  // One file per name: no two names were made into the same file and no staged file was left
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), std::size(wanted));
}

TEST(Utf16, ConvertsEveryCharacterBothWays) {
  struct Row {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  // The row beyond the basic plane needs a four-byte UTF-8 sequence on one side and a surrogate
  // pair on the other.
  const Row rows[] = {
      {"ASCII", "tape01.wav", u"tape01.wav"},
      {"Cyrillic", "Кассета №1", u"Кассета №1"},
      {"beyond the basic plane", "\xF0\x9F\x8E\xB5.wav", u"\U0001F3B5.wav"},
      {"empty", "", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf16FromUtf8(row.utf8), row.utf16);
    EXPECT_EQ(Utf8FromUtf16(row.utf16), row.utf8);
  }
}

TEST(Utf16, TurnsWhatIsNotValidIntoReplacementCharacters) {
  // Each bad byte becomes one U+FFFD: 0xFF is never valid, and 0xD0 starts a sequence that the end
  // of the text cuts off.
  EXPECT_EQ(Utf16FromUtf8("a\xFF" "b\xD0"), u"a\uFFFDb\uFFFD");
  EXPECT_EQ(Utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  // A lone high surrogate and a lone low surrogate, each becoming the three UTF-8 bytes of U+FFFD.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_EQ(Utf8FromUtf16(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

// Folders and files whose names no single-byte code page holds are made,
// found, opened and named back as the UTF-8 texts they were made from.
TEST(PathText, ReachesFilesWhateverCharactersTheirNamesHold) {
  TempDir dir;
  const std::string folder = "Кассеты — ☃";
  const std::string file = "запись №1.wav";
  const fs::path path = dir.path() / PathFromUtf8(folder) / PathFromUtf8(file);
  fs::create_directories(path.parent_path());
  // CreateNewFile makes the file only if it is absent, as the second call below shows.
  std::FILE* created = CreateNewFile(path);
  ASSERT_NE(created, nullptr);
  std::fputs("RIFF", created);
  std::fclose(created);
  EXPECT_EQ(CreateNewFile(path), nullptr) << "an existing file is never created anew";

  std::FILE* opened = OpenForReading(path);
  ASSERT_NE(opened, nullptr);
  // Five zeroed bytes: the four read plus a terminator for EXPECT_STREQ.
  char head[5] = {};
  EXPECT_EQ(std::fread(head, 1, 4, opened), 4u);
  std::fclose(opened);
  EXPECT_STREQ(head, "RIFF");

  // The folder holds only the one file, so the first entry is it.
  const fs::directory_entry found = *fs::directory_iterator(path.parent_path());
  EXPECT_EQ(Utf8FromPath(found.path().filename()), file);
  EXPECT_EQ(Utf8FromPath(found.path().parent_path().filename()), folder);
}

}  // namespace
}  // namespace varnetta
