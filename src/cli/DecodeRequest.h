// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// Whether the arguments ask for the default settings instead of the stored
// ones (--defaults before any "--").
bool AsksForDefaults(int argc, char** argv);

// The request of the arguments, the settings options applied over `base`;
// none after a usage error, which went to standard error.
std::optional<DecodeRequest> ParseDecodeArguments(int argc, char** argv, const AppSettings& base);

}  // namespace varnetta
