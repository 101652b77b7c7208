// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SettingsReport.h"

#include "common/TextFormat.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace varnetta {

std::string SettingsReport(const AppSettings& settings, const std::set<std::string>& setOnCommandLine,
                           SettingsStore& store, bool defaults) {
  // With --defaults the store is never opened. Every row not set on the command line then reports
  // "default".
  const bool opened = !defaults && store.OpenSettingsKey();
  std::string text;
  // An empty location means no settings store path could be made.
  if (store.Location().empty()) {
    text = "settings store: none (neither XDG_CONFIG_HOME nor HOME is set to an absolute path)\n";
  } else {
    text = FormatText("settings store: %s%s\n", store.Location().c_str(), defaults ? " (ignored: --defaults)" : "");
  }
  for (const SettingRow& row : SettingRows()) {
    const char* source = "default";
    // The command line wins over the store. A row counts as coming from the store only when its
    // stored text is not empty. The value shown is the one in force, not the store's text.
    if (setOnCommandLine.contains(row.name)) {
      source = "command line";
    } else if (opened && !store.ReadSettingText(row.name).empty()) {
      source = "store";
    }
    text += FormatText("%s=%s\t(%s)\n", row.name, StoredText(row, settings).c_str(), source);
  }
  return text;
}

}  // namespace varnetta
