// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "support/FileSizeLimit.h"

namespace varnetta {
namespace {

namespace fs = std::filesystem;

// The header of the one section the store reads and writes, matched exactly except for letter
// case.
constexpr char kSectionLine[] = "[Software\\Orlenvik\\Varnetta]\n";

// What a save of the defaults writes into an empty place: the section line and then every value in
// table order, with the flags as Yes or No.
constexpr char kDefaultFile[] =
    "[Software\\Orlenvik\\Varnetta]\n"
    "UseLongBinFormat=No\n"
    "FrontAnalyse=Yes\n"
    "FrontAliasing=Yes\n"
    "FrontLevels=No\n"
    "IgnoreCRC=No\n"
    "IgnoreErrors=No\n"
    "StoreWorkLog=No\n"
    "MultiFile=No\n"
    "DeepRecovery=Yes\n"
    "TuneScatter=3\n"
    "DeltaImpulse=0.3\n";

// The value lines of kDefaultFile but those of the names given, in their
// order, each ending in `end`.
std::string DefaultLinesBut(std::initializer_list<std::string_view> names, std::string_view end = "\n") {
  // Walks kDefaultFile line by line after its section line. Each line must end in '\n', because
  // size plus one is removed per line. Names are compared exactly. Example:
  // DefaultLinesBut({"TuneScatter"}, "\r\n") gives the ten other value lines, each ending in CR
  // LF.
  std::string lines;
  std::string_view rest = std::string_view(kDefaultFile).substr(std::string_view(kSectionLine).size());
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(line.size() + 1);
    const std::string_view name = line.substr(0, line.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      lines += line;
      lines += end;
    }
  }
  return lines;
}

// Kept in the same order as FlagsOf, so index i names the flag at index i.
const char* const kFlagNames[] = {"UseLongBinFormat", "FrontAnalyse", "FrontAliasing", "FrontLevels",
                                  "IgnoreCRC",        "IgnoreErrors", "StoreWorkLog",  "MultiFile",
                                  "DeepRecovery"};

std::vector<std::int32_t> FlagsOf(const AppSettings& s) {
  return {s.UseLongBinFormat, s.FrontAnalyse, s.FrontAliasing, s.FrontLevels,
          s.IgnoreCRC,        s.IgnoreErrors, s.StoreWorkLog,  s.MultiFile,
          s.DeepRecovery};
}

// Binary mode keeps "\n" and "\r\n" exactly as the test wrote them. Missing parent folders are
// created first.
void WriteFile(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern ends up
    // holding the new folder's path.
    std::string pattern = ::testing::TempDir() + "settings_store_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(home_, error);
  }

  // Where the store is expected to place its file under a config home: a company folder, then the
  // profile name with ".conf".
  fs::path ConfPath() const { return home_ / "Orlenvik" / "Varnetta.conf"; }

  SettingsStore Store() const { return StoreAt(home_); }
  // BuildRegistryKeyPath has to run before any load or save. A store without it reads and saves
  // nothing, as SettingsStoreWithoutAPlace shows.
  static SettingsStore StoreAt(const fs::path& home) {
    SettingsStore store(home);
    store.BuildRegistryKeyPath();
    return store;
  }

  AppSettings LoadFromFile(std::string_view text) {
    WriteFile(ConfPath(), text);
    AppSettings settings;
    Store().LoadSettings(settings);
    return settings;
  }

  // A settings file of that content and mode, at ConfPath() or behind a
  // link there; where the file itself lies.
  fs::path LayFile(std::string_view content, fs::perms mode, bool throughALink) const {
    // Behind a link, the real file is home_/target.conf and ConfPath is a symlink to it. The mode
    // is set on the real file, which fs::permissions reaches by following the link.
    const fs::path file = throughALink ? home_ / "target.conf" : ConfPath();
    WriteFile(file, content);
    if (throughALink) {
      fs::create_directories(ConfPath().parent_path());
      fs::create_symlink(file, ConfPath());
    }
    fs::permissions(file, mode);
    return file;
  }

  // Lists the folder that holds ConfPath, so a test can show that no temporary or backup file was
  // left beside it.
  std::vector<std::string> FilesBesideConf() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ConfPath().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path home_;
};

TEST_F(SettingsStoreTest, PlacesTheFileAfterCompanyAndProfile) {
  const SettingsStore store = Store();
  // A file-based store still builds the registry key path.
  EXPECT_EQ(store.RegistryKeyPath(), "Software\\Orlenvik\\Varnetta");
  EXPECT_EQ(store.FilePath(), ConfPath());
}

TEST_F(SettingsStoreTest, FirstStartUsesTheDefaultsAndSavesThem) {
  SettingsStore store = Store();
  AppSettings settings;
  store.LoadSettings(settings);
  EXPECT_EQ(settings, AppSettings{});
  // Loading from an empty place must not create the file or its folders.
  EXPECT_FALSE(fs::exists(ConfPath())) << "loading creates nothing";

  EXPECT_TRUE(store.SaveSettings(settings));
  EXPECT_EQ(ReadFile(ConfPath()), kDefaultFile);
  // Only the settings file may remain beside itself, so any temporary file used while saving has
  // been renamed or removed.
  EXPECT_EQ(FilesBesideConf(), std::vector<std::string>{"Varnetta.conf"});
}

TEST_F(SettingsStoreTest, SavesEveryFieldInItsTextForm) {
  AppSettings settings;
  settings.UseLongBinFormat = 1;
  settings.FrontAnalyse = 0;
  settings.FrontAliasing = 0;
  settings.FrontLevels = 1;
  settings.IgnoreCRC = 1;
  settings.IgnoreErrors = 1;
  settings.StoreWorkLog = 1;
  settings.MultiFile = 7;  // any non-zero flag is stored as Yes
  settings.DeepRecovery = 0;
  settings.TuneScatter = -12;
  settings.DeltaImpulseText = " 0,45 ";
  ASSERT_TRUE(Store().SaveSettings(settings));
  // Leading and trailing blanks of the DeltaImpulse text are written as \x20, so that trimming on
  // load cannot drop them. Inner blanks are written as they are.
  EXPECT_EQ(ReadFile(ConfPath()), std::string(kSectionLine) +
                                      "UseLongBinFormat=Yes\nFrontAnalyse=No\nFrontAliasing=No\nFrontLevels=Yes\n"
                                      "IgnoreCRC=Yes\nIgnoreErrors=Yes\nStoreWorkLog=Yes\nMultiFile=Yes\n"
                                      "DeepRecovery=No\nTuneScatter=-12\nDeltaImpulse=\\x200,45\\x20\n");
  AppSettings loaded;
  Store().LoadSettings(loaded);
  // The expected settings are adjusted to what a load yields: the flag is read back as 1, and the
  // number is parsed from the text.
  settings.MultiFile = 1;
  settings.DeltaImpulse = 0.45;
  EXPECT_EQ(loaded, settings);
}

// ParseBool accepts only "Yes" in any letter case, or "1"; any other text gives 0, including "
// Yes", "01" and "true". Blanks are trimmed by the file reader before ParseBool sees the text.
TEST(SettingsStoreParseBool, AcceptsYesAndOneInAnyCase) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {{"Yes", 1}, {"yes", 1}, {"YES", 1}, {"yEs", 1}, {"1", 1},     {"No", 0},   {"0", 0},
                        {"true", 0}, {"", 0},   {" Yes", 0}, {"Yes ", 0}, {"01", 0}, {"Yess", 0}, {"Y", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SettingsStore::ParseBool(c.text), c.value);
  }
}

TEST_F(SettingsStoreTest, LoadsEveryFlagByItsText) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;  // nothing: each flag keeps its default
  };
  // An empty value counts as missing, so every flag keeps its default rather than becoming 0.
  const Case cases[] = {{"yes", 1}, {"YES", 1}, {"1", 1}, {"No", 0}, {"0", 0}, {"true", 0}, {"", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string file = kSectionLine;
    for (const char* name : kFlagNames) file += std::string(name) + "=" + c.text + "\n";
    const AppSettings loaded = LoadFromFile(file);
    // With no value given, each flag is expected to keep its own default.
    const std::vector<std::int32_t> expected =
        c.value ? std::vector<std::int32_t>(std::size(kFlagNames), *c.value) : FlagsOf(AppSettings{});
    EXPECT_EQ(FlagsOf(loaded), expected);
  }
}

TEST_F(SettingsStoreTest, LoadsTuneScatterByItsLeadingInteger) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // "abc" loads as 0 while "" keeps the default of 3: an empty value is missing, but non-numeric
  // text is read as the number 0.
  const Case cases[] = {{"7abc", 7}, {"abc", 0}, {"-5", -5}, {"50", 50}, {"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LoadFromFile(std::string(kSectionLine) + "TuneScatter=" + c.text + "\n").TuneScatter, c.value);
  }
}

TEST_F(SettingsStoreTest, KeepsTheDeltaImpulseTextAsRead) {
  struct Case {
    const char* stored;  // as the file spells it
    const char* text;
    double value;
  };
  // Escapes are decoded only after trimming. So "0,5 \x20" keeps its literal blank and becomes
  // "0,5" followed by two blanks, and "\t0,5\x20" becomes a tab, "0,5" and a blank.
  const Case cases[] = {
      {"0,25", "0,25", 0.25},     {"0.25", "0.25", 0.25},        {"1e-1", "1e-1", 0.1},
      {"abc", "abc", 0.0},        {"\\x200,5x", " 0,5x", 0.5},   {"0,5 \\x20", "0,5  ", 0.5},
      {"\\t0,5\\x20", "\t0,5 ", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string line = std::string("DeltaImpulse=") + c.stored + "\n";
    const AppSettings loaded = LoadFromFile(kSectionLine + line);
    EXPECT_EQ(loaded.DeltaImpulseText, c.text);
    EXPECT_DOUBLE_EQ(loaded.DeltaImpulse, c.value);
    // The save writes the text back in the same escaped spelling, in the same place, and the other
    // values follow it in table order.
    ASSERT_TRUE(Store().SaveSettings(loaded));
    EXPECT_EQ(ReadFile(ConfPath()), kSectionLine + line + DefaultLinesBut({"DeltaImpulse"}));
  }
  // An empty DeltaImpulse is treated as missing: both the text and the number keep their defaults.
  const AppSettings empty = LoadFromFile(std::string(kSectionLine) + "DeltaImpulse=\n");
  EXPECT_EQ(empty.DeltaImpulseText, "0.3");
  EXPECT_EQ(empty.DeltaImpulse, 0.3);
}

TEST_F(SettingsStoreTest, ValuesOutsideTheirRangesLoadAsTheyAreAndAreNamed) {
  struct Case {
    const char* lines;
    std::vector<std::pair<std::string, std::string>> outside;  // name and text, in table order
  };
  // A load does not clamp anything. ValuesOutOfRange reports each bad value in table order,
  // TuneScatter before DeltaImpulse whatever the order of the file. For TuneScatter the reported
  // text is the loaded number ("21x" gives "21"). For DeltaImpulse it is the text as spelled in
  // the file, escapes undecoded. Text that is no number is reported too.
  const Case cases[] = {
      {"", {}},
      {"TuneScatter=1\nDeltaImpulse=0,01\n", {}},
      {"TuneScatter=20\nDeltaImpulse=1\n", {}},
      {"TuneScatter=0\n", {{"TuneScatter", "0"}}},
      {"TuneScatter=21x\n", {{"TuneScatter", "21"}}},
      {"TuneScatter=-5\n", {{"TuneScatter", "-5"}}},
      {"DeltaImpulse=5\n", {{"DeltaImpulse", "5"}}},
      {"DeltaImpulse=1e308\n", {{"DeltaImpulse", "1e308"}}},
      {"DeltaImpulse=1e-320\n", {{"DeltaImpulse", "1e-320"}}},
      {"DeltaImpulse=abc\n", {{"DeltaImpulse", "abc"}}},
      {"DeltaImpulse=nan\n", {{"DeltaImpulse", "nan"}}},
      {"DeltaImpulse=1,0001\n", {{"DeltaImpulse", "1,0001"}}},
      {"DeltaImpulse=5\\nMultiFile=Yes\n", {{"DeltaImpulse", "5\\nMultiFile=Yes"}}},
      {"DeltaImpulse=0\nTuneScatter=50\n", {{"TuneScatter", "50"}, {"DeltaImpulse", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const AppSettings loaded = LoadFromFile(kSectionLine + std::string(c.lines));
    std::vector<std::pair<std::string, std::string>> outside;
    // Each report points at its row of the settings table, which supplies the name.
    for (const ValueOutOfRange& value : ValuesOutOfRange(loaded)) outside.emplace_back(value.row->name, value.storedText);
    EXPECT_EQ(outside, c.outside);
  }
  // Values out of range stay exactly as loaded, both the number and the text.
  const AppSettings loaded = LoadFromFile(std::string(kSectionLine) + "TuneScatter=50\nDeltaImpulse=5\n");
  EXPECT_EQ(loaded.TuneScatter, 50);
  EXPECT_EQ(loaded.DeltaImpulseText, "5");
  EXPECT_EQ(loaded.DeltaImpulse, 5.0);
}

TEST_F(SettingsStoreTest, TrimsBlanksAroundEveryValue) {
  // Names match in any letter case. Blanks and tabs around the name, the '=' and the value are
  // trimmed, and a CR before the line end is dropped.
  const AppSettings loaded = LoadFromFile(std::string(kSectionLine) +
                                          "  useLongBinFormat  =  yes  \n"
                                          "TuneScatter\t=\t7 \n"
                                          "DeltaImpulse =  0,25 \t\r\n");
  EXPECT_EQ(loaded.UseLongBinFormat, 1);
  EXPECT_EQ(loaded.TuneScatter, 7);
  EXPECT_EQ(loaded.DeltaImpulseText, "0,25");
  EXPECT_EQ(loaded.DeltaImpulse, 0.25);
}

TEST_F(SettingsStoreTest, MissingValuesLeaveTheFieldsAsTheyWere) {
  // Fields that have no line in the file keep whatever the caller set, not the defaults.
  WriteFile(ConfPath(), std::string(kSectionLine) + "FrontLevels=Yes\n");
  AppSettings settings;
  settings.MultiFile = 1;
  settings.TuneScatter = 9;
  Store().LoadSettings(settings);
  EXPECT_EQ(settings.FrontLevels, 1);
  EXPECT_EQ(settings.MultiFile, 1);
  EXPECT_EQ(settings.TuneScatter, 9);
}

// A value is read only when it is valid UTF-8 of at most 259 UTF-16 units; anything else counts as
// missing. Example: "0.5" plus 256 Cyrillic letters is 259 units. "0.5" plus 128 emoji is 3 + 256
// = 259 units, and one more "x" makes 260.
TEST_F(SettingsStoreTest, TextsLongerThan259Utf16UnitsReadAsEmpty) {
  const std::string cyrillic = "ж";    // 2 bytes, 1 unit
  const std::string emoji = "\xF0\x9F\x98\x80";  // 4 bytes, 2 units
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    bool kept;
  };
  const Case cases[] = {
      {"300 characters", "0.5" + std::string(297, '0'), false},
      {"259 ASCII characters", "0.5" + std::string(256, '0'), true},
      {"260 ASCII characters", "0.5" + std::string(257, '0'), false},
      {"259 Cyrillic letters", "0.5" + repeat(cyrillic, 256), true},
      {"260 Cyrillic letters", "0.5" + repeat(cyrillic, 257), false},
      {"259 units with surrogate pairs", "0.5" + repeat(emoji, 128), true},
      {"260 units with surrogate pairs", "0.5" + repeat(emoji, 128) + "x", false},
      {"not UTF-8", "0.5\xC0\xAF", false},
      {"an encoded surrogate", "0.5\xED\xA0\x80", false},
      {"a cut sequence", "0.5\xE2\x82", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AppSettings loaded = LoadFromFile(std::string(kSectionLine) + "DeltaImpulse=" + c.text + "\n");
    // A refused text leaves both the text and the number at their defaults.
    EXPECT_EQ(loaded.DeltaImpulseText, c.kept ? c.text : "0.3");
    EXPECT_EQ(loaded.DeltaImpulse, c.kept ? 0.5 : 0.3);
  }
}

TEST_F(SettingsStoreTest, ReadsOnlyOurSectionLineByLine) {
  struct Case {
    const char* name;
    std::string file;
    std::int32_t multiFile;
    std::int32_t frontAnalyse;
  };
  // Only lines under a section line that matches ours exactly, letter case aside, are read. Lines
  // starting with ';' or '#' (after blanks), lines without '=', and lines whose name is empty or
  // all blanks are skipped. A byte order mark and CR LF line ends are accepted, and the last line
  // for a name wins.
  const Case cases[] = {
      {"other sections are ignored",
       "[Other]\nMultiFile=Yes\n[Software\\Orlenvik\\Varnetta]\nFrontAnalyse=No\n[Later]\nMultiFile=Yes\n", 0, 0},
      {"values before any section are ignored", "MultiFile=Yes\n[Software\\Orlenvik\\Varnetta]\n", 0, 1},
      {"CR LF line ends and a byte order mark", "\xEF\xBB\xBF[Software\\Orlenvik\\Varnetta]\r\nMultiFile=Yes\r\n", 1, 1},
      {"no line end at the end", "[Software\\Orlenvik\\Varnetta]\nMultiFile=Yes", 1, 1},
      {"names and section in another case", "[software\\orlenvik\\VARNETTA]\nmultifile=yes\nFRONTANALYSE=0\n", 1, 0},
      {"the last line of a name counts", "[Software\\Orlenvik\\Varnetta]\nMultiFile=Yes\nMultiFile=No\n", 0, 1},
      {"comments, blank and broken lines are skipped",
       "[Software\\Orlenvik\\Varnetta]\n; MultiFile=Yes\n\n#x\ngarbage\n=Yes\nMultiFile=1\n", 1, 1},
      {"blanks around names, '=' and values are trimmed",
       "[Software\\Orlenvik\\Varnetta]\nMultiFile = Yes\n\t FrontAnalyse\t=\tNo \t\n", 1, 0},
      {"blanks before a comment", "[Software\\Orlenvik\\Varnetta]\n  ; MultiFile=Yes\n\t#FrontAnalyse=No\n", 0, 1},
      {"a name of blanks is none", "[Software\\Orlenvik\\Varnetta]\n \t=Yes\nMultiFile = 1\r\n", 1, 1},
      {"blanks inside a name or value count",
       "[Software\\Orlenvik\\Varnetta]\nMulti File=Yes\nFrontAnalyse=Y es\n", 0, 0},
      {"the section line must be exact", "[Software\\Orlenvik\\Varnetta] \nMultiFile=Yes\n", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AppSettings loaded = LoadFromFile(c.file);
    EXPECT_EQ(loaded.MultiFile, c.multiFile);
    EXPECT_EQ(loaded.FrontAnalyse, c.frontAnalyse);
  }
}

TEST_F(SettingsStoreTest, ACorruptFileReadsAsNoValuesAndKeepsItsBytesOnSave) {
  using namespace std::string_literals;
  // NULs and stray bytes break the section line and the value lines, so nothing in this file is
  // read as ours.
  std::string binary = "\x00\xFF\xFE[Software\\Orlenvik\\Varnetta\x00\nMulti\x01\x02=\xC3\n\x7F"s +
                       "\0\0\0MultiFile=Yes\0\n"s;
  for (int i = 0; i < 2000; ++i) binary += static_cast<char>((i * 7919) % 256);
  // The file must not end in a line end, so that the save has to add one before it appends our
  // section.
  ASSERT_FALSE(binary.ends_with('\n'));
  const AppSettings loaded = LoadFromFile(binary);
  EXPECT_EQ(loaded, AppSettings{});
  EXPECT_TRUE(Store().SaveSettings(loaded));
  // The save keeps every byte of the unreadable file, adds the missing line end, and appends a new
  // section with the default values.
  EXPECT_EQ(ReadFile(ConfPath()), binary + "\n" + kDefaultFile);
  EXPECT_EQ(LoadFromFile(ReadFile(ConfPath())), AppSettings{});
}

TEST_F(SettingsStoreTest, AnOversizedFileIsLeftAloneAndSaysSo) {
  std::string huge = std::string(kSectionLine) + "MultiFile=Yes\n";
  // 1 << 20 is 1048576, so the file is one byte over the limit named in the message.
  huge.resize((1 << 20) + 1, '\n');
  EXPECT_EQ(LoadFromFile(huge).MultiFile, 0);
  const std::string whyNot = "it is larger than 1048576 bytes, the most a settings file may hold";
  AppSettings settings;
  // The oversized file is refused by both the load and the save. The file stays byte for byte as
  // it was.
  EXPECT_EQ(Store().LoadSettings(settings).whyNot, whyNot);
  EXPECT_EQ(Store().SaveSettings(AppSettings{}).whyNot, whyNot);
  EXPECT_EQ(ReadFile(ConfPath()), huge);

  // At exactly 1048576 bytes the file is read, so the limit includes its own size.
  huge.pop_back();
  WriteFile(ConfPath(), huge);
  EXPECT_TRUE(Store().LoadSettings(settings));
  EXPECT_EQ(settings.MultiFile, 1);
}

TEST_F(SettingsStoreTest, KeepsUnknownValuesOfOurSectionOnSave) {
  // The known value keeps its line but is rewritten in its table spelling: "multifile" becomes
  // "MultiFile". Unknown values and other sections stay as they were, and the values with no line
  // are appended at the end of our section.
  WriteFile(ConfPath(), "; note\n[Other]\nA=1\n[Software\\Orlenvik\\Varnetta]\nLaterOption=x\\ty\nmultifile=Yes\n"
                        "Extra=\n");
  SettingsStore store = Store();
  AppSettings settings;
  store.LoadSettings(settings);
  EXPECT_EQ(settings.MultiFile, 1);
  ASSERT_TRUE(store.SaveSettings(settings));
  EXPECT_EQ(ReadFile(ConfPath()), "; note\n[Other]\nA=1\n[Software\\Orlenvik\\Varnetta]\nLaterOption=x\\ty\n"
                                  "MultiFile=Yes\nExtra=\n" +
                                      DefaultLinesBut({"MultiFile"}));
}

TEST_F(SettingsStoreTest, ASaveKeepsEveryLineThatIsNotOneOfOurValuesWhereItWas) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // saved with TuneScatter 8 and every other value at its default
  };
  // The missing values are appended after the last non-blank line of the last section of ours, so
  // blank lines before the next section stay there. Every line for a known name is rewritten. New
  // lines take CR LF when the file uses it, and a bare CR line end becomes CR LF. With no section
  // of ours, a line end is added and a new section is appended. Value lines before any section are
  // left alone.
  const Case cases[] = {
      {"sections, comments and blank lines around ours",
       "; note\n[Other]\nA=1\n\n[Software\\Orlenvik\\Varnetta]\n# ours\nTuneScatter=3\nLaterOption=x\\ty\n\n"
       "; next\n[Later]\nB = 2\n",
       "; note\n[Other]\nA=1\n\n[Software\\Orlenvik\\Varnetta]\n# ours\nTuneScatter=8\nLaterOption=x\\ty\n" +
           DefaultLinesBut({"TuneScatter"}) + "\n; next\n[Later]\nB = 2\n"},
      {"no section of ours, no line end at the end", "[Other]\nTuneScatter=5",
       "[Other]\nTuneScatter=5\n" + std::string(kDefaultFile).replace(std::string(kDefaultFile).find("=3"), 2, "=8")},
      {"an empty section of ours", "[Software\\Orlenvik\\Varnetta]\n\n[Other]\n",
       std::string(kSectionLine) + DefaultLinesBut({"TuneScatter", "DeltaImpulse"}) +
           "TuneScatter=8\nDeltaImpulse=0.3\n\n[Other]\n"},
      {"CR LF line ends", "[Software\\Orlenvik\\Varnetta]\r\nTuneScatter=1\r\nX=y\r\n",
       "[Software\\Orlenvik\\Varnetta]\r\nTuneScatter=8\r\nX=y\r\n" + DefaultLinesBut({"TuneScatter"}, "\r\n")},
      {"our last line without a line end", "[Software\\Orlenvik\\Varnetta]\nTuneScatter=1",
       "[Software\\Orlenvik\\Varnetta]\nTuneScatter=8\n" + DefaultLinesBut({"TuneScatter"})},
      {"our last line ending in a bare CR", "[Software\\Orlenvik\\Varnetta]\nTuneScatter=1\r",
       "[Software\\Orlenvik\\Varnetta]\nTuneScatter=8\r\n" + DefaultLinesBut({"TuneScatter"})},
      {"every value has its line", kDefaultFile + std::string("[Other]\nA=1"),
       std::string(kDefaultFile).replace(std::string(kDefaultFile).find("=3"), 2, "=8") + "[Other]\nA=1"},
      {"a byte order mark", "\xEF\xBB\xBF[Software\\Orlenvik\\Varnetta]\nTuneScatter=1\n",
       "\xEF\xBB\xBF[Software\\Orlenvik\\Varnetta]\nTuneScatter=8\n" + DefaultLinesBut({"TuneScatter"})},
      {"names and section in another case, blanks around them",
       "[software\\orlenvik\\VARNETTA]\n  tunescatter = 1 \n",
       "[software\\orlenvik\\VARNETTA]\nTuneScatter=8\n" + DefaultLinesBut({"TuneScatter"})},
      {"every line of a name", "[Software\\Orlenvik\\Varnetta]\nTuneScatter=1\n;x\nTuneScatter=2\n",
       "[Software\\Orlenvik\\Varnetta]\nTuneScatter=8\n;x\nTuneScatter=8\n" + DefaultLinesBut({"TuneScatter"})},
      {"our section twice", "[Software\\Orlenvik\\Varnetta]\nTuneScatter=1\n[Other]\nA=1\n"
                            "[Software\\Orlenvik\\Varnetta]\nMultiFile=No\n[Last]\n",
       "[Software\\Orlenvik\\Varnetta]\nTuneScatter=8\n[Other]\nA=1\n[Software\\Orlenvik\\Varnetta]\n"
       "MultiFile=No\n" + DefaultLinesBut({"TuneScatter", "MultiFile"}) + "[Last]\n"},
      {"values before any section are not ours", "TuneScatter=1\n[Software\\Orlenvik\\Varnetta]\n",
       "TuneScatter=1\n" + std::string(kSectionLine) + DefaultLinesBut({"TuneScatter", "DeltaImpulse"}) +
           "TuneScatter=8\nDeltaImpulse=0.3\n"},
  };
  AppSettings settings;
  // Only TuneScatter differs from the defaults, so every rewritten line for it shows "=8".
  settings.TuneScatter = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(ConfPath(), c.before);
    ASSERT_TRUE(Store().SaveSettings(settings));
    EXPECT_EQ(ReadFile(ConfPath()), c.after);
    AppSettings loaded;
    Store().LoadSettings(loaded);
    // Each saved file must load back to exactly the settings that were saved.
    EXPECT_EQ(loaded, settings);
  }
}

TEST_F(SettingsStoreTest, ControlCharactersAreEscapedSoNoOtherValueChanges) {
  struct Case {
    const char* name;
    std::string text;
    std::string stored;
    std::string read;
  };
  // A backslash is doubled, and controls are written as \n, \r, \t or \xHH, so the value stays on
  // one line and cannot start a new value or section. On load a decoded zero ends the text, so
  // "0.7\x00tail" reads back as "0.7".
  const Case cases[] = {
      {"line feed", "0,3\nMultiFile=Yes", "0,3\\nMultiFile=Yes", "0,3\nMultiFile=Yes"},
      {"carriage return and tab", "0.4\r\t", "0.4\\r\\t", "0.4\r\t"},
      {"backslash", "0.5\\n", "0.5\\\\n", "0.5\\n"},
      {"other controls", "0.6\x01\x1B\x7F", "0.6\\x01\\x1B\\x7F", "0.6\x01\x1B\x7F"},
      {"section line", "\n[Other]\n", "\\n[Other]\\n", "\n[Other]\n"},
      {"a zero ends the text", std::string("0.7\0tail", 8), "0.7\\x00tail", "0.7"},
      {"spaces at the ends", " 0.8 ", "\\x200.8\\x20", " 0.8 "},
      {"spaces inside", "0, 9  x", "0, 9  x", "0, 9  x"},
      {"only a space", " ", "\\x20", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppSettings settings;
    settings.DeltaImpulseText = c.text;
    ASSERT_TRUE(Store().SaveSettings(settings));
    const std::string file = ReadFile(ConfPath());
    // DeltaImpulse is the last line of a fresh file, and the whole escaped text must sit on it.
    EXPECT_TRUE(file.ends_with("\nTuneScatter=3\nDeltaImpulse=" + c.stored + "\n")) << file;
    AppSettings loaded;
    Store().LoadSettings(loaded);
    EXPECT_EQ(loaded.DeltaImpulseText, c.read);
    // The "MultiFile=Yes" hidden in the text must not have set the flag, and TuneScatter must keep
    // its value.
    EXPECT_EQ(loaded.MultiFile, 0);
    EXPECT_EQ(loaded.TuneScatter, 3);
  }
}

TEST_F(SettingsStoreTest, UnknownEscapesStayAsWritten) {
  // Escapes the reader does not know are kept as written: "\,", the short "\x4", "\q" and a
  // backslash at the end of the line.
  const AppSettings loaded = LoadFromFile(std::string(kSectionLine) + "DeltaImpulse=0\\,3\\x4\\q\\\n");
  EXPECT_EQ(loaded.DeltaImpulseText, "0\\,3\\x4\\q\\");
}

TEST_F(SettingsStoreTest, AConfigDirectoryThatCannotExistChangesNothing) {
  const std::string content = "not a directory\n";
  struct Case {
    const char* name;
    fs::path file;  // the regular file that stands in the way
    fs::path home;
  };
  // A regular file stands where a folder would have to be created: the config home itself, or the
  // company folder inside it.
  const Case cases[] = {
      {"the config home is a file", home_ / "home-file", home_ / "home-file"},
      {"the company directory is a file", home_ / "h2" / "Orlenvik", home_ / "h2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.file, content);
    SettingsStore store = StoreAt(c.home);
    AppSettings settings;
    settings.TuneScatter = 5;
    store.LoadSettings(settings);
    // The failed load leaves the caller's values as they were, not reset to the defaults.
    EXPECT_EQ(settings.TuneScatter, 5);
    EXPECT_FALSE(store.SaveSettings(settings));
    // The save reports failure and leaves the blocking file's content alone.
    EXPECT_EQ(ReadFile(c.file), content);
  }
}

TEST_F(SettingsStoreTest, AFileThatIsADirectoryIsLeftAlone) {
  // A folder stands where the settings file should be. The load gives the defaults, and the save
  // fails without touching the folder's content.
  fs::create_directories(ConfPath() / "inside");
  SettingsStore store = Store();
  AppSettings settings;
  store.LoadSettings(settings);
  EXPECT_EQ(settings, AppSettings{});
  EXPECT_FALSE(store.SaveSettings(settings));
  EXPECT_TRUE(fs::is_directory(ConfPath() / "inside"));
  EXPECT_EQ(FilesBesideConf(), std::vector<std::string>{"Varnetta.conf"}) << "no temporary file left";
}

TEST_F(SettingsStoreTest, ASaveReplacesTheOldFileAndLeavesNoTemporaryFile) {
  WriteFile(ConfPath(), std::string(kSectionLine) + "MultiFile=Yes\nTuneScatter=8\n");
  AppSettings settings;
  SettingsStore store = Store();
  store.LoadSettings(settings);
  settings.MultiFile = 0;
  // The old lines are rewritten in place, and the remaining defaults are appended after them.
  ASSERT_TRUE(store.SaveSettings(settings));
  EXPECT_EQ(ReadFile(ConfPath()),
            std::string(kSectionLine) + "MultiFile=No\nTuneScatter=8\n" + DefaultLinesBut({"MultiFile", "TuneScatter"}));
  EXPECT_EQ(FilesBesideConf(), std::vector<std::string>{"Varnetta.conf"});
}

TEST_F(SettingsStoreTest, ASaveWritesThroughASymbolicLinkToItsTarget) {
  struct Case {
    const char* name;
    std::vector<std::string> links;  // the link at ConfPath() first, each to the next, relative to home_ or absolute
    std::string target;              // relative to home_
  };
  const std::string absolute = (home_ / "elsewhere" / "abs.conf").string();
  // The save must reach the final file of each chain, keep the link at ConfPath as it was, and
  // leave no temporary file beside either the link or the target.
  const Case cases[] = {
      {"a relative link", {"../dotfiles/Varnetta.conf"}, "dotfiles/Varnetta.conf"},
      {"an absolute link", {absolute}, "elsewhere/abs.conf"},
      {"a chain of links", {"../dotfiles/first.conf", "second.conf"}, "dotfiles/second.conf"},
  };
  const std::string old = "; mine\n[Software\\Orlenvik\\Varnetta]\nTuneScatter=5\n[Other]\nA=1\n";
  AppSettings settings;
  settings.TuneScatter = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    fs::create_directories(ConfPath().parent_path());
    fs::create_directories(home_ / "dotfiles");
    fs::create_directories(home_ / "elsewhere");
    const fs::path target = home_ / c.target;
    WriteFile(target, old);
    fs::path link = ConfPath();
    for (const std::string& next : c.links) {
      fs::create_symlink(next, link);
      // Tracks where the next link goes: relative link text is resolved against the folder of the
      // link that holds it, so "second.conf" lands in dotfiles.
      link = fs::path(next).is_absolute() ? fs::path(next) : link.parent_path() / next;
    }

    ASSERT_TRUE(Store().SaveSettings(settings));
    ASSERT_TRUE(fs::is_symlink(ConfPath()));
    EXPECT_EQ(fs::read_symlink(ConfPath()), fs::path(c.links.front()));
    EXPECT_EQ(ReadFile(target), "; mine\n[Software\\Orlenvik\\Varnetta]\nTuneScatter=9\n" +
                                    DefaultLinesBut({"TuneScatter"}) + "[Other]\nA=1\n");
    EXPECT_EQ(FilesBesideConf(), std::vector<std::string>{"Varnetta.conf"}) << "no temporary file left";
    for (const auto& entry : fs::directory_iterator(target.parent_path())) {
      EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
    }
    AppSettings loaded;
    Store().LoadSettings(loaded);
    EXPECT_EQ(loaded, settings);
  }
}

TEST_F(SettingsStoreTest, ALoopOfLinksIsLeftAlone) {
  fs::create_directories(ConfPath().parent_path());
  fs::create_symlink("other.conf", ConfPath());
  fs::create_symlink("Varnetta.conf", ConfPath().parent_path() / "other.conf");
  // The system's message for a link loop is passed on as whyNot, and neither link is changed.
  EXPECT_EQ(Store().SaveSettings(AppSettings{}).whyNot, "Too many levels of symbolic links");
  EXPECT_EQ(fs::read_symlink(ConfPath()), "other.conf");
  EXPECT_EQ(fs::read_symlink(ConfPath().parent_path() / "other.conf"), "Varnetta.conf");
}

// What lies under a folder, links not followed: each name with its owner and
// mode, and a link's text or a file's content; sorted by name.
std::vector<std::string> TreeOf(const fs::path& root) {
  // Describes the tree before and after a refused save, so any created, changed, rechowned or
  // rechmodded entry shows up. lstat and is_symlink report a link itself, and the iterator does
  // not descend into linked folders.
  std::vector<std::string> lines;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    EXPECT_EQ(lstat(entry.path().c_str(), &status), 0) << entry.path();
    std::string line = entry.path().lexically_relative(root).string() + " uid " + std::to_string(status.st_uid) +
                       " mode " + std::to_string(status.st_mode);
    if (entry.is_symlink()) {
      line += " -> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      line += ": " + ReadFile(entry.path());
    }
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A user id that is not the one running the tests.
uid_t AnotherUser() { return geteuid() == 4242 ? 4243 : 4242; }

// One thing laid out under a folder: a link, a regular file or a folder.
struct Laid {
  const char* path;     // relative to the folder; a folder ends in '/'
  const char* linkTo;   // the link's text; nullptr for a file or a folder
  bool ofAnotherUser;   // given to another user (the link itself, not what it leads to)
};

// Lays the things out in their order, a file holding `content`; false when
// one cannot be given to another user, which only root may do.
bool LayOut(const fs::path& root, const std::vector<Laid>& things, std::string_view content) {
  for (const Laid& thing : things) {
    const fs::path path = root / thing.path;
    // A folder entry ends in '/', so its filename is empty and the path itself is created; for any
    // other entry, only its parent is created.
    fs::create_directories(thing.linkTo == nullptr && path.filename().empty() ? path : path.parent_path());
    if (thing.linkTo != nullptr) {
      fs::create_symlink(thing.linkTo, path);
    } else if (!path.filename().empty()) {
      WriteFile(path, content);
    }
    // lchown changes the owner of a link itself and not of what it leads to. Giving a file to
    // another uid fails without root privilege, and then LayOut returns false.
    if (thing.ofAnotherUser && lchown(path.c_str(), AnotherUser(), AnotherUser()) != 0) return false;
  }
  return true;
}

TEST(FollowingLinks, OnlyWhenTheLinkAndItsTargetAreTheRunningUsers) {
  struct Case {
    uid_t linkOwner;
    uid_t targetOwner;
    uid_t runningUser;
    LinkTrust trust;
  };
  // A link is followed only when the link and its target both belong to the running user. The
  // link's owner is checked first: {1000, 0, 0} reports the link even though the target is root's.
  // A root run follows only root's own links.
  const Case cases[] = {
      {1000, 1000, 1000, LinkTrust::Followed},
      {0, 0, 0, LinkTrust::Followed},
      // A privileged run in a user's config folder follows none of his links.
      {1000, 1000, 0, LinkTrust::LinkOfAnotherUser},
      {1000, 0, 0, LinkTrust::LinkOfAnotherUser},
      {0, 1000, 1000, LinkTrust::LinkOfAnotherUser},
      {1001, 1001, 1000, LinkTrust::LinkOfAnotherUser},
      {1000, 0, 1000, LinkTrust::TargetOfAnotherUser},
      {1000, 1001, 1000, LinkTrust::TargetOfAnotherUser},
      {0, 1000, 0, LinkTrust::TargetOfAnotherUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "link " << c.linkOwner << ", target " << c.targetOwner << ", running "
                                    << c.runningUser);
    EXPECT_EQ(TrustInLink(c.linkOwner, c.targetOwner, c.runningUser), c.trust);
  }
}

TEST_F(SettingsStoreTest, ASaveFollowsALinkOnlyWhenItAndWhatItLeadsToAreTheRunningUsers) {
  struct Case {
    const char* name;
    std::vector<Laid> laid;  // the config home is cfg
    const char* written;               // the file a save reaches when every link may be followed
    std::string whyNot;                // when what is marked is another user's
  };
  const std::string another = std::to_string(AnotherUser());
  // The ownership rule covers every link on the way, including a linked config home or company
  // folder. For the settings file the message begins "it"; for a folder it names the folder's full
  // path. In the chain case the next hop, second.conf, is another user's link, so the message
  // names the first link's text.
  const Case cases[] = {
      {"the settings file is a link of another user",
       {{"dotfiles/Varnetta.conf", nullptr, false},
        {"cfg/Orlenvik/Varnetta.conf", "../../dotfiles/Varnetta.conf", true}},
       "dotfiles/Varnetta.conf", "it is a symbolic link that belongs to another user (uid " + another + ")"},
      {"the settings file leads to a file of another user",
       {{"dotfiles/Varnetta.conf", nullptr, true},
        {"cfg/Orlenvik/Varnetta.conf", "../../dotfiles/Varnetta.conf", false}},
       "dotfiles/Varnetta.conf",
       "it is a symbolic link to ../../dotfiles/Varnetta.conf, which belongs to another user (uid " + another + ")"},
      {"a link of the chain is another user's",
       {{"dotfiles/Varnetta.conf", nullptr, false},
        {"dotfiles/second.conf", "Varnetta.conf", true},
        {"cfg/Orlenvik/Varnetta.conf", "../../dotfiles/second.conf", false}},
       "dotfiles/Varnetta.conf",
       "it is a symbolic link to ../../dotfiles/second.conf, which belongs to another user (uid " + another + ")"},
      {"the config folder is a link of another user",
       {{"real/Orlenvik/Varnetta.conf", nullptr, false}, {"cfg", "real", true}},
       "real/Orlenvik/Varnetta.conf",
       (home_ / "cfg").string() + " is a symbolic link that belongs to another user (uid " + another + ")"},
      {"the config folder leads to a folder of another user",
       {{"real/Orlenvik/Varnetta.conf", nullptr, false}, {"real/", nullptr, true}, {"cfg", "real", false}},
       "real/Orlenvik/Varnetta.conf",
       (home_ / "cfg").string() + " is a symbolic link to real, which belongs to another user (uid " + another + ")"},
      {"the company folder leads to a folder of another user",
       {{"elsewhere/Varnetta.conf", nullptr, false},
        {"elsewhere/", nullptr, true},
        {"cfg/Orlenvik", "../elsewhere", false}},
       "elsewhere/Varnetta.conf",
       (home_ / "cfg" / "Orlenvik").string() +
           " is a symbolic link to ../elsewhere, which belongs to another user (uid " + another + ")"},
  };
  const std::string old = std::string(kSectionLine) + "TuneScatter=5\n";
  AppSettings settings;
  settings.TuneScatter = 9;
  const std::string saved = std::string(kSectionLine) + "TuneScatter=9\n" + DefaultLinesBut({"TuneScatter"});
  // Every link the running user's own: each is followed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    std::vector<Laid> ours(c.laid);
    for (Laid& thing : ours) thing.ofAnotherUser = false;
    ASSERT_TRUE(LayOut(home_, ours, old));
    EXPECT_TRUE(StoreAt(home_ / "cfg").SaveSettings(settings));
    EXPECT_EQ(ReadFile(home_ / c.written), saved);
  }
  // Something of another user's on the way: nothing is written, nothing made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    // Without root, the marked items cannot be given away, so the rest of the test is skipped.
    if (!LayOut(home_, c.laid, old)) GTEST_SKIP() << "only root may give a file to another user";
    const std::vector<std::string> before = TreeOf(home_);
    EXPECT_EQ(StoreAt(home_ / "cfg").SaveSettings(settings).whyNot, c.whyNot);
    // A refused save must leave everything unchanged: no file written, no folder made, no mode or
    // owner changed.
    EXPECT_EQ(TreeOf(home_), before);
  }
}

TEST_F(SettingsStoreTest, ALinkToNothingMakesNothing) {
  struct Case {
    const char* name;
    std::vector<Laid> laid;  // the config home is cfg
    std::string whyNot;
  };
  // A link whose target is missing is refused outright. The save creates neither the target nor
  // any folder on the way to it.
  const Case cases[] = {
      {"a link to a file not there",
       {{"dotfiles/", nullptr, false}, {"cfg/Orlenvik/Varnetta.conf", "../../dotfiles/new.conf", false}},
       "it is a symbolic link to ../../dotfiles/new.conf, which does not exist"},
      {"a link into a folder not there",
       {{"cfg/Orlenvik/Varnetta.conf", "../../missing/deeper/new.conf", false}},
       "it is a symbolic link to ../../missing/deeper/new.conf, which does not exist"},
      {"a config folder that leads nowhere",
       {{"cfg", "missing", false}},
       (home_ / "cfg").string() + " is a symbolic link to missing, which does not exist"},
      {"a company folder that leads nowhere",
       {{"cfg/Orlenvik", "../missing/Orlenvik", false}},
       (home_ / "cfg" / "Orlenvik").string() + " is a symbolic link to ../missing/Orlenvik, which does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    ASSERT_TRUE(LayOut(home_, c.laid, ""));
    const std::vector<std::string> before = TreeOf(home_);
    EXPECT_EQ(StoreAt(home_ / "cfg").SaveSettings(AppSettings{}).whyNot, c.whyNot);
    EXPECT_EQ(TreeOf(home_), before);
  }
}

TEST_F(SettingsStoreTest, AReadOnlyFileIsNotReplaced) {
  struct Case {
    const char* name;
    fs::perms mode;
    bool throughALink;
  };
  using fs::perms;
  // A file without its owner write bit is refused, although swapping in a new file beside it could
  // still succeed. Behind a link, the message names the target's path.
  const Case cases[] = {
      {"444", perms::owner_read | perms::group_read | perms::others_read, false},
      {"400", perms::owner_read, false},
      {"440", perms::owner_read | perms::group_read, false},
      {"444 behind a link", perms::owner_read | perms::group_read | perms::others_read, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    const fs::path file = LayFile(std::string(kSectionLine) + "MultiFile=Yes\n", c.mode, c.throughALink);
    const std::vector<std::string> before = TreeOf(home_);
    EXPECT_EQ(Store().SaveSettings(AppSettings{}).whyNot,
              c.throughALink ? file.string() + " is read-only" : "it is read-only");
    EXPECT_EQ(TreeOf(home_), before);
  }
}

TEST_F(SettingsStoreTest, ASaveKeepsTheModeOfTheFile) {
  struct Case {
    const char* name;
    fs::perms mode;
    bool throughALink;
  };
  using fs::perms;
  // The new file takes over the old file's mode, also when the old file was reached through a
  // link.
  const Case cases[] = {
      {"600", perms::owner_read | perms::owner_write, false},
      {"640", perms::owner_read | perms::owner_write | perms::group_read, false},
      {"666", perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read |
                  perms::others_write,
       false},
      {"600 behind a link", perms::owner_read | perms::owner_write, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    const fs::path file = LayFile(kDefaultFile, c.mode, c.throughALink);
    AppSettings settings;
    settings.MultiFile = 1;
    ASSERT_TRUE(Store().SaveSettings(settings));
    EXPECT_EQ(fs::status(file).permissions(), c.mode);
    EXPECT_NE(ReadFile(file).find("\nMultiFile=Yes\n"), std::string::npos);
  }
}

using testing::FileSizeLimit;

TEST_F(SettingsStoreTest, AFailedSaveLeavesTheOldFileIntact) {
  const std::string old = std::string(kSectionLine) + "MultiFile=Yes\nTuneScatter=8\n";
  WriteFile(ConfPath(), old);
  StoreOutcome saved;
  {
    const FileSizeLimit limit(16);
    saved = Store().SaveSettings(AppSettings{});
  }
  // The whyNot carries the system's message for the failed write of the new file. The old file is
  // kept, and the partly written temporary file is removed.
  EXPECT_EQ(saved.whyNot, "cannot replace it: File too large");
  EXPECT_EQ(ReadFile(ConfPath()), old);
  EXPECT_EQ(FilesBesideConf(), std::vector<std::string>{"Varnetta.conf"}) << "no temporary file left";
}

TEST_F(SettingsStoreTest, AFileOfSeveralNamesIsWrittenInPlaceAfterABackupCopy) {
  using fs::perms;
  const perms mode = perms::owner_read | perms::owner_write | perms::group_read;
  const std::string old = std::string(kSectionLine) + "MultiFile=Yes\n";
  // A file with a second hard link is overwritten in place, so both names see the new content. The
  // save first copies the old content to a ".bak" file beside the real file, with the same mode.
  for (const bool throughALink : {false, true}) {
    SCOPED_TRACE(throughALink ? "behind a symbolic link" : "the settings file itself");
    fs::remove_all(home_);
    const fs::path file = throughALink ? home_ / "dotfiles" / "Varnetta.conf" : ConfPath();
    const fs::path otherName = home_ / "other-name.conf";
    WriteFile(file, old);
    fs::permissions(file, mode);
    fs::create_hard_link(file, otherName);
    if (throughALink) {
      fs::create_directories(ConfPath().parent_path());
      fs::create_symlink(file, ConfPath());
    }
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    AppSettings settings;
    settings.MultiFile = 1;
    settings.TuneScatter = 7;
    ASSERT_TRUE(Store().SaveSettings(settings));
    std::string saved = old + DefaultLinesBut({"MultiFile"});
    saved.replace(saved.find("TuneScatter=3"), 13, "TuneScatter=7");
    EXPECT_EQ(ReadFile(file), saved);
    EXPECT_EQ(ReadFile(otherName), saved);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // The same inode and link count prove the file was written in place and not replaced by a new
    // file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(fs::status(file).permissions(), mode);
    fs::path backup = file;
    backup += ".bak";
    EXPECT_EQ(ReadFile(backup), old);
    EXPECT_EQ(fs::status(backup).permissions(), mode);

    // The next save backs up what the last one wrote.
    settings.TuneScatter = 8;
    ASSERT_TRUE(Store().SaveSettings(settings));
    EXPECT_EQ(ReadFile(backup), saved);
    EXPECT_EQ(ReadFile(otherName), ReadFile(file));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"Varnetta.conf", "Varnetta.conf.bak"})) << "no temporary file left";
  }
}

TEST_F(SettingsStoreTest, AFailedWriteInPlaceLeavesTheOldContent) {
  const std::string old = std::string(kSectionLine) + "MultiFile=Yes\n";
  WriteFile(ConfPath(), old);
  fs::create_hard_link(ConfPath(), home_ / "other-name.conf");
  StoreOutcome saved;
  {
    // Room for the backup copy, not for the new content.
    const FileSizeLimit limit(128);
    saved = Store().SaveSettings(AppSettings{});
  }
  const fs::path backup = home_ / "Orlenvik" / "Varnetta.conf.bak";
  EXPECT_EQ(saved.whyNot, "cannot write it in place: File too large; its old content is kept, and copied into " +
                              backup.string());
  EXPECT_EQ(ReadFile(ConfPath()), old);
  EXPECT_EQ(ReadFile(home_ / "other-name.conf"), old);
  EXPECT_EQ(ReadFile(backup), old);
}

TEST(SettingsStoreWithoutAPlace, ReadsNothingAndSavesNothing) {
  struct Case {
    const char* name;
    bool built;
  };
  // An empty config home, or a key path that was never built, gives the store no place. It opens
  // nothing, reads "", leaves the settings alone, fails to save, and creates no folder.
  for (const Case& c : {Case{"no config home", true}, Case{"key path not built", false}}) {
    SCOPED_TRACE(c.name);
    SettingsStore store(c.built ? fs::path() : fs::path(::testing::TempDir()) / "unused-config-home");
    if (c.built) store.BuildRegistryKeyPath();
    EXPECT_FALSE(store.OpenSettingsKey());
    EXPECT_EQ(store.ReadSettingText("MultiFile"), "");
    AppSettings settings;
    store.LoadSettings(settings);
    EXPECT_EQ(settings, AppSettings{});
    EXPECT_FALSE(store.SaveSettings(settings));
  }
  EXPECT_FALSE(fs::exists(fs::path(::testing::TempDir()) / "unused-config-home"));
}

// ReadSettingText reads only while the key is open, and matches names in any letter case.
// LoadSettings closes the key when it is done, so reads after a load return "".
TEST_F(SettingsStoreTest, ReadSettingTextNeedsAnOpenKey) {
  WriteFile(ConfPath(), std::string(kSectionLine) + "MultiFile=Yes\n");
  SettingsStore store = Store();
  EXPECT_EQ(store.ReadSettingText("MultiFile"), "");
  ASSERT_TRUE(store.OpenSettingsKey());
  EXPECT_EQ(store.ReadSettingText("MultiFile"), "Yes");
  EXPECT_EQ(store.ReadSettingText("MULTIFILE"), "Yes");
  EXPECT_EQ(store.ReadSettingText("TuneScatter"), "");
  AppSettings settings;
  store.LoadSettings(settings);
  EXPECT_EQ(store.ReadSettingText("MultiFile"), "") << "the load closes the key";
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied, because the pointer getenv returned may not survive the setenv in
    // Apply.
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  // On leaving the scope, the old value is restored, or the variable is unset if it had none.
  ~ScopedEnvironment() { Apply(old_ ? old_->c_str() : nullptr); }
  // Copies are deleted, so each variable is restored exactly once.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Apply(const char* value) {
    if (value) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }
  // name_ is not copied, so the string it points to must outlive the object.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultConfigHome, FollowsXdgConfigHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // XDG_CONFIG_HOME is used only when it is an absolute path. Otherwise HOME plus "/.config" is
  // used when HOME is absolute, and otherwise the result is an empty path. An absolute
  // XDG_CONFIG_HOME wins even when HOME is unset.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg"},          {nullptr, "/home/u", "/home/u/.config"},
      {"", "/home/u", "/home/u/.config"},   {"relative/cfg", "/home/u", "/home/u/.config"},
      {nullptr, nullptr, ""},               {nullptr, "", ""},
      {"relative", "relative-home", ""},    {"/cfg", nullptr, "/cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)"));
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
    const ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(DefaultConfigHome(), fs::path(c.expected));
  }
}

}  // namespace
}  // namespace varnetta
