// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AppSettings.h"

#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace varnetta {

AppSettings::AppSettings() {
  // Defaults go through the same text reading as stored values, so both are parsed alike.
  for (const SettingRow& row : SettingRows()) SettingsStore::SetFromStoredText(row, row.defaultText, *this);
}

}  // namespace varnetta
