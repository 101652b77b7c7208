// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DecodeRequest.h"

#include <string_view>

#include "cli/SettingOptions.h"
#include "cli/Usage.h"
#include "common/PathText.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

// The options of a run that are not settings; false for any other.
bool ApplyRunOption(DecodeRequest& request, const OptionWithValue& option, int argc, char** argv, int& i,
                    std::optional<std::string>& error) {
  const std::string_view name = option.name;
  const bool flag = !option.value;
  if (name == "--save-settings" && flag) {
    request.saveSettings = true;
  } else if (name == "--show-settings" && flag) {
    request.showSettings = true;
  } else if (name == "--defaults" && flag) {
    // Taken before the arguments are read.
  } else if ((name == "-v" || name == "--verbose") && flag) {
    request.verbosity = Verbosity::Verbose;
  } else if ((name == "-q" || name == "--quiet") && flag) {
    request.verbosity = Verbosity::Quiet;
  } else if ((name == "-r" || name == "--recursive") && flag) {
    request.recursive = true;
  } else if (name == "--json" && flag) {
    request.json = true;
  } else if (name == "--plot") {
    const std::string_view which = option.value.value_or("failed");
    if (which == "failed") {
      request.pictures = Pictures::Failed;
    } else if (which == "all") {
      request.pictures = Pictures::All;
    } else {
      error = "--plot takes 'failed' or 'all'";
    }
  } else if (name == "-o" || name == "--output-dir") {
    OptionWithValue withValue = option;
    if (!withValue.value && !TakeNextValue(argc, argv, i, withValue)) {
      error = FormatText("option %s needs a folder", std::string(name).c_str());
    } else if (withValue.value->empty()) {
      error = "the output folder cannot be empty";
    } else {
      request.outputDir = PathFromUtf8(*withValue.value);
    }
  } else {
    return false;
  }
  return true;
}

// Applies a settings option (--multi-file, --tune-scatter N, --set Name=Value).
std::optional<std::string> ApplySettingArgument(DecodeRequest& request, std::string_view argument, int argc,
                                                char** argv, int& i) {
  OptionWithValue option = SplitOption(argument);
  const bool takesValue = option.name == "--set" || SettingOptionTakesValue(option.name);
  if (takesValue && !option.value && !TakeNextValue(argc, argv, i, option)) {
    return FormatText("option %s needs a value", std::string(option.name).c_str());
  }
  if (option.name == "--set") {
    const std::string_view assignment = *option.value;
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) return "--set needs Name=Value";
    const std::string_view setting = assignment.substr(0, equals);
    std::optional<std::string> error = ApplySetting(request.settings, setting, assignment.substr(equals + 1));
    if (!error) request.setOnCommandLine.insert(FindSetting(setting)->name);
    return error;
  }
  if (!IsSettingOption(option.name) || (!takesValue && option.value)) {
    return FormatText("unknown option '%s'", std::string(argument).c_str());
  }
  std::optional<std::string> error = ApplySettingOption(request.settings, option.name, option.value.value_or(""));
  if (!error) request.setOnCommandLine.insert(SettingNameOfOption(option.name));
  return error;
}

}  // namespace

bool AsksForDefaults(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") return false;
    if (argument == "--defaults") return true;
  }
  return false;
}

std::optional<DecodeRequest> ParseDecodeArguments(int argc, char** argv, const AppSettings& base) {
  DecodeRequest request;
  request.settings = base;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      request.inputs.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionWithValue option = SplitOption(argument);
    std::optional<std::string> error;
    if (!ApplyRunOption(request, option, argc, argv, i, error) && !error) {
      error = ApplySettingArgument(request, argument, argc, argv, i);
    }
    if (error) {
      ReportUsageError(*error);
      return std::nullopt;
    }
  }
  if (request.inputs.empty() && !request.showSettings) {
    ReportUsageError("no recording given");
    return std::nullopt;
  }
  return request;
}

}  // namespace varnetta
