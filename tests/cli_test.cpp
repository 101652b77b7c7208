// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioClip.h"
#include "audio/WavWriter.h"
#include "common/TextFormat.h"
#include "results/LogText.h"
#include "support/TapeRecords.h"
#include "support/TapeSignals.h"
#include "support/TempDir.h"

namespace varnetta {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Outcome of one run. status holds the exit code, or -1 when the process did not exit normally,
// for example when a signal killed it. out and err hold everything the run wrote to standard
// output and standard error.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps text in single quotes for the shell. Each embedded quote closes the quotes, adds an
// escaped quote and reopens them, so any path or argument reaches the program as one literal word:
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Copies raw bytes into a string unchanged, because the file helpers and the comparisons here work
// on strings.
std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A .bin file in the short or the long layout.
std::string BinFile(std::uint16_t address, const std::vector<std::uint8_t>& data, const TapeName* name) {
  // Header words are little-endian and 16 bits wide. word keeps only the low two bytes of its
  // argument, so address 01000 (0x200) is written as 00 02. The long layout puts the tape name
  // between the header and the data and ends with the checksum of the data as one more word. The
  // short layout has neither.
  std::string bin;
  const auto word = [&bin](std::uint32_t value) {
    bin += static_cast<char>(value & 0xFF);
    bin += static_cast<char>((value >> 8) & 0xFF);
  };
  word(address);
  word(static_cast<std::uint32_t>(data.size()));
  if (name != nullptr) bin.append(name->begin(), name->end());
  bin += Bytes(data);
  if (name != nullptr) word(TapeChecksum(data));
  return bin;
}

// Runs varnetta-cli in a scratch directory with settings of its own, so that
// the user's stored settings play no part.
class Cli : public ::testing::Test {
 protected:
  // Both folders are made up front, because Run changes into Tapes() and Encode reads from Bins().
  // Everything lives under dir and goes away with the fixture.
  Cli() {
    fs::create_directories(Bins());
    fs::create_directories(Tapes());
  }

  fs::path Bins() const { return dir / "bins"; }
  fs::path Tapes() const { return dir / "tapes"; }

  // mounts, when given, are shell commands run first in a mount namespace
  // of the run's own (see MountNamespaces).
  CliResult Run(const std::vector<std::string>& args, const std::string& mounts = {}) const {
    // With mounts, sh runs them and then execs the program. The program path travels as $0 and the
    // arguments as $@, so each keeps its own quoting. Each call gets a fresh namespace, so
    // whatever it mounted is gone once the run ends.
    const std::string program =
        mounts.empty() ? Quoted(VARNETTA_CLI)
                       : "unshare -rm sh -c " + Quoted(mounts + " && exec \"$0\" \"$@\"") + " " + Quoted(VARNETTA_CLI);
    // Relative recording and output names resolve inside Tapes(). XDG_CONFIG_HOME points at a
    // folder under dir, which exists only if the program saves settings.
    std::string command = "cd " + Quoted(Tapes().string()) + " && XDG_CONFIG_HOME=" + Quoted((dir / "config").string()) +
                          " " + program;
    for (const std::string& arg : args) {
      command += ' ';
      command += Quoted(arg);
    }
    // Standard input is empty, so nothing can wait on a terminal. Both outputs go to files that
    // each run overwrites and that are read back below.
    command += " </dev/null >" + Quoted((dir / "stdout").string()) + " 2>" + Quoted((dir / "stderr").string());
    const int wait = std::system(command.c_str());
    CliResult result;
    // std::system returns a wait status, not the exit code, so it is unpacked with the wait
    // macros.
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.out = ReadFileBytes(dir / "stdout");
    result.err = ReadFileBytes(dir / "stderr");
    return result;
  }

  // Encodes the .bin files into a recording in Tapes(); true on exit status 0.
  void Encode(const std::vector<std::string>& bins, const std::string& wav, std::vector<std::string> options = {}) const {
    // The command line is built as: encode, the caller's options, each .bin by its full path in
    // Bins(), then -o with the recording name. The recording name resolves in Tapes() because Run
    // starts there.
    options.insert(options.begin(), "encode");
    for (const std::string& bin : bins) options.push_back((Bins() / bin).string());
    options.insert(options.end(), {"-o", wav});
    const CliResult result = Run(options);
    // A failed encode shows the program's standard error with the failure.
    ASSERT_EQ(result.status, 0) << result.err;
  }

  // A short-layout .bin in Bins(), named after its tape name.
  std::string ShortBin(const std::string& name, std::uint16_t address, std::size_t size, std::uint32_t seed) const {
    // The file name is also the tape name the decoder gives the file. So the decoded copy lands in
    // Tapes() under the same name, where BinOut can read it for comparison with BinIn.
    const std::string file = name + ".bin";
    WriteFileBytes(Bins() / file, BinFile(address, testing::RandomBytes(size, seed), nullptr));
    return file;
  }

  std::string Tape(const std::string& name) const { return (Tapes() / name).string(); }
  std::string ListLog() const { return ReadFileBytes(Tapes() / "!list.log"); }
  std::string BinIn(const std::string& file) const { return ReadFileBytes(Bins() / file); }
  std::string BinOut(const std::string& file) const { return ReadFileBytes(Tapes() / file); }
  // Turns expected text into the bytes the program stores in its logs. As the checks below show,
  // line ends become \r\n and Cyrillic becomes Windows-1251. Expected log text must pass through
  // it, while ASCII lines written with an explicit \r\n need not.
  static std::string Stored(const std::string& utf8) { return EncodeLogText(utf8); }

  // Scratch folder that holds bins, tapes, config, stdout and stderr.
  testing::TempDir dir;
};

// Tape files, written and read back, byte for byte.
struct RoundTrip {
  // Sample rate handed to encode with --rate.
  std::uint32_t rate;
  const char* kind;  // mono, stereo, multi
};

// gtest calls PrintTo to show a parameter in failure messages, for example "stereo at 44100 Hz".
void PrintTo(const RoundTrip& row, std::ostream* out) { *out << row.kind << " at " << row.rate << " Hz"; }

class CliRoundTrip : public Cli, public ::testing::WithParamInterface<RoundTrip> {};

// The rate also serves as the seed, so each instantiation encodes different data. stereo only adds
// --stereo to encode, while multi encodes three files and decodes them with --multi-file.
TEST_P(CliRoundTrip, DecodesTheEncodedFilesByteForByte) {
  const RoundTrip& row = GetParam();
  const std::string kind = row.kind;
  std::vector<std::string> bins{ShortBin("FIRST", 01000, 150, row.rate)};
  if (kind == "multi") {
    // The multi case also carries edge cases: a one-byte file at 0160000 and a file at address 0.
    bins.push_back(ShortBin("SECOND", 0160000, 1, row.rate + 1));
    bins.push_back(ShortBin("THIRD", 0, 220, row.rate + 2));
  }
  std::vector<std::string> options{"--rate", std::to_string(row.rate)};
  if (kind == "stereo") options.push_back("--stereo");
  Encode(bins, "tape.wav", options);

  const CliResult result = kind == "multi" ? Run({"-v", "--multi-file", "tape.wav"}) : Run({"-v", "tape.wav"});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const std::string& bin : bins) EXPECT_EQ(BinOut(bin), BinIn(bin)) << bin;
  // The line that closes a multi-file run appears on standard output only in that mode.
  EXPECT_EQ(result.out.find("Конец кассеты.") != std::string::npos, kind == "multi");
  if (kind != "multi") {
    // Several passes found the one file: one list-log line, no recording log.
    EXPECT_EQ(ListLog(), Stored(Tape("tape.wav") + ":\tFIRST.bin\t\t1000\t226\n"));
    EXPECT_FALSE(fs::exists(Tapes() / "tape.log"));
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, CliRoundTrip,
                         ::testing::Values(RoundTrip{22050, "mono"}, RoundTrip{22050, "stereo"},
                                           RoundTrip{22050, "multi"}, RoundTrip{44100, "mono"},
                                           RoundTrip{44100, "stereo"}, RoundTrip{44100, "multi"},
                                           RoundTrip{48000, "mono"}, RoundTrip{48000, "stereo"},
                                           RoundTrip{48000, "multi"}, RoundTrip{96000, "mono"},
                                           RoundTrip{96000, "stereo"}, RoundTrip{96000, "multi"}),
                         [](const ::testing::TestParamInfo<RoundTrip>& row) {
                           // Test names join the kind and the rate, such as mono22050, which keeps
                           // them to the letters and digits gtest accepts.
                           return std::string(row.param.kind) + std::to_string(row.param.rate);
                         });

TEST_F(Cli, EncodesBothBinLayoutsAndDecodesIntoEither) {
  const std::vector<std::uint8_t> data = testing::RandomBytes(120, 7);
  const TapeName name = testing::NameOf("GAME.OVL");
  // The long file carries the tape name GAME.OVL, unrelated to its file name. PLAIN.bin, in the
  // short layout, has only its file name to go by.
  WriteFileBytes(Bins() / "long.bin", BinFile(02000, data, &name));
  WriteFileBytes(Bins() / "PLAIN.bin", BinFile(03000, data, nullptr));
  const TapeName plainName = testing::NameOf("PLAIN");
  struct Row {
    const char* bin;
    const char* decodeOption;
    const char* output;
    std::string bytes;
  };
  // Decoding names the output after the tape name, so long.bin comes back as GAME.OVL.bin.
  // --long-bin adds a name and a checksum, with PLAIN as the name for the short source, and
  // --short-bin drops them. The expected bytes are rebuilt with BinFile.
  const Row rows[] = {
      {"long.bin", "--long-bin", "GAME.OVL.bin", BinFile(02000, data, &name)},
      {"long.bin", "--short-bin", "GAME.OVL.bin", BinFile(02000, data, nullptr)},
      {"PLAIN.bin", "--long-bin", "PLAIN.bin", BinFile(03000, data, &plainName)},
      {"PLAIN.bin", "--short-bin", "PLAIN.bin", BinFile(03000, data, nullptr)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.bin << " " << row.decodeOption);
    // Tapes() is emptied before each row. That way each decode writes under the plain name rather
    // than a numbered copy, and the recording is encoded anew.
    fs::remove_all(Tapes());
    fs::create_directories(Tapes());
    Encode({row.bin}, "tape.wav", {"--rate", "22050"});
    // Only the layout option differs between rows of the same source, so any byte difference comes
    // from the decoder's layout choice.
    const CliResult result = Run({row.decodeOption, "tape.wav"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(BinOut(row.output), row.bytes);
  }
}

TEST_F(Cli, AlignsAStereoRecordingWhoseChannelsAreOffset) {
  const std::string bin = ShortBin("SHIFTED", 01000, 100, 3);
  struct Row {
    int offset;  // samples by which the right channel comes later
    const char* line;
  };
  // The logged delta is left minus right, the opposite sign of the offset given to encode. A right
  // channel 5 samples late gives -5, and an early one gives 5.
  const Row rows[] = {{5, "ОК. Дельта (l-r): -5.\n"}, {-5, "ОК. Дельта (l-r): 5.\n"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    fs::remove_all(Tapes());
    fs::create_directories(Tapes());
    Encode({bin}, "tape.wav", {"--offset", std::to_string(row.offset)});
    const CliResult result = Run({"-v", "tape.wav"});
    EXPECT_EQ(result.status, 0) << result.err;
    // With -v, the mixing step is printed, followed directly by the delta line.
    EXPECT_NE(result.out.find(std::string("Микширование\n") + row.line), std::string::npos) << result.out;
    EXPECT_EQ(BinOut(bin), BinIn(bin));
    // 100 bytes at 01000 log as 1000 and 144 in octal. Default encode settings are used.
    EXPECT_EQ(ListLog(), Stored(Tape("tape.wav") + ":\tSHIFTED.bin\t\t1000\t144\n"));
    EXPECT_FALSE(fs::exists(Tapes() / "tape.log"));
  }
}

// Where each tape file's signal begins after a stretch of silence.
std::vector<std::int32_t> SoundStarts(const std::string& wav) {
  AudioClip clip;
  EXPECT_TRUE(clip.Load(wav));
  const Signal left = ReadChannels(clip)[0];
  std::vector<std::int32_t> starts;
  // silent starts at 1000, so sound at sample 0 counts as a start. Any later start needs at least
  // 1000 samples in a row that are exactly 0.0; a quiet but nonzero sample resets the count. Only
  // the left channel is scanned.
  std::int32_t silent = 1000;
  for (std::int32_t i = 0; i < clip.SampleCount(); ++i) {
    const bool quiet = left[static_cast<std::size_t>(i)] == 0.0;
    if (!quiet && silent >= 1000) starts.push_back(i);
    silent = quiet ? silent + 1 : 0;
  }
  return starts;
}

TEST_F(Cli, MultiFileHeadsEverySegmentWithItsBounds) {
  // The three files are encoded into one recording with default settings. The silence before each
  // file is what SoundStarts detects.
  const std::vector<std::string> bins{ShortBin("ONE", 01000, 100, 1), ShortBin("TWO", 02000, 110, 2),
                                      ShortBin("THREE", 03000, 120, 3)};
  Encode(bins, "tape.wav");
  const std::vector<std::int32_t> sounds = SoundStarts(Tape("tape.wav"));
  ASSERT_EQ(sounds.size(), 3u);
  AudioClip clip;
  ASSERT_TRUE(clip.Load(Tape("tape.wav")));

  const CliResult result = Run({"-v", "--multi-file", "tape.wav"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.ends_with("Конец кассеты.\n"));
  const std::string log = ListLog();
  // In multi-file mode the list log opens with the recording's path on a line of its own.
  const std::string head = Stored(Tape("tape.wav") + "\n");
  ASSERT_TRUE(log.starts_with(head)) << log;
  ASSERT_TRUE(log.ends_with(Stored("Конец кассеты.\n")));
  // The segment lines hold no Cyrillic, so they read as they were formatted.
  std::vector<std::int32_t> bounds;
  std::size_t at = head.size();
  const char* names[] = {"ONE.bin\t\t1000\t144", "TWO.bin\t\t2000\t156", "THREE.bin\t\t3000\t170"};
  for (int segment = 1; segment <= 3; ++segment) {
    SCOPED_TRACE(segment);
    int number = 0;
    int first = 0;
    int end = 0;
    int consumed = 0;
    // %n stores how many characters the pattern matched, so at can move past the segment prefix.
    // sscanf's return value counts only the three numbers.
    ASSERT_EQ(std::sscanf(log.c_str() + at, "\t(%2d, %9d, %9d):\t%n", &number, &first, &end, &consumed), 3);
    EXPECT_EQ(number, segment);
    // Formatting the parsed numbers again checks the exact field widths: the number is zero-padded
    // to two digits, and both bounds are right-aligned in nine characters.
    EXPECT_EQ(log.substr(at, static_cast<std::size_t>(consumed)), FormatText("\t(%02d, %9d, %9d):\t", number, first, end));
    at += static_cast<std::size_t>(consumed);
    // Each segment line carries the name, two tabs, the octal address and the octal size, and ends
    // in \r\n. For example, 110 bytes show as 156.
    const std::string line = std::string(names[segment - 1]) + "\r\n";
    ASSERT_EQ(log.substr(at, line.size()), line);
    at += line.size();
    // A piece begins within an impulse or two of its tuning sequence (12
    // samples each at the default rate) and ends where the next begins.
    EXPECT_GE(first, sounds[static_cast<std::size_t>(segment - 1)]);
    EXPECT_LE(first, sounds[static_cast<std::size_t>(segment - 1)] + 24);
    if (!bounds.empty()) {
      // The pieces tile the recording: each begins where the previous one ended, and the last ends
      // at the recording's final sample.
      EXPECT_EQ(first, bounds.back());
    }
    bounds.push_back(end);
  }
  EXPECT_EQ(bounds.back(), clip.SampleCount());
  EXPECT_EQ(log.substr(at), Stored("Конец кассеты.\n"));
  for (const std::string& bin : bins) EXPECT_EQ(BinOut(bin), BinIn(bin)) << bin;
}

TEST_F(Cli, MultiFileWithoutATuningSequenceWritesOneLineAndFails) {
  std::string error;
  // 30000 samples of exact silence, mono at 44100 Hz, give the tuning search nothing to find.
  ASSERT_TRUE(WriteWavFile(Tapes() / "quiet.wav", std::vector<Signal>{Signal(30000, 0.0)}, 44100,
                           WavSampleFormat::Pcm16, error))
      << error;
  // Without deep recovery, which reads such a recording whole.
  const CliResult result = Run({"-v", "--multi-file", "--no-deep-recovery", "quiet.wav"});
  // The failure gives status 1, and standard output stays empty even with -v. The reason goes to
  // the list log instead.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ListLog(), Stored(Tape("quiet.wav") + ":\tНастроечная последовательность не найдена.\n"));
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(Tapes() / "quiet.log"));

  // The recordings queued after it are still decoded.
  const std::string bin = ShortBin("AFTER", 01000, 100, 4);
  Encode({bin}, "after.wav");
  // One failed recording keeps the status at 1 even when the recording after it decodes.
  const CliResult both = Run({"--multi-file", "--no-deep-recovery", "quiet.wav", "after.wav"});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(BinOut(bin), BinIn(bin));
  EXPECT_TRUE(ListLog().ends_with(Stored("Конец кассеты.\n")));
}

// Whether this system lets a process mount file systems of its own in a
// private namespace, as the tests of full and read-only disks do.
bool MountNamespaces() { return std::system("unshare -rm sh -c 'mount -t tmpfs tmpfs /mnt' 2>/dev/null") == 0; }

// Every file read but not written (a full or read-only output folder) is
// named with the system's reason, and the run fails; a later file that fits
// is still written.
TEST_F(Cli, FilesThatCannotBeWrittenAreNamedWithTheReason) {
  if (!MountNamespaces()) GTEST_SKIP() << "this system refuses private mount namespaces (unshare -rm)";
  // BIG, at 20000 bytes, cannot fit the 16k tmpfs of 16384 bytes, while SMALL, at 100 bytes, can.
  // So a full disk loses only BIG, and the read-only row loses both.
  const std::string big = ShortBin("BIG", 01000, 20000, 8);
  const std::string small = ShortBin("SMALL", 02000, 100, 9);
  Encode({big, small}, "tape.wav");
  const fs::path out = dir / "out";
  fs::create_directory(out);
  struct Row {
    const char* name;
    std::string mounts;
    std::string reason;
    bool smallWritten;
  };
  // The tmpfs is mounted over out inside each run's own namespace. out on the host stays empty,
  // and every run starts on an empty disk.
  const std::string tmpfs = "mount -t tmpfs -o size=16k tmpfs " + Quoted(out.string());
  const Row rows[] = {
      {"a full disk", tmpfs, "No space left on device", true},
      {"a read-only folder", tmpfs + " && mount -o remount,ro " + Quoted(out.string()), "Read-only file system", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CliResult result = Run({"--multi-file", "--json", "-o", out.string(), "tape.wav"}, row.mounts);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("NOT SAVED (" + row.reason + "): \"BIG\""), std::string::npos) << result.err;
    // --json puts the report on standard output. recordings[0] is tape.wav, and each piece lists
    // the files read from it.
    const nlohmann::json document = nlohmann::json::parse(result.out);
    std::vector<std::string> verdicts;
    for (const nlohmann::json& piece : document.at("recordings").at(0).at("pieces")) {
      for (const nlohmann::json& file : piece.at("files")) {
        verdicts.push_back(file.at("verdict").get<std::string>());
        // A file that was read but lost keeps readAs good, carries the system's reason as error,
        // and has a null path.
        if (file.at("verdict") == "not-saved") {
          EXPECT_EQ(file.at("error"), row.reason);
          EXPECT_EQ(file.at("readAs"), "good");
          EXPECT_TRUE(file.at("path").is_null());
        }
      }
    }
    // BIG was encoded first, so its verdict comes first.
    EXPECT_EQ(verdicts, (std::vector<std::string>{"not-saved", row.smallWritten ? "good" : "not-saved"}));
    EXPECT_NE(result.err.find(row.smallWritten ? "1 file saved (1 good), 1 read but not saved"
                                               : "0 files saved, 2 read but not saved"),
              std::string::npos)
        << result.err;
    // -q prints errors only, and a file lost is one.
    const CliResult quiet = Run({"-q", "--multi-file", "-o", out.string(), "tape.wav"}, row.mounts);
    EXPECT_EQ(quiet.status, 1);
    EXPECT_NE(quiet.err.find("NOT SAVED (" + row.reason + "): \"BIG\""), std::string::npos) << quiet.err;
  }
}

// An output folder that cannot be made is named first, with the system's
// reason, and nothing is decoded.
TEST_F(Cli, AnOutputFolderThatCannotBeMadeIsNamedWithWhy) {
  Encode({ShortBin("ANY", 01000, 10, 3)}, "tape.wav");
  // plain is a regular file, so no folder can be made under it, and the system reports ENOTDIR.
  WriteFileBytes(dir / "plain", "a file");
  const CliResult result = Run({"-o", (dir / "plain" / "sub").string(), "tape.wav"});
  EXPECT_EQ(result.status, 1);
  // Standard error must hold exactly this one line, with the reason worded as the generic category
  // words it. So nothing was decoded or reported before the folder failed.
  EXPECT_EQ(result.err, "varnetta-cli: " + (dir / "plain" / "sub").string() + ": cannot make the output folder: " +
                            std::error_code(ENOTDIR, std::generic_category()).message() + "\n");
}

// Tuning sequences too short for the search that cuts a side into pieces:
// multi-file mode still reads what whole-recording mode reads.
TEST_F(Cli, MultiFileReadsWhatTheSearchForTuningMisses) {
  const std::vector<std::string> bins = {ShortBin("FIRST", 01000, 300, 6), ShortBin("SECOND", 02000, 500, 7)};
  // --tune 1024 is passed at encode time, so only the recording differs. The decode uses the same
  // multi-file options as the other tests.
  Encode(bins, "short-tuning.wav", {"--tune", "1024"});
  const CliResult result = Run({"--multi-file", "short-tuning.wav"});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const std::string& bin : bins) EXPECT_EQ(BinOut(bin), BinIn(bin)) << bin;
}

TEST_F(Cli, AFileInTwoSegmentsIsWrittenTwice) {
  const std::string bin = ShortBin("AGAIN", 01000, 100, 5);
  // The same .bin twice gives two segments with one name. The second copy is written as
  // AGAIN(1).bin, and nothing replaces the first.
  Encode({bin, bin}, "tape.wav");
  const CliResult result = Run({"--multi-file", "tape.wav"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(BinOut("AGAIN.bin"), BinIn(bin));
  EXPECT_EQ(BinOut("AGAIN(1).bin"), BinIn(bin));
  EXPECT_FALSE(fs::exists(Tapes() / "AGAIN(2).bin"));
  const std::string log = ListLog();
  // The first copy's line is followed directly by the second segment's prefix.
  EXPECT_NE(log.find("):\tAGAIN.bin\t\t1000\t144\r\n\t(02, "), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with("):\tAGAIN(1).bin\t\t1000\t144\r\n" + Stored("Конец кассеты.\n")));
}

TEST_F(Cli, WhenEveryPassFailsBothLogsSaySo) {
  // 300 bytes at 01234 log as 1234 and 454 in octal.
  const std::string bin = ShortBin("BROKEN", 01234, 300, 6);
  Encode({bin}, "clean.wav");
  AudioClip clip;
  ASSERT_TRUE(clip.Load(Tape("clean.wav")));
  // Silence over a stretch of the data block: the header still reads.
  const std::vector<std::int32_t> sounds = SoundStarts(Tape("clean.wav"));
  ASSERT_EQ(sounds.size(), 1u);
  const auto sound = static_cast<std::size_t>(sounds[0]);
  const std::size_t span = static_cast<std::size_t>(clip.SampleCount()) - 2 * sound;
  std::vector<Signal> channels = ReadChannels(clip);
  // span is the sample count less twice the leading silence. Zeros then cover a tenth of span,
  // starting 70% of the way in from the first sound. For example, sound 1000 and 21000 samples
  // give span 19000, so 1900 samples are zeroed from 14300.
  std::fill_n(channels[0].begin() + static_cast<std::ptrdiff_t>(sound + span * 7 / 10), span / 10, 0.0);
  std::string error;
  ASSERT_TRUE(WriteWavFile(Tapes() / "broken.wav", channels, clip.sampleRate, WavSampleFormat::Pcm16, error));

  // Every pass fails, so the status is 1. The list log gives the failure, with the header's name,
  // address and size indented below it. The recording log names the file with a count of 3, and no
  // .bin is written.
  const CliResult result = Run({"broken.wav"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ListLog(), Stored(Tape("broken.wav") + ":\tНе удалось.\n\t\tBROKEN\t\t1234\t454\n"));
  EXPECT_EQ(ReadFileBytes(Tapes() / "broken.log"), Stored("Не удалось.\nBROKEN -- 3 раз.\n"));
  EXPECT_FALSE(fs::exists(Tapes() / "BROKEN.bin"));
  // The stored bytes are Windows-1251: "Не удалось." is CD E5 20 F3 E4 E0 EB EE F1 FC 2E.
  EXPECT_EQ(ReadFileBytes(Tapes() / "broken.log").substr(0, 13), "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC.\r\n");
}

TEST_F(Cli, TwoFilesInOneSweepAreBothWrittenAndCounted) {
  // Left: the first file, then silence; right: silence, then the second file.
  const std::string first = ShortBin("LEFT", 01000, 100, 8);
  const std::string second = ShortBin("RIGHT", 02000, 50, 9);
  Encode({first}, "a.wav");
  Encode({second}, "b.wav");
  AudioClip a;
  AudioClip b;
  ASSERT_TRUE(a.Load(Tape("a.wav")));
  ASSERT_TRUE(b.Load(Tape("b.wav")));
  // Only the first channel of each encoded recording is taken.
  const Signal aLeft = ReadChannels(a)[0];
  const Signal bLeft = ReadChannels(b)[0];
  // left holds a's signal, then zeros for b's length. right holds zeros for a's length, then b's
  // signal. Both channels are equally long, and the two files never overlap in time.
  Signal left = aLeft;
  left.resize(left.size() + bLeft.size(), 0.0);
  Signal right(aLeft.size(), 0.0);
  right.insert(right.end(), bLeft.begin(), bLeft.end());
  std::string error;
  ASSERT_TRUE(WriteWavFile(Tapes() / "both.wav", std::vector<Signal>{left, right}, 44100, WavSampleFormat::Pcm16, error));

  const CliResult result = Run({"both.wav"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(BinOut("LEFT.bin"), BinIn(first));
  EXPECT_EQ(BinOut("RIGHT.bin"), BinIn(second));
  // The plain mix holds the left file first, so the mix passes find it too.
  EXPECT_EQ(ListLog(), Stored(Tape("both.wav") + ":\tLEFT.bin\t\t1000\t144\n\t\tRIGHT.bin\t\t2000\t62\n"));
  // The recording log gives each file a count, six for LEFT and three for RIGHT, in line with LEFT
  // also being found by the mix passes.
  EXPECT_EQ(ReadFileBytes(Tapes() / "both.log"), Stored("LEFT.bin -- 6 раз.\nRIGHT.bin -- 3 раз.\n"));
}

// One expected outcome: the arguments, the exit status, and text that standard error must contain.
// An empty err matches any output.
struct StatusRow {
  std::vector<std::string> args;
  int status;
  std::string err;  // a piece of standard error
};

class CliStatus : public Cli {
 protected:
  void ExpectStatuses(const std::vector<StatusRow>& rows) const {
    for (const StatusRow& row : rows) {
      std::string shown;
      // The arguments, joined with spaces, label the row in failure messages.
      for (const std::string& arg : row.args) shown += arg + " ";
      SCOPED_TRACE(shown);
      const CliResult result = Run(row.args);
      EXPECT_EQ(result.status, row.status) << result.err;
      EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    }
  }
};

TEST_F(CliStatus, UsageErrorsGiveTwo) {
  // good.wav is never created in this test, so every row must be settled from its arguments before
  // any recording is opened. That includes the combined flags -vh and a value-taking option given
  // last with no value.
  ExpectStatuses({
      {{"--bogus", "good.wav"}, 2, "unknown option '--bogus'"},
      {{"--set", "TuneScatter=abc", "good.wav"}, 2, "TuneScatter"},
      {{"--tune-scatter", "99", "good.wav"}, 2, "TuneScatter"},
      {{"--set", "DeltaImpulse=5", "--save-settings", "good.wav"}, 2,
       "invalid value '5' for DeltaImpulse: expected a decimal number from 0.01 to 1"},
      {{"--set", "DeltaImpulse=1e308", "good.wav"}, 2, "DeltaImpulse"},
      {{"--delta-impulse", "1e-320", "--save-settings", "good.wav"}, 2, "DeltaImpulse"},
      {{"--set", "NoSuchSetting=1", "good.wav"}, 2, "unknown setting"},
      {{"--set", "MultiFile", "good.wav"}, 2, "Name=Value"},
      {{"--delta-impulse"}, 2, "needs a value"},
      {{"-vx", "good.wav"}, 2, "unknown option '-vx'"},
      {{"good.wav", "-o"}, 2, "option -o needs a folder"},
      {{"--json=x", "good.wav"}, 2, "unknown option '--json=x'"},
      {{}, 2, "no recording given"},
      {{"--multi-file"}, 2, "no recording given"},
      {{"--help"}, 0, ""},
      {{"-vh"}, 0, ""},
  });
  // Nothing was decoded, so no list log exists.
  EXPECT_FALSE(fs::exists(Tapes() / "!list.log"));
  EXPECT_FALSE(fs::exists(dir / "config")) << "a refused value is never saved";
}

TEST_F(CliStatus, DecodingGivesZeroOnlyWhenEveryRecordingGaveAFile) {
  const std::string bin = ShortBin("GOOD", 01000, 100, 10);
  Encode({bin}, "good.wav");
  WriteFileBytes(Tapes() / "taken.wav", "keep");
  // taken.wav holds plain text, not a recording, so decoding it gives 1 and must leave it
  // untouched.
  ExpectStatuses({
      {{"good.wav"}, 0, ""},
      {{"--no-fronts", "--set", "IgnoreCRC=Yes", "good.wav"}, 0, ""},
      {{"missing.wav"}, 1, "missing.wav"},
      {{"good.wav", "missing.wav"}, 1, "missing.wav"},
      {{"taken.wav"}, 1, "taken.wav"},
  });
  EXPECT_EQ(ReadFileBytes(Tapes() / "taken.wav"), "keep");
  // Each good run wrote its own copy; no .bin was overwritten.
  EXPECT_EQ(BinOut("GOOD.bin"), BinIn(bin));
  // Three rows decode good.wav, giving GOOD.bin, GOOD(1).bin and GOOD(2).bin, hence no
  // GOOD(3).bin.
  EXPECT_EQ(BinOut("GOOD(2).bin"), BinIn(bin));
  EXPECT_FALSE(fs::exists(Tapes() / "GOOD(3).bin"));
}

TEST_F(CliStatus, EncodeRefusesWhatItCannotWrite) {
  // A full path is passed because each run starts in Tapes().
  const std::string bin = (Bins() / ShortBin("GOOD", 01000, 100, 10)).string();
  WriteFileBytes(Tapes() / "taken.wav", "keep");
  // empty.bin is a bare short-layout header: address 01000 (bytes 00 02) and size 0. odd.bin is
  // one byte, too short for any header.
  WriteFileBytes(Bins() / "empty.bin", std::string("\x00\x02\x00\x00", 4));
  WriteFileBytes(Bins() / "odd.bin", "\x01");
  // The offsets -2^63 and 2^31 are usage errors, giving 2. 2147483000 parses, but the recording
  // would exceed 2147483647 samples, so it gives 1. taken.wav is refused as an output with 1, and
  // no row creates e.wav.
  ExpectStatuses({
      {{"encode"}, 2, "no .bin file given"},
      {{"encode", bin}, 2, "no output file given"},
      {{"encode", "--rate", "fast", bin, "-o", "e.wav"}, 2, "invalid sample rate"},
      {{"encode", "--offset", "-9223372036854775808", bin, "-o", "e.wav"}, 2, "invalid offset"},
      {{"encode", "--offset", "2147483648", bin, "-o", "e.wav"}, 2, "invalid offset"},
      {{"encode", "--offset", "2147483000", bin, "-o", "e.wav"}, 1, "longer than 2147483647"},
      {{"encode", (Bins() / "none.bin").string(), "-o", "e.wav"}, 1,
       "varnetta-cli: " + (Bins() / "none.bin").string() + ": No such file or directory\n"},
      {{"encode", Bins().string(), "-o", "e.wav"}, 1, "varnetta-cli: " + Bins().string() + ": Is a directory\n"},
      {{"encode", (Bins() / "empty.bin").string(), "-o", "e.wav"}, 1,
       "varnetta-cli: " + (Bins() / "empty.bin").string() + ": no data bytes"},
      {{"encode", (Bins() / "odd.bin").string(), "-o", "e.wav"}, 1,
       "varnetta-cli: " + (Bins() / "odd.bin").string() + ": not a .bin file: its size fits neither layout"},
      {{"encode", bin, "-o", "taken.wav"}, 1, ""},
      {{"encode", "--stereo=1", bin, "-o", "e.wav"}, 2, "option --stereo takes no value"},
      {{"encode", "--help"}, 0, ""},
  });
  EXPECT_EQ(ReadFileBytes(Tapes() / "taken.wav"), "keep");
  EXPECT_FALSE(fs::exists(Tapes() / "e.wav"));
}

}  // namespace
}  // namespace varnetta
