// SPDX-License-Identifier: GPL-3.0-or-later
// varnetta-cli as built, in folders and with names that try to make it hang,
// follow a link, split a log line, lose work or write into the wrong file.
// Every run is bounded: a hang fails the test instead of holding it up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioClip.h"
#include "audio/WavWriter.h"
#include "results/LogText.h"
#include "support/ChildProcess.h"
#include "support/CommandLine.h"
#include "support/TapeRecordings.h"
#include "support/XmlCheck.h"

namespace varnetta {
namespace {

namespace fs = std::filesystem;
using testing::BinHolds;
using testing::BinNameOf;
using testing::ChildProcess;
using testing::CommandLine;
using testing::kRunLimit;
using testing::ReadFileBytes;
using testing::RunResult;
using testing::SampleTapeRecord;
using testing::WriteFileBytes;
using testing::XmlFault;

// Counts every place where the piece occurs, overlapping ones included, because each search
// restarts one byte after the last match began: "aaa" holds "aa" twice. An empty piece is found at
// every position from 0 to the text's size, so it counts size() + 1.
std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// The exact line the program must print on standard error when it refuses a log. Tests count it,
// so a second report, or a path written in another form, fails them.
std::string SkippedLine(const fs::path& log, const std::string& reason) {
  return "varnetta-cli: skipped the log file " + log.string() + ": " + reason + "\n";
}

// The three kinds of thing that are not a regular file and are put where a log would be written.
enum class Occupant { kFifo, kLinkToAFileElsewhere, kDirectory };

// Puts the occupant under path; elsewhere is the file a link points to.
void Occupy(const fs::path& path, Occupant occupant, const fs::path& elsewhere) {
  // ASSERT_EQ in a void function only returns from this function on failure. The caller's loop
  // then goes on with the next steps for that row.
  switch (occupant) {
    case Occupant::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    // The target is created empty first, so that StillThere can tell whether anything was written
    // through the link.
    case Occupant::kLinkToAFileElsewhere:
      WriteFileBytes(elsewhere, "");
      fs::create_symlink(elsewhere, path);
      break;
    case Occupant::kDirectory: fs::create_directory(path); break;
  }
}

// Checks that the occupant is as Occupy left it. symlink_status does not follow links, so a FIFO
// replaced by a link no longer counts. A link counts only while its target is still empty, and a
// folder only while it stays empty.
bool StillThere(const fs::path& path, Occupant occupant, const fs::path& elsewhere) {
  switch (occupant) {
    case Occupant::kFifo: return fs::is_fifo(fs::symlink_status(path));
    case Occupant::kLinkToAFileElsewhere: return fs::is_symlink(path) && ReadFileBytes(elsewhere).empty();
    case Occupant::kDirectory: return fs::is_directory(path) && fs::is_empty(path);
  }
  // Reached only for a value outside the three named ones.
  return false;
}

// Each row puts a FIFO, a link or a folder under one log's name. It then checks the exit status,
// that the refusal is reported exactly once, that the occupant is untouched, and that a tape still
// gives its .bin.
TEST_F(CommandLine, WhatIsUnderALogsNameIsNeitherWaitedOnNorFollowedNorReplaced) {
  struct Row {
    const char* name;
    const char* log;
    Occupant occupant;
    bool tapeFile;  // a recording of one; else one of silence, in which nothing is found
    // The options each row needs so that the run gets as far as writing the log that row names.
    std::vector<std::string> options;
    const char* reason;
  };
  // The reasons as they appear in SkippedLine, after the log's path.
  const char* const kNotRegular = "it is not a regular file";
  const char* const kLink = "it is a symbolic link";
  const Row rows[] = {
      {"a FIFO as the list log", "!list.log", Occupant::kFifo, true, {}, kNotRegular},
      {"a FIFO as the recording log", "tape.log", Occupant::kFifo, false, {"--no-fronts"}, kNotRegular},
      {"a FIFO as the work log", "!processing.log", Occupant::kFifo, true, {"--store-work-log"}, kNotRegular},
      {"a link as the list log", "!list.log", Occupant::kLinkToAFileElsewhere, true, {}, kLink},
      {"a link as the recording log", "tape.log", Occupant::kLinkToAFileElsewhere, false, {"--no-fronts"}, kLink},
      {"a link as the work log", "!processing.log", Occupant::kLinkToAFileElsewhere, true, {"--store-work-log"},
       kLink},
      {"a folder as the list log", "!list.log", Occupant::kDirectory, true, {}, kNotRegular},
  };
  // Each row gets its own folder, so a log or .bin left by one row cannot meet the next row.
  const TapeRecord record = SampleTapeRecord("ONE", 200, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = std::string("case ") + row.name;
    // A silent recording has an empty list of records.
    const std::string recording = AddRecording(folder, row.tapeFile ? std::vector{record} : std::vector<TapeRecord>{});
    const fs::path log = dir / folder / row.log;
    // The link's target is a sibling of the row's folder, not inside it, so the folder holds only
    // what the program wrote.
    const fs::path elsewhere = dir / (folder + " elsewhere");
    Occupy(log, row.occupant, elsewhere);

    std::vector<std::string> arguments = row.options;
    arguments.push_back(recording);
    // The row's options come first, then the recording.
    const RunResult run = Run(arguments);
    // An empty status means the bounded run was stopped before it ended. Dereferencing it below
    // without this check would be undefined.
    ASSERT_TRUE(run.status) << "the run did not end";
    // A silent recording recovers nothing and ends with 1. One with a tape ends with 0.
    EXPECT_EQ(*run.status, row.tapeFile ? 0 : 1) << run.errors;
    EXPECT_EQ(Occurrences(run.errors, SkippedLine(log, row.reason)), 1u) << run.errors;
    EXPECT_TRUE(StillThere(log, row.occupant, elsewhere));
    if (row.tapeFile) {
      // Refusing a log does not stop the decoding: the tape's .bin is still written.
      EXPECT_TRUE(BinHolds(dir / folder / BinNameOf(record), record));
    }
  }
}

TEST_F(CommandLine, ControlCharactersOfARecordingsNameNeverSplitALogLine) {
  const TapeRecord record = SampleTapeRecord("ONE", 200, 1);
  // The file name holds a newline followed by text that would read as a line of its own if the log
  // line split there.
  const std::string recording = AddRecording("tapes", {record}, "x\nINJECTED=1 #\n.wav");
  const RunResult run = Run({"-v", recording});
  // Comparing the optional status with 0 also fails when the run did not end.
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string listLog = ListLogOf(recording);
  // Exactly one "\r\n" means the newline inside the name did not start a second line in the list
  // log.
  EXPECT_EQ(Occurrences(listLog, "\r\n"), 1u) << listLog;
  // Each newline of the name shows as "?" in the entry, which is the full path and then ":\t". The
  // expected text goes through EncodeLogText so that it is compared in the log's own encoding.
  EXPECT_TRUE(listLog.starts_with(EncodeLogText((dir / "tapes" / "x?INJECTED=1 #?.wav").string() + ":\t")))
      << listLog;
  // The verbose output on standard output must not carry the name's newline and the injected text
  // unchanged either.
  EXPECT_EQ(run.output.find("INJECTED=1 #\n"), std::string::npos);
}

// A name on Linux is bytes, not always UTF-8. The recording is read by its
// bytes; every text that names it shows U+FFFD for what is not UTF-8, and
// the picture and the report stay well-formed.
TEST_F(CommandLine, ARecordingNamedWithBytesThatAreNotUtf8IsReadAndReportedWellFormed) {
  const TapeRecord record = SampleTapeRecord("ONE", 200, 1);
  // The name joins two bytes that are not UTF-8, the XML characters & < >, and two control bytes.
  // Each part tests one way a text can break.
  const std::string name = "side \xFF\xFE & <b> \x01\x7F";
  const std::string recording = AddRecording("tapes", {record}, name + ".wav");
  // --json puts the report on standard output, and --plot=all draws the picture even though the
  // decoding succeeds.
  const RunResult run = Run({"--json", "--plot=all", recording});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(BinHolds(dir / "tapes" / BinNameOf(record), record));

  const std::string picture = ReadFileBytes(dir / "tapes" / (name + ".svg"));
  ASSERT_FALSE(picture.empty());
  // XmlFault gives nullopt when the picture is well-formed XML.
  EXPECT_EQ(XmlFault(picture), std::nullopt);
  // In the picture each of the two bytes becomes one U+FFFD, & and < > are escaped, and the two
  // control bytes show as spaces.
  EXPECT_NE(picture.find("side \uFFFD\uFFFD &amp; &lt;b&gt;   .wav"), std::string::npos);

  nlohmann::json report;
  // nlohmann::json::parse throws on invalid UTF-8, so parsing without a throw shows the whole
  // report is valid UTF-8.
  ASSERT_NO_THROW(report = nlohmann::json::parse(run.output)) << "invalid UTF-8 in the report";
  // In the report's path only the two bytes are replaced. The markup characters and control bytes
  // stay as they were, since JSON escaping is undone on reading.
  EXPECT_EQ(report.at("recordings")[0].at("path").get<std::string>(),
            (dir / "tapes").string() + "/side \uFFFD\uFFFD & <b> \x01\x7F.wav");
}

// A tape name that leaves nothing visible (spaces, NULs, control bytes) gave
// the hidden file ".bin", and ".bin(1)" after it.
TEST_F(CommandLine, ABlankTapeNameGivesAVisibleNameThatEndsInBin) {
  // The three records differ in their other arguments, so that BinHolds can tell which one landed
  // in which file.
  TapeRecord spaces = SampleTapeRecord("", 200, 1);
  TapeRecord nuls = SampleTapeRecord(std::string(16, '\0'), 300, 2);
  TapeRecord controls = SampleTapeRecord("\x01\x02\x1F\x80\x9F", 400, 3);
  const std::string recording = AddRecording("tapes", {spaces, nuls, controls});
  const RunResult run = Run({"--multi-file", recording});
  ASSERT_EQ(run.status, 0) << run.errors;
  // Names that would collide are numbered in the order of the tapes, before the extension:
  // noname.bin, noname(1).bin, noname(2).bin.
  EXPECT_TRUE(BinHolds(dir / "tapes" / "noname.bin", spaces));
  EXPECT_TRUE(BinHolds(dir / "tapes" / "noname(1).bin", nuls));
  EXPECT_TRUE(BinHolds(dir / "tapes" / "noname(2).bin", controls));
  // No file at all in the folder may begin with a dot, the .bin files included.
  for (const auto& entry : fs::directory_iterator(dir / "tapes")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

TEST_F(CommandLine, AReaderThatGoesAwayLosesNoWork) {
  // As varnetta-cli ... | head -1 would: the output is read up to its first
  // line and then no more.
  const std::string recording = AddRecording("tapes", twoFiles);
  // Start, unlike Run, returns while the program still runs, so the test can act on its output
  // mid-run.
  const std::unique_ptr<ChildProcess> child = Start({"-v", "--multi-file", recording});
  ASSERT_TRUE(child->Started());
  // Waits for the first line and then closes the reading end of the pipe. Every later write by the
  // program then goes to a pipe with no reader.
  ASSERT_TRUE(child->WaitForOutput("\n", kRunLimit));
  child->CloseOutput();
  // The run must still end with 0 within the limit. Its standard error is read from a file,
  // because the pipe is gone.
  EXPECT_EQ(child->Wait(kRunLimit), 0) << ReadFileBytes(dir / "stderr.txt");
  for (const TapeRecord& record : twoFiles) EXPECT_TRUE(BinHolds(dir / "tapes" / BinNameOf(record), record));
  // The list log still holds its last entry, so the run went on to its end after the reader left.
  EXPECT_NE(ListLogOf(recording).find(EncodeLogText("Конец кассеты.\n")), std::string::npos);
}

TEST_F(CommandLine, ARecordingThatGivesNothingSaysWhyOnStandardError) {
  TapeRecord record = SampleTapeRecord("CUT", 3000, 1);
  const std::string silence = AddRecording("silence", {});
  const std::string whole = AddRecording("whole", {record});
  // The same file with its recording cut off in the middle of its data.
  const std::string cut = AddRecording("cut", {record});
  // The clip is loaded, the first channel is cut to two thirds of its samples, and the file is
  // written again as 16-bit PCM. The multiplication comes first, so 30000 samples keep 20000.
  AudioClip clip;
  ASSERT_TRUE(clip.Load(cut));
  std::vector<Signal> channels = ReadChannels(clip);
  channels[0].resize(channels[0].size() * 2 / 3);
  fs::remove(cut);
  std::string error;
  ASSERT_TRUE(WriteWavFile(cut, channels, clip.sampleRate, WavSampleFormat::Pcm16, error)) << error;

  // The part of the message shared by every row with silence.
  const std::string noTuning = ": no tuning sequence was found";
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string start;  // of the one line, after "nothing recovered from "
    // An empty end matches any line, since every string ends with "".
    std::string end;
  };
  // The Russian text in brackets is the reason the program gave. For the cut file, the line also
  // names the furthest analysis and the time where it stopped.
  const Row rows[] = {
      {"silence", {silence}, silence + noTuning + " (\"Настроечная последовательность не найдена.\")", ""},
      {"silence, every pass run", {"--no-fronts", silence}, silence + noTuning + " (\"Не удалось.\")", ""},
      {"silence, multi-file",
       {"--multi-file", silence},
       silence + noTuning + " (\"Настроечная последовательность не найдена.\")",
       ""},
      {"cut in its data",
       {cut},
       cut + ": the furthest analysis, Фронты:Левый, stopped at 00:",
       ": the data could not be read (--ignore-errors saves what was read) (\"Не удалось.\")"},
  };
  const std::string head = "varnetta-cli: nothing recovered from ";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult run = Run(row.arguments);
    ASSERT_EQ(run.status, 1) << run.errors;
    // Exactly one such line per run, so a recording with several passes is still summed up once.
    ASSERT_EQ(Occurrences(run.errors, head), 1u) << run.errors;
    const std::size_t at = run.errors.find(head);
    // The line runs from the head to its newline. Without a newline, find gives npos, and substr
    // then takes the rest of the text.
    const std::string line = run.errors.substr(at, run.errors.find('\n', at) - at);
    EXPECT_TRUE(line.starts_with(head + row.start)) << line;
    EXPECT_TRUE(line.ends_with(row.end)) << line;
  }
  // A recording that gave its file says nothing of the kind.
  const RunResult good = Run({whole});
  ASSERT_EQ(good.status, 0) << good.errors;
  EXPECT_EQ(good.errors.find("nothing recovered"), std::string::npos) << good.errors;
}

// A capture cut short, or one whose recorder never wrote its size, gives
// the files it holds, with one warning: the reader's message about the
// size, and how many samples were read.
TEST_F(CommandLine, ADamagedCaptureGivesWhatItHoldsWithOneWarning) {
  const TapeRecord one = SampleTapeRecord("ONE", 200, 1);
  const TapeRecord two = SampleTapeRecord("TWO", 3000, 2);
  // The header of the plain WAV the test writes is 44 bytes. Its last four bytes hold the size of
  // the data.
  constexpr std::uintmax_t kWaveHeader = 44;
  // The recording of both is that of the first, gap and all, then the second's.
  const auto framesOf = [&](const std::string& wav) { return (fs::file_size(wav) - kWaveHeader) / 2; };
  const std::uintmax_t firstEnds = framesOf(AddRecording("first", {one})) - 2000;
  const std::uintmax_t total = framesOf(AddRecording("both", {one, two}));
  // firstEnds + 10000 lands past the first tape and inside the second, so a file cut there keeps
  // the first tape and loses the second (both is false in those rows).
  const std::uintmax_t cutFrames = firstEnds + 10000;
  // Writes the size little-endian into the four bytes before the data: i = 0 takes the lowest
  // byte, and 0xFFFFFFFF gives four 0xFF bytes.
  const auto sizeClaimed = [&](const std::string& wav, std::uint32_t size) {
    std::string bytes = ReadFileBytes(wav);
    for (unsigned i = 0; i < 4; ++i) bytes[kWaveHeader - 4 + i] = static_cast<char>(size >> (8 * i));
    WriteFileBytes(wav, bytes);
  };
  const std::string pastEnd = "read file error as the metadata indicates more samples than there are in the file data";
  struct Row {
    const char* folder;
    const char* name;
    std::function<void(const std::string&)> damage;
    std::string warning;
    std::uintmax_t samples;
    bool both;  // whether both files are there to be read
  };
  // The cut file keeps the header and 2 bytes for each of cutFrames frames. A size of 0 or
  // 0xFFFFFFFF leaves all the data there, so all total frames are read. The AIFF loses 2 bytes for
  // each frame past cutFrames.
  const Row rows[] = {
      {"cut", "tape.wav", [&](const std::string& wav) { fs::resize_file(wav, kWaveHeader + 2 * cutFrames); },
       pastEnd, cutFrames, false},
      {"unfinished", "tape.wav", [&](const std::string& wav) { sizeClaimed(wav, 0); },
       "the data chunk's size is 0, as a recorder that stopped before it finished the file leaves it", total, true},
      {"streamed", "tape.wav", [&](const std::string& wav) { sizeClaimed(wav, 0xFFFFFFFF); }, pastEnd, total, true},
      {"aiff", "tape.aiff",
       [&](const std::string& aiff) { fs::resize_file(aiff, fs::file_size(aiff) - 2 * (total - cutFrames)); },
       "the metadatafor this file doesn't seem right", cutFrames, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    const std::string wav = AddRecording(row.folder, {one, two});
    std::string recording = wav;
    // A name that is not .wav gets the WAV converted with sox, which must be on PATH. The WAV is
    // then removed, so only the converted file is in the folder.
    if (fs::path(row.name).extension() != ".wav") {
      recording = (dir / row.folder / row.name).string();
      ASSERT_EQ(std::system(("sox " + wav + " " + recording).c_str()), 0) << "sox must be on PATH";
      fs::remove(wav);
    }
    // The damage is done to the file that is actually read.
    row.damage(recording);
    const RunResult run = Run({"--multi-file", recording});
    const std::string warning = "varnetta-cli: " + recording + ": warning: " + row.warning + "; read " +
                                std::to_string(row.samples) + " samples per channel, up to the end of the file\n";
    EXPECT_EQ(Occurrences(run.errors, warning), 1u) << run.errors;
    // The word "warning" appears once in all of standard error, so the damage gives no second
    // warning.
    EXPECT_EQ(Occurrences(run.errors, "warning"), 1u) << run.errors;
    EXPECT_TRUE(BinHolds(dir / row.folder / BinNameOf(one), one));
    EXPECT_EQ(BinHolds(dir / row.folder / BinNameOf(two), two), row.both);
  }
}

// A file that cannot be read at all is named on a first line with the
// system's reason, or why in a few words; the reader's message follows.
TEST_F(CommandLine, AFileThatIsNotReadIsNamedFirstWithWhy) {
  // A FIFO, a missing file and a text file all carry names ending in .wav.
  const std::string fifo = (dir / "fifo.wav").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string missing = (dir / "missing.wav").string();
  const std::string notes = (dir / "notes.wav").string();
  WriteFileBytes(notes, "Side A: 10 PRINT \"HELLO\"\n");
  // The reader's own message, which follows the first line for the files that are not regular or
  // not there.
  const std::string cannotLoad = "\nERROR: File doesn't exist or otherwise can't load file\n";
  struct Row {
    std::string path;
    std::string start;  // of standard error
  };
  // The system's text for a missing file, "not a regular file" for a FIFO or a device, and the
  // kind of file found for text that is not audio.
  const Row rows[] = {
      {missing, "varnetta-cli: " + missing + ": No such file or directory" + cannotLoad + missing + "\n"},
      {fifo, "varnetta-cli: " + fifo + ": not a regular file" + cannotLoad + fifo + "\n"},
      {"/dev/null", "varnetta-cli: /dev/null: not a regular file" + cannotLoad + "/dev/null\n"},
      {notes, "varnetta-cli: " + notes + ": not an audio recording: ASCII text\nAudio File Type: Error\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // The first line is shown with -q as much as with -v.
    for (const char* quiet : {"-v", "-q"}) {
      const RunResult run = Run({quiet, row.path});
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(run.errors.starts_with(row.start)) << run.errors;
    }
  }
}

TEST_F(CommandLine, ARecordingsLogIsNeverTheRecordingNorAnotherLog) {
  // Recording names that look like log names. Each recording's log is its name with ".log" added.
  struct Row {
    const char* recording;
    const char* recordingLog;
    bool listLogRefused;
  };
  const Row rows[] = {
      {"cut.log", "cut.log.log", false},
      {"!list.wav", "!list.wav.log", false},
      {"!processing.wav", "!processing.wav.log", false},
      {"!list.log", "!list.log.log", true},
  };
  // Without the edge analysis the one pass runs on silence and fails, so
  // that the recording log is written.
  const std::string entry = EncodeLogText("Не удалось.\nНераспознано -- 1 раз.\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.recording);
    const std::string folder = std::string("case ") + row.recording;
    const std::string recording = AddRecording(folder, {}, row.recording);
    // The recording's bytes are kept, to show the run wrote nothing into it.
    const std::string before = ReadFileBytes(recording);
    const RunResult run = Run({"--no-fronts", "--store-work-log", recording});
    ASSERT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(ReadFileBytes(recording), before);
    EXPECT_EQ(ReadFileBytes(dir / folder / row.recordingLog), entry);
    // The work log asked for with --store-work-log still gets its entry.
    EXPECT_NE(ReadFileBytes(dir / folder / "!processing.log").find(EncodeLogText("Ошибка распознавания.\r\n")),
              std::string::npos);
    const fs::path listLog = dir / folder / "!list.log";
    // When the recording itself is named !list.log, the list log is refused with that reason.
    // Otherwise the list log gets its one entry, naming the recording.
    if (row.listLogRefused) {
      EXPECT_EQ(Occurrences(run.errors, SkippedLine(listLog, "it is the recording itself")), 1u) << run.errors;
    } else {
      EXPECT_EQ(ReadFileBytes(listLog), EncodeLogText(recording + ":\tНе удалось.\n\t\tНераспознано\t\t177777\t177777\n"));
    }
  }
}

}  // namespace
}  // namespace varnetta
