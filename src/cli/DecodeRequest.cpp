// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DecodeRequest.h"

#include <iterator>
#include <string_view>

#include "cli/SettingOptions.h"
#include "cli/Usage.h"
#include "common/PathText.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

using DecodeOption = CommandOption<DecodeRequest>;
using Value = std::optional<std::string_view>;
using Outcome = std::optional<std::string>;  // an error text

// The text of each entry starts on the line below its synopsis, this far in.
constexpr std::size_t kHelpColumn = 6;

// Shorthand that fixes the request type of Sets, so each table entry below names only the field
// and the value it receives.
template <auto Field, auto To>
constexpr auto Set = Sets<DecodeRequest, Field, To>;

// The table marks --output-dir as taking a required value, so folder is dereferenced without a
// check. An empty text is refused rather than becoming an empty path.
Outcome OutputDir(DecodeRequest& request, const OptionSyntax&, Value folder) {
  if (folder->empty()) return "the output folder cannot be empty";
  request.outputDir = PathFromUtf8(*folder);
  return std::nullopt;
}

// The value is optional: a bare --plot means failed. Any other text, an empty one included, is
// refused.
Outcome Plot(DecodeRequest& request, const OptionSyntax&, Value which) {
  const std::string_view chosen = which.value_or("failed");
  if (chosen == "failed") {
    request.pictures = Pictures::Failed;
  } else if (chosen == "all") {
    request.pictures = Pictures::All;
  } else {
    return "--plot takes 'failed' or 'all'";
  }
  return std::nullopt;
}

// A setting option: --multi-file, --tune-scatter N.
Outcome SetByOption(DecodeRequest& request, const OptionSyntax& given, Value value) {
  // Options that take no value get an empty text. The stored name of the setting is recorded only
  // when the option applied, so a refused option leaves setOnCommandLine as it was; the settings
  // report reads that set.
  Outcome error = ApplySettingOption(request.settings, given.name, value.value_or(""));
  if (!error) request.setOnCommandLine.insert(SettingNameOfOption(given.name));
  return error;
}

// --set Name=Value.
Outcome SetByName(DecodeRequest& request, const OptionSyntax&, Value assignment) {
  // The split is at the first '=', so in "A=B=C" the setting A is given "B=C".
  const std::size_t equals = assignment->find('=');
  if (equals == std::string_view::npos) return "--set needs Name=Value";
  const std::string_view setting = assignment->substr(0, equals);
  Outcome error = ApplySetting(request.settings, setting, assignment->substr(equals + 1));
  // FindSetting is dereferenced only after ApplySetting accepted the name. The set receives the
  // setting's stored name from the table rather than the text as typed, so a name given in another
  // case is recorded in one spelling.
  if (!error) request.setOnCommandLine.insert(FindSetting(setting)->name);
  return error;
}

// The options of a run that are not settings, in the order the help lists
// them: these before the setting options...
constexpr DecodeOption kRunOptions[] = {
    {{.name = "--verbose", .letter = 'v', .help = "write the work log to standard output as well"},
     Set<&DecodeRequest::verbosity, Verbosity::Verbose>},
    {{.name = "--quiet", .letter = 'q', .help = "print errors only: no progress line, no summary"},
     Set<&DecodeRequest::verbosity, Verbosity::Quiet>},
    {{.name = "--output-dir",
      .letter = 'o',
      .value = OptionValue::Required,
      .valueName = "DIR",
      .help = "write the .bin files, logs and pictures into DIR instead",
      .lacking = "a folder"},
     OutputDir},
    {{.name = "--recursive",
      .letter = 'r',
      .help = "decode the recordings in the sub-folders of a folder too (with -o, mirrored\nin DIR)"},
     Set<&DecodeRequest::recursive, true>},
    {{.name = "--json",
      .help = "write a JSON report of the run to standard output (the work log of -v goes to\nstandard error)"},
     Set<&DecodeRequest::json, true>},
    {{.name = "--plot",
      .value = OptionValue::Optional,
      .valueName = "failed|all",
      .help = "draw the signal where each tape file that failed stopped (all: every\n"
              "file) as an SVG picture beside the logs"},
     Plot},
    // Taken before the arguments are applied: it decides what they apply over.
    {{.name = "--defaults", .help = "use the default settings, not the stored ones"}},
    {{.name = "--show-settings",
      .help = "print the settings in force, where each came from and the store's path,\nand exit"},
     Set<&DecodeRequest::showSettings, true>},
};

// ... and these after them.
constexpr DecodeOption kOptionsAfterSettings[] = {
    {{.name = "--set",
      .value = OptionValue::Required,
      .valueName = "Name=Value",
      .help = "set a setting by its stored name, in any case: Yes/No for flags, a number otherwise"},
     SetByName},
    {{.name = "--save-settings", .help = "keep the settings of this run for the next runs and the desktop program"},
     Set<&DecodeRequest::saveSettings, true>},
    {{.name = "--help", .letter = 'h', .help = "print this help and exit"}},
    {{.name = "--version", .help = "print the version and exit"}},
};

// TaskAsked, AsksForDefaults and ParseDecodeArguments all read the arguments through this one call
// against the syntax of every option. That keeps them agreeing on which words are options and
// which are values or recordings.
std::vector<ReadArgument> ReadDecodeArguments(int argc, char** argv) {
  return ReadArguments(argc, argv, SyntaxOf(DecodeOptions()), ValueOnFlag::Unknown);
}

}  // namespace

// Built once, on the first call, and kept for the program's life. The order is the run options,
// one SetByOption entry per setting option, then the options after the settings; the help follows
// the same order.
const std::vector<DecodeOption>& DecodeOptions() {
  static const std::vector<DecodeOption> options = [] {
    std::vector<DecodeOption> all(std::begin(kRunOptions), std::end(kRunOptions));
    for (const OptionSyntax& setting : SettingOptionsSyntax()) all.push_back({setting, SetByOption});
    all.insert(all.end(), std::begin(kOptionsAfterSettings), std::end(kOptionsAfterSettings));
    return all;
  }();
  return options;
}

// Joined in the same three parts as DecodeOptions. The setting options' help comes from
// SettingOptionsHelp, not from OptionsHelp with this file's column.
std::string DecodeOptionsHelp() {
  return OptionsHelp(SyntaxOf(kRunOptions), kHelpColumn) + SettingOptionsHelp() +
         OptionsHelp(SyntaxOf(kOptionsAfterSettings), kHelpColumn);
}

// Both names are searched together, so the earlier one in argv wins: "--version --help" asks for
// the version. With neither given, the task is a decode.
Task TaskAsked(int argc, char** argv) {
  const std::optional<std::string_view> first =
      FirstGiven(DecodeOptions(), ReadDecodeArguments(argc, argv), {"--help", "--version"});
  if (!first) return Task::Decode;
  return *first == "--help" ? Task::Help : Task::Version;
}

// --defaults has no handler in the table, so applying the arguments ignores it. It is asked for
// here because the caller must choose the base settings before the options apply over them.
bool AsksForDefaults(int argc, char** argv) {
  return FirstGiven(DecodeOptions(), ReadDecodeArguments(argc, argv), {"--defaults"}).has_value();
}

// The settings start as a copy of base, so each setting option overrides only its own stored
// value. Arguments that are not options collect in inputs. A run with no recording is refused
// unless it only shows the settings.
std::optional<DecodeRequest> ParseDecodeArguments(int argc, char** argv, const AppSettings& base) {
  DecodeRequest request;
  request.settings = base;
  std::optional<std::string> error =
      ApplyArguments(request, DecodeOptions(), ReadDecodeArguments(argc, argv), request.inputs);
  if (!error && request.inputs.empty() && !request.showSettings) error = "no recording given";
  if (error) {
    ReportUsageError(*error);
    return std::nullopt;
  }
  return request;
}

}  // namespace varnetta
