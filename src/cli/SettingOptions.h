// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/OptionTable.h"
#include "settings/AppSettings.h"

namespace varnetta {

// Applies `--set Name=Value` with a stored value name, in any case as the
// store reads it, and its text form:
// flags take Yes/No (or 1/0, in any case), TuneScatter a whole number,
// DeltaImpulse a decimal number with '.' or ',', each number within the range
// of its row. Returns an error text for a name or value that is not one of
// these.
std::optional<std::string> ApplySetting(AppSettings& settings, std::string_view name, std::string_view value);

// The friendly long options of the settings table: one pair per flag, such
// as "--multi-file" and "--single-file", and one option taking a value for
// each other setting, such as "--tune-scatter N", in the table's order.
std::vector<OptionSyntax> SettingOptionsSyntax();
// The stored name of the setting an option sets; nullptr when it sets none.
const char* SettingNameOfOption(std::string_view option);
// Sets what the option says (its value is ignored for a flag); an error text
// for a bad value or an option that is none of these.
std::optional<std::string> ApplySettingOption(AppSettings& settings, std::string_view option, std::string_view value);

// One entry per flag's pair of options and per other option, for the help.
std::string SettingOptionsHelp();

}  // namespace varnetta
