// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>

#include "settings/AppSettings.h"

namespace varnetta {

class SettingsStore;

// What --show-settings prints: every setting in force under its stored
// name, in the store's text form, with where it came from (the default, the
// store, the command line), and the store's path.
std::string SettingsReport(const AppSettings& settings, const std::set<std::string>& setOnCommandLine,
                           SettingsStore& store, bool defaults);

}  // namespace varnetta
