// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/OptionTable.h"
#include "settings/AppSettings.h"

namespace varnetta {

// How much the command line says while it works.
enum class Verbosity {
  Quiet,    // errors only
  Normal,   // the progress line (on a terminal) and the summary
  Verbose,  // the work log as well
};

// Which pictures of the signal are drawn.
enum class Pictures { None, Failed, All };

// What a decode run was asked to do.
struct DecodeRequest {
  AppSettings settings;                    // in force for the run
  std::set<std::string> setOnCommandLine;  // stored names of the settings options set
  bool saveSettings = false;
  bool showSettings = false;
  Verbosity verbosity = Verbosity::Normal;
  std::optional<std::filesystem::path> outputDir;
  bool recursive = false;
  bool json = false;
  Pictures pictures = Pictures::None;
  std::vector<std::string> inputs;  // recordings and folders, as given
};

// The options of a decode, in the order the help lists them: the run's own,
// and the setting options among them.
const std::vector<CommandOption<DecodeRequest>>& DecodeOptions();

// Their help, one entry per option (one per pair of a flag's options).
std::string DecodeOptionsHelp();

// What the arguments ask the program to do: the first of -h/--help and
// --version they give, or else a decode. Every question below reads the
// arguments as ParseDecodeArguments does: an option's value or an argument
// after "--" is never an option, and neither is a refused one.
enum class Task { Decode, Help, Version };
Task TaskAsked(int argc, char** argv);

// Whether the arguments ask for the default settings instead of the stored
// ones (--defaults).
bool AsksForDefaults(int argc, char** argv);

// The request of the arguments, the settings options applied over `base`;
// none after a usage error, which went to standard error.
std::optional<DecodeRequest> ParseDecodeArguments(int argc, char** argv, const AppSettings& base);

}  // namespace varnetta
