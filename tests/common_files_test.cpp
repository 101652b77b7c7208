// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/OutputFiles.h"
#include "common/StagedNames.h"
#include "common/StopRequest.h"
#include "common/Utf8.h"
#include "support/TempDir.h"

namespace varnetta {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

// Everything in the folder, as names.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void CloseDescriptor(int descriptor) {
#if defined(_WIN32)
  _close(descriptor);
#else
  ::close(descriptor);
#endif
}

TEST(AppendToRegularFile, AppendsToRegularFilesAndLeavesEverythingElseAlone) {
  TempDir dir;
  const fs::path elsewhere = dir / "elsewhere";
  struct Row {
    const char* name;
    void (*prepare)(const fs::path& at, const fs::path& elsewhere);
    std::optional<std::string> problem;
    const char* content;  // of the file afterwards, for a regular one
  };
  std::vector<Row> rows = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, std::nullopt, "new"},
      {"a regular file", [](const fs::path& at, const fs::path&) { WriteFileBytes(at, "old "); }, std::nullopt,
       "old new"},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "it is not a regular file",
       nullptr},
  };
#if defined(_WIN32)
  // A device name opens the device wherever it stands.
  rows.push_back({"NUL", [](const fs::path&, const fs::path&) {}, "it is not a regular file", nullptr});
#else
  rows.push_back({"a link to a file",
                  [](const fs::path& at, const fs::path& other) {
                    WriteFileBytes(other, "");
                    fs::create_symlink(other, at);
                  },
                  "it is a symbolic link", nullptr});
  rows.push_back({"a link to nothing", [](const fs::path& at, const fs::path& other) { fs::create_symlink(other, at); },
                  "it is a symbolic link", nullptr});
  rows.push_back({"a FIFO", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0644); },
                  "it is not a regular file", nullptr});
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path at = dir / row.name;
    fs::remove(elsewhere);
    row.prepare(at, elsewhere);
    EXPECT_EQ(AppendToRegularFile(at, "new"), row.problem);
    if (row.content != nullptr) {
      EXPECT_EQ(ReadFileBytes(at), row.content);
    } else {
      // Never followed: what a link points to stays as it was.
      EXPECT_TRUE(!fs::exists(elsewhere) || ReadFileBytes(elsewhere).empty());
    }
  }
}

TEST(StagedFile, IsGivenItsNameOnlyWhenCompleteAndNeverReplacesAnything) {
  TempDir dir;
  WriteFileBytes(dir / "TAKEN.bin", "keep");
  std::optional<StagedFile> staged = StagedFile::Create(dir.path());
  ASSERT_TRUE(staged);
  ASSERT_TRUE(staged->Write(Bytes{1, 2, 3}));
  // Until published, the file lies under a temporary name only.
  ASSERT_EQ(Names(dir.path()).size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "NEW.bin"));

  EXPECT_EQ(staged->Publish(dir / "TAKEN.bin"), StagedFile::Publication::NameTaken);
  EXPECT_EQ(ReadFileBytes(dir / "TAKEN.bin"), "keep");
  EXPECT_EQ(staged->Publish(dir / "NEW.bin"), StagedFile::Publication::Published);
  EXPECT_EQ(ReadFileBytes(dir / "NEW.bin"), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"NEW.bin", "TAKEN.bin"}));
}

#if !defined(_WIN32)
TEST(StagedFile, TakesTheModeTheUmaskGivesANewFile) {
  TempDir dir;
  const mode_t saved = ::umask(0);
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    ::umask(mask);
    std::optional<StagedFile> staged = StagedFile::Create(dir.path());
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->Write(Bytes{1}));
    const fs::path published = dir / ("MODE" + std::to_string(mask) + ".bin");
    ASSERT_EQ(staged->Publish(published), StagedFile::Publication::Published);
    struct stat status {};
    ASSERT_EQ(::stat(published.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  }
  ::umask(saved);
}
#endif

TEST(StagedFile, CannotBeCreatedWhereNoFileCanBe) {
  TempDir dir;
  EXPECT_FALSE(StagedFile::Create(dir / "missing"));
}

TEST(StagedFile, LeavesNothingBehindWhenNotPublished) {
  TempDir dir;
  {
    std::optional<StagedFile> staged = StagedFile::Create(dir.path());
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->Write(Bytes{1}));
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

// What an exit that skips the destructors does with the process's list, on a
// list of the test's own.
TEST(StagedNames, RemovesEveryFileStillStagedAndMakesNoMore) {
  TempDir dir;
  StagedNames names;
  fs::path staged, published;
  const int stagedDescriptor = names.Make(dir.path(), staged);
  const int publishedDescriptor = names.Make(dir.path(), published);
  ASSERT_GE(stagedDescriptor, 0);
  ASSERT_GE(publishedDescriptor, 0);
  names.Remove(published);
  names.RemoveAllFiles();
  // Windows removes the name of a file that is still open once it is closed,
  // as it is when the process ends.
  CloseDescriptor(stagedDescriptor);
  CloseDescriptor(publishedDescriptor);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{published.filename().string()});
  fs::path late;
  EXPECT_EQ(names.Make(dir.path(), late), -1);
  EXPECT_EQ(Names(dir.path()).size(), 1u);
}

// The first file a process stages in a folder clears what killed runs left
// there: a staged file that no process holds and that is not brand new.
TEST(StagedNames, RemovesOnlyTheStagedFilesThatNoProcessHolds) {
  TempDir dir;
  const auto age = [](const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  };
  const fs::path abandoned = dir / ".varnetta-0000abcd.part";
  WriteFileBytes(abandoned, "left by a killed run");
  age(abandoned);
  const fs::path young = dir / ".varnetta-0000beef.part";
  WriteFileBytes(young, "just created");
  const fs::path other = dir / "GAME.part";
  WriteFileBytes(other, "the user's");
  age(other);
  // Another run's file, being written.
  StagedNames another;
  fs::path held;
  const int heldDescriptor = another.Make(dir.path(), held);
  ASSERT_GE(heldDescriptor, 0);
#if !defined(_WIN32)
  // Windows lets no one else touch a file while it is open: there it is
  // held whatever its age.
  age(held);
#endif

  std::optional<StagedFile> staged = StagedFile::Create(dir.path());
  ASSERT_TRUE(staged);
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(young));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(held));
  CloseDescriptor(heldDescriptor);
}

TEST(ReplaceControlCharacters, KeepsEveryNameOnOneLine) {
  struct Row {
    const char* name;
    std::string text;
    std::string replaced;
  };
  const Row rows[] = {
      {"plain", "/ленты/tape01.wav", "/ленты/tape01.wav"},
      {"line feeds and a tab", "x\nINJECTED=1 #\n\t.wav", "x?INJECTED=1 #??.wav"},
      {"carriage return, DEL, escape", "a\rb\x7F" "c\x1B[2J", "a?b?c?[2J"},
      {"a C1 control", "a\xC2\x85" "b", "a?b"},
      {"a NUL", std::string("a\0b", 3), "a?b"},
      {"invalid bytes stay", "a\xFF" "b", "a\xFF" "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReplaceControlCharacters(row.text), row.replaced);
  }
}

}  // namespace
}  // namespace varnetta
