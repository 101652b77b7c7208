// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/DecodeRequest.h"
#include "cli/EncodeRequest.h"
#include "cli/SettingOptions.h"
#include "common/PathText.h"
#include "settings/SettingsTable.h"

namespace varnetta {
namespace {

// The same text given by the setting's name and by the option must give the same settings and the
// same error. A point or a comma is taken, with or without an exponent, from 0.01 to 1 inclusive.
// Signs, spaces, trailing text, inf, nan, the empty text, and values that underflow or overflow
// are refused. "5." and "1,5e1" are well formed but larger than 1.
TEST(SettingOptions, DeltaImpulseTakesOnlyAPlainNumberWithinItsRange) {
  struct Case {
    const char* text;
    std::optional<double> value;  // nothing: refused
  };
  const Case cases[] = {
      {"0.3", 0.3},           {"0,25", 0.25},           {"1e-1", 0.1},           {",5", 0.5},
      {"0.01", 0.01},         {"1", 1.0},               {"1.", 1.0},             {"1,0e0", 1.0},
      {"5.", std::nullopt},   {"1,5e1", std::nullopt},  {"5", std::nullopt},     {"1e308", std::nullopt},
      {"1e-320", std::nullopt}, {"0.0099", std::nullopt}, {"1.0001", std::nullopt}, {"0,3x", std::nullopt},
      {" 0.3", std::nullopt}, {"+0.3", std::nullopt},   {"0.3 ", std::nullopt},  {"0", std::nullopt},
      {"-1", std::nullopt},   {"inf", std::nullopt},    {"nan", std::nullopt},   {"", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AppSettings bySet;
    AppSettings byOption;
    const std::optional<std::string> setError = ApplySetting(bySet, "DeltaImpulse", c.text);
    const std::optional<std::string> optionError = ApplySettingOption(byOption, "--delta-impulse", c.text);
    // Comparing the whole AppSettings shows that the two ways change the same fields.
    EXPECT_EQ(bySet, byOption);
    EXPECT_EQ(setError, optionError);
    if (c.value) {
      EXPECT_EQ(setError, std::nullopt);
      // The text is kept as given, comma and all: "1,0e0" stays "1,0e0" while the value is 1.0.
      EXPECT_EQ(bySet.DeltaImpulseText, c.text);
      EXPECT_DOUBLE_EQ(bySet.DeltaImpulse, *c.value);
    } else {
      EXPECT_EQ(setError, "invalid value '" + std::string(c.text) +
                              "' for DeltaImpulse: expected a decimal number from 0.01 to 1");
      // A refused value leaves every field at its default.
      EXPECT_EQ(bySet, AppSettings{});
    }
  }
}

TEST(SettingOptions, ADecimalTooLongToBeReadBackIsRefused) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"0.3" + std::string(256, '0'), true},    // 259 characters, as many as the store reads back
      {"0.3" + std::string(257, '0'), false},   // 260
      {"0,3" + std::string(1000, '0'), false},  // 1003
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    AppSettings bySet;
    AppSettings byOption;
    const std::optional<std::string> setError = ApplySetting(bySet, "DeltaImpulse", c.text);
    EXPECT_EQ(setError, ApplySettingOption(byOption, "--delta-impulse", c.text));
    EXPECT_EQ(bySet, byOption);
    if (c.accepted) {
      EXPECT_EQ(setError, std::nullopt);
      EXPECT_EQ(bySet.DeltaImpulseText, c.text);
    } else {
      // The message names the count of characters, 260 or 1003 here.
      EXPECT_EQ(setError, "invalid value for DeltaImpulse: " + std::to_string(c.text.size()) +
                              " characters long, more than the 259 the settings store can read back");
      EXPECT_EQ(bySet, AppSettings{});
    }
  }
}

TEST(SettingOptions, SetMatchesNamesAsTheStoreDoes) {
  struct Case {
    const char* name;
    const char* value;
    // A pointer to the member to check, so one loop covers fields of one type.
    std::int32_t AppSettings::*field;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"multifile", "Yes", &AppSettings::MultiFile, 1},
      {"MULTIFILE", "yes", &AppSettings::MultiFile, 1},
      {"tuneSCATTER", "7", &AppSettings::TuneScatter, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppSettings settings;
    EXPECT_EQ(ApplySetting(settings, c.name, c.value), std::nullopt);
    EXPECT_EQ(settings.*c.field, c.expected);
  }
  AppSettings delta;
  // DeltaImpulse is not a 32-bit whole number, so it is checked apart from the table.
  EXPECT_EQ(ApplySetting(delta, "deltaimpulse", "0,5"), std::nullopt);
  EXPECT_EQ(delta.DeltaImpulseText, "0,5");
  // Only the whole name matches, in any case. A space, a leading space, one letter more or one
  // letter less each make the name unknown.
  for (const char* unknown : {"Multi File", " MultiFile", "MultiFiles", "MultiFil"}) {
    SCOPED_TRACE(unknown);
    AppSettings settings;
    EXPECT_EQ(ApplySetting(settings, unknown, "Yes"), "unknown setting '" + std::string(unknown) + "'");
    EXPECT_EQ(settings, AppSettings{});
  }
}

// Arguments as main passes them on: the program's name, then the ones given.
class Arguments {
 public:
  // texts_ owns the strings, and pointers_ points into them, ending with nullptr as main's argv
  // does. texts_ must not grow after this, since a reallocation could move short strings and leave
  // the pointers dangling. Copying is deleted for the same reason: a copy's pointers would point
  // into the original.
  Arguments(std::initializer_list<const char*> given) : texts_{"varnetta-cli"} {
    texts_.insert(texts_.end(), given.begin(), given.end());
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  // The count includes the program's name.
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return pointers_.data(); }

  // Whether argv still holds the arguments as given, in their order.
  bool Unchanged() const {
    // Compares each pointer with its own string's address, so a parser that reorders or rewrites
    // argv fails the check.
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      if (pointers_[i] != texts_[i].data()) return false;
    }
    return true;
  }

  // Every argument is quoted, the program's name included, so empty ones show in a trace.
  std::string Shown() const {
    std::string shown;
    for (const std::string& text : texts_) shown += "'" + text + "' ";
    return shown;
  }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// What standard error shows for a usage error.
std::string UsageError(const std::string& message) {
  // A usage error is the message and then the hint to run --help, each on its own line.
  return "varnetta-cli: " + message + "\nTry 'varnetta-cli --help' for more information.\n";
}

// A request in one line: what differs from the defaults, then the inputs.
std::string Described(const DecodeRequest& request) {
  // The parts come in this fixed order, not in the order given: "-rvo DIR" is described as
  // "verbose out=DIR recursive".
  std::string text;
  if (request.verbosity == Verbosity::Verbose) text += "verbose ";
  if (request.verbosity == Verbosity::Quiet) text += "quiet ";
  if (request.outputDir) text += "out=" + Utf8FromPath(*request.outputDir) + " ";
  if (request.recursive) text += "recursive ";
  if (request.json) text += "json ";
  if (request.pictures == Pictures::Failed) text += "plot=failed ";
  if (request.pictures == Pictures::All) text += "plot=all ";
  if (request.showSettings) text += "show-settings ";
  if (request.saveSettings) text += "save-settings ";
  for (const std::string& name : request.setOnCommandLine) {
    // Each setting named on the command line is shown once, with its value as the store writes it.
    text += name + "=" + StoredText(SettingNamed(name), request.settings) + " ";
  }
  // Brackets make an empty input visible as "[]".
  for (const std::string& input : request.inputs) text += "[" + input + "] ";
  return text;
}

TEST(DecodeArguments, ShortOptionsBundleOptionsFollowRecordingsAndDoubleDashEndsThem) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const char* request;
  };
  // The last of -v and -q wins. Once -o is in a bundle, the rest of the bundle is its folder. A
  // value is taken even when it looks like an option. Options after recordings are still read, and
  // a second "--" is an input. A repeated setting keeps its last value, listed once. -h, --version
  // and --defaults leave no mark on the request.
  const Case cases[] = {
      {{"-vq", "a.wav"}, "quiet [a.wav] "},
      {{"-rv", "a.wav"}, "verbose recursive [a.wav] "},
      {{"-oDIR", "a.wav"}, "out=DIR [a.wav] "},
      {{"-o=DIR", "a.wav"}, "out=DIR [a.wav] "},
      {{"-rvo", "DIR", "a.wav"}, "verbose out=DIR recursive [a.wav] "},
      {{"-qo-v", "a.wav"}, "quiet out=-v [a.wav] "},
      {{"--output-dir=DIR", "a.wav"}, "out=DIR [a.wav] "},
      {{"--output-dir", "DIR", "a.wav"}, "out=DIR [a.wav] "},
      {{"-o", "--defaults", "a.wav"}, "out=--defaults [a.wav] "},
      {{"a.wav", "-v", "b.wav", "--json", "-r"}, "verbose recursive json [a.wav] [b.wav] "},
      {{"--", "-v"}, "[-v] "},
      {{"-q", "a.wav", "--", "--json", "--"}, "quiet [a.wav] [--json] [--] "},
      {{"-", ""}, "[-] [] "},
      {{"--plot", "a.wav"}, "plot=failed [a.wav] "},
      {{"--plot=all", "a.wav"}, "plot=all [a.wav] "},
      {{"--plot", "all"}, "plot=failed [all] "},
      {{"--tune-scatter", "5", "a.wav", "--tune-scatter=7"}, "TuneScatter=7 [a.wav] "},
      {{"--multi-file", "--set", "multifile=No", "a.wav"}, "MultiFile=No [a.wav] "},
      {{"--set=DeltaImpulse=0,5", "--no-fronts", "a.wav"}, "DeltaImpulse=0,5 FrontAnalyse=No [a.wav] "},
      {{"--show-settings", "--single-file"}, "show-settings MultiFile=No "},
      {{"--defaults", "--save-settings", "-h", "--version", "a.wav"}, "save-settings [a.wav] "},
  };
  for (const Case& c : cases) {
    Arguments arguments(c.arguments);
    SCOPED_TRACE(arguments.Shown());
    // Each argument list is read twice. A parser that kept state between calls would give
    // something else the second time.
    for (int run = 0; run < 2; ++run) {  // each reading starts afresh
      testing::internal::CaptureStderr();
      const std::optional<DecodeRequest> request = ParseDecodeArguments(arguments.argc(), arguments.argv(), {});
      // Arguments that are accepted print nothing on standard error.
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      ASSERT_TRUE(request);
      EXPECT_EQ(Described(*request), c.request);
      EXPECT_TRUE(arguments.Unchanged());
    }
  }
}

TEST(DecodeArguments, EachUsageErrorIsWordedAsBefore) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const char* message;
  };
  // The value is "0.3" and 257 zeros, 260 characters, so the message names 260.
  const std::string tooLong = "DeltaImpulse=0.3" + std::string(257, '0');
  // An unknown letter in a bundle names the whole argument, and so does a long name with one dash.
  // A missing value is told with the option as it was written. When there are several errors, the
  // first in the order given is the one told.
  const Case cases[] = {
      {{"--set", tooLong.c_str(), "a.wav"},
       "invalid value for DeltaImpulse: 260 characters long, more than the 259 the settings store can read back"},
      {{"--bogus", "a.wav"}, "unknown option '--bogus'"},
      {{"--bogus=1", "a.wav"}, "unknown option '--bogus=1'"},
      {{"-x", "a.wav"}, "unknown option '-x'"},
      {{"-vx", "a.wav"}, "unknown option '-vx'"},
      {{"-v-", "a.wav"}, "unknown option '-v-'"},
      {{"-verbose", "a.wav"}, "unknown option '-verbose'"},
      // getopt_long would take these abbreviations; they were never options.
      {{"--verb", "a.wav"}, "unknown option '--verb'"},
      {{"--tune", "5", "a.wav"}, "unknown option '--tune'"},
      {{"--json=x", "a.wav"}, "unknown option '--json=x'"},
      {{"--multi-file=Yes", "a.wav"}, "unknown option '--multi-file=Yes'"},
      {{"a.wav", "-o"}, "option -o needs a folder"},
      {{"a.wav", "-vo"}, "option -o needs a folder"},
      {{"a.wav", "--output-dir"}, "option --output-dir needs a folder"},
      {{"-o", "", "a.wav"}, "the output folder cannot be empty"},
      {{"--output-dir=", "a.wav"}, "the output folder cannot be empty"},
      {{"--plot=some", "a.wav"}, "--plot takes 'failed' or 'all'"},
      {{"--plot=", "a.wav"}, "--plot takes 'failed' or 'all'"},
      {{"a.wav", "--tune-scatter"}, "option --tune-scatter needs a value"},
      {{"--tune-scatter", "21", "a.wav"},
       "invalid value '21' for TuneScatter: expected a whole number from 1 to 20"},
      {{"a.wav", "--set"}, "option --set needs a value"},
      {{"--set", "MultiFile", "a.wav"}, "--set needs Name=Value"},
      {{"--set", "Nothing=1", "a.wav"}, "unknown setting 'Nothing'"},
      {{}, "no recording given"},
      {{"-v", "--multi-file"}, "no recording given"},
      {{"--"}, "no recording given"},
      // The first error in the order given is the one told.
      {{"--bogus", "--tune-scatter", "0", "a.wav"}, "unknown option '--bogus'"},
      {{"--tune-scatter", "0", "--bogus", "a.wav"},
       "invalid value '0' for TuneScatter: expected a whole number from 1 to 20"},
  };
  for (const Case& c : cases) {
    Arguments arguments(c.arguments);
    SCOPED_TRACE(arguments.Shown());
    testing::internal::CaptureStderr();
    // A refused list gives nullopt and exactly one usage error, hint included.
    EXPECT_EQ(ParseDecodeArguments(arguments.argc(), arguments.argv(), {}), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), UsageError(c.message));
  }
}

TEST(DecodeArguments, HelpVersionAndDefaultsAreReadAsTheRestIs) {
  struct Case {
    std::initializer_list<const char*> arguments;
    Task task;
    bool defaults;
  };
  // TaskAsked and AsksForDefaults read the arguments as the parser does. A value of -o or --set is
  // not an option, nothing after "--" is, and abbreviations are not options. When --version comes
  // before --help it wins, and an unknown option does not stop the reading.
  const Case cases[] = {
      {{"a.wav"}, Task::Decode, false},
      {{"--help"}, Task::Help, false},
      {{"a.wav", "-h"}, Task::Help, false},
      {{"-vh"}, Task::Help, false},
      {{"--version", "--help"}, Task::Version, false},
      {{"--bogus", "--help"}, Task::Help, false},
      {{"--hel", "--vers"}, Task::Decode, false},
      {{"-o", "--help", "a.wav"}, Task::Decode, false},
      {{"--", "--version"}, Task::Decode, false},
      {{"a.wav", "--defaults"}, Task::Decode, true},
      {{"--defaults", "--version"}, Task::Version, true},
      {{"-o", "--defaults", "a.wav"}, Task::Decode, false},
      {{"--set", "--defaults", "a.wav"}, Task::Decode, false},
      {{"--", "--defaults"}, Task::Decode, false},
      {{"--default", "a.wav"}, Task::Decode, false},
  };
  for (const Case& c : cases) {
    Arguments arguments(c.arguments);
    SCOPED_TRACE(arguments.Shown());
    EXPECT_EQ(TaskAsked(arguments.argc(), arguments.argv()), c.task);
    EXPECT_EQ(AsksForDefaults(arguments.argc(), arguments.argv()), c.defaults);
  }
}

// The options the synopses of a help list ("  -o, --output-dir DIR" gives -o
// and --output-dir), as the manual page and the completion read them.
std::set<std::string> OptionsListed(const std::string& help) {
  std::set<std::string> listed;
  std::size_t start = 0;
  // Only lines that end in a newline are read, so a last line without one is not scanned.
  for (std::size_t end = help.find('\n'); end != std::string::npos; start = end + 1, end = help.find('\n', start)) {
    const std::string_view line = std::string_view(help).substr(start, end - start);
    if (!line.starts_with("  -")) continue;
    // The synopsis runs from the dash to the first double space, or to the line's end when find
    // gives npos.
    std::string_view synopsis = line.substr(2, line.find("  ", 2) - 2);
    while (!synopsis.empty()) {
      // Words end at a comma, a space or '['. Only words that start with a dash are kept: "  -o,
      // --output-dir DIR" gives -o and --output-dir, and "--plot[=failed|all]" gives --plot, since
      // the rest does not start with a dash.
      const std::string_view word = synopsis.substr(0, synopsis.find_first_of(", ["));
      if (word.starts_with('-')) listed.emplace(word);
      // min keeps the last word, which has no separator after it, from removing past the end.
      synopsis.remove_prefix(std::min(synopsis.size(), word.size() + 1));
      while (synopsis.starts_with(' ')) synopsis.remove_prefix(1);
    }
  }
  return listed;
}

// The help of a command lists every row of its table, with its value and its
// text, and nothing else.
template <typename Options>
void ExpectHelpListsEveryRow(const std::string& help, const Options& options) {
  // Whether a synopsis ends with the text: its line ends, or the entry's text follows.
  const auto endsASynopsis = [&](const std::string& text) {
    return help.find(text + "\n") != std::string::npos || help.find(text + "  ") != std::string::npos;
  };
  // Every name and letter of the table. The whole set is compared at the end, so the help may list
  // nothing the table lacks.
  std::set<std::string> expected;
  for (const auto& option : options) {
    const OptionSyntax& row = option.syntax;
    SCOPED_TRACE(row.name);
    expected.emplace(row.name);
    // A letter of '\0' means the option has no short form.
    if (row.letter != '\0') {
      expected.insert(std::string{'-', row.letter});
      EXPECT_NE(help.find(std::string("  -") + row.letter + ", " + row.name), std::string::npos);
    }
    // A required value follows its option after a space, and an optional one is written in
    // brackets after "=".
    if (row.value == OptionValue::Required) {
      EXPECT_TRUE(endsASynopsis(std::string(row.name) + " " + row.valueName));
    }
    if (row.value == OptionValue::Optional) {
      EXPECT_TRUE(endsASynopsis(std::string(row.name) + "[=" + row.valueName + "]"));
    }
    const std::string_view text = row.help;
    // Only the row's text up to its first newline is looked for, since later lines are indented
    // anew in the help.
    EXPECT_NE(help.find(text.substr(0, text.find('\n'))), std::string::npos);
  }
  EXPECT_EQ(OptionsListed(help), expected);
}

TEST(DecodeArguments, TheHelpListsEveryOptionOfTheTable) {
  ExpectHelpListsEveryRow(DecodeOptionsHelp(), DecodeOptions());
  // Each text starts on the line after its synopsis.
  EXPECT_NE(DecodeOptionsHelp().find("  -o, --output-dir DIR\n      write the .bin files"), std::string::npos);
  EXPECT_NE(DecodeOptionsHelp().find("  --plot[=failed|all]\n      draw the signal"), std::string::npos);
  EXPECT_NE(DecodeOptionsHelp().find(" mirrored\n      in DIR)\n"), std::string::npos);
}

TEST(EncodeArguments, TheHelpListsEveryOptionOfTheTable) {
  ExpectHelpListsEveryRow(EncodeHelp(), EncodeOptions());
  // Each text starts beside its synopsis, in one column.
  EXPECT_NE(EncodeHelp().find("\n  -o, --output FILE   the WAV file to write\n"), std::string::npos);
  EXPECT_NE(EncodeHelp().find("\n  --stereo            write two channels"), std::string::npos);
  EXPECT_NE(EncodeHelp().find(" early or late\n                      (uniformly distributed)"), std::string::npos);
}

std::string Described(const EncodeRequest& request) {
  // The output and the rate are always shown. The offset is shown only when the request is stereo.
  std::string text = "out=" + request.output + " rate=" + std::to_string(request.rate) + " ";
  if (request.stereo) text += "stereo offset=" + std::to_string(request.offset) + " ";
  if (request.inverted) text += "inverted ";
  if (request.name) text += "name=" + *request.name + " ";
  for (const std::string& bin : request.bins) text += "[" + bin + "] ";
  return text;
}

TEST(EncodeArguments, AreReadAsDecodesAreAndKeepTheirMessages) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const char* request;  // nullptr: refused
    const char* message;  // on standard error
  };
  // --offset alone makes the request stereo, and the rate is 44100 when none is given. --name
  // takes "-N-" as its value. An abbreviation such as --rat is refused.
  const Case cases[] = {
      {{"-oOUT.wav", "a.bin"}, "out=OUT.wav rate=44100 [a.bin] ", ""},
      {{"a.bin", "--stereo", "--output=x.wav", "b.bin", "--rate", "22050"},
       "out=x.wav rate=22050 stereo offset=0 [a.bin] [b.bin] ", ""},
      {{"--offset=-3", "--inverse", "--name", "-N-", "a.bin", "-o", "x.wav"},
       "out=x.wav rate=44100 stereo offset=-3 inverted name=-N- [a.bin] ", ""},
      {{"-o", "x.wav", "--", "-o", "-"}, "out=x.wav rate=44100 [-o] [-] ", ""},
      {{"--stereo=1", "a.bin", "-o", "x.wav"}, nullptr, "option --stereo takes no value"},
      {{"a.bin", "-o"}, nullptr, "option -o needs a value"},
      {{"a.bin", "-o", "x.wav", "--rate"}, nullptr, "option --rate needs a value"},
      {{"--bogus", "a.bin", "-o", "x.wav"}, nullptr, "unknown option '--bogus'"},
      {{"--rat", "22050", "a.bin", "-o", "x.wav"}, nullptr, "unknown option '--rat'"},
      {{"--rate=fast", "a.bin", "-o", "x.wav"}, nullptr, "invalid sample rate 'fast'"},
      {{"--bits", "12", "a.bin", "-o", "x.wav"}, nullptr, "invalid bit depth '12': expected 8, 16, 24, 32 or float"},
      {{"-o", "x.wav"}, nullptr, "encode: no .bin file given"},
      {{"a.bin", "--", "-o", "x.wav"}, nullptr, "encode: no output file given (-o OUT.wav)"},
      {{"--name", "N", "a.bin", "b.bin", "-o", "x.wav"}, nullptr, "encode: --name goes with one .bin file only"},
  };
  for (const Case& c : cases) {
    Arguments arguments(c.arguments);
    SCOPED_TRACE(arguments.Shown());
    testing::internal::CaptureStderr();
    const std::optional<EncodeRequest> request = ParseEncodeArguments(arguments.argc(), arguments.argv());
    // Standard error is read before the checks, so that it can be shown when the parse was refused
    // unexpectedly.
    const std::string errors = testing::internal::GetCapturedStderr();
    if (c.request != nullptr) {
      ASSERT_TRUE(request) << errors;
      EXPECT_EQ(Described(*request), c.request);
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(request, std::nullopt);
      EXPECT_EQ(errors, UsageError(c.message));
    }
  }
}

TEST(EncodeArguments, OnlyAnOptionAsksForTheHelp) {
  struct Case {
    std::initializer_list<const char*> arguments;
    bool help;
  };
  // Only -h or --help read as an option asks for help. In "-oh", h is the value of -o, and after
  // --name, --help is that option's value. Nothing after "--" counts, --hel is no abbreviation,
  // and an unknown option after --help does not matter.
  const Case cases[] = {
      {{"-h"}, true},
      {{"a.bin", "--help", "--bogus"}, true},
      {{"a.bin", "-o", "x.wav"}, false},
      {{"-oh", "a.bin"}, false},
      {{"--name", "--help", "a.bin"}, false},
      {{"--", "-h"}, false},
      {{"--hel"}, false},
  };
  for (const Case& c : cases) {
    Arguments arguments(c.arguments);
    SCOPED_TRACE(arguments.Shown());
    EXPECT_EQ(AsksForEncodeHelp(arguments.argc(), arguments.argv()), c.help);
  }
}

}  // namespace
}  // namespace varnetta
