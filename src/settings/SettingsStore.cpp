// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings store does alike on every platform; SettingsStoreFile.cpp
// and SettingsStoreRegistry.cpp keep the values.
#include "settings/SettingsStore.h"

#include <exception>
#include <utility>

#include "common/Utf8.h"
#include "settings/NumberText.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

// A whole number's or a decimal's value; nothing for a flag.
std::optional<double> NumberOf(const SettingRow& row, const AppSettings& settings) {
  // Reads the field through the row's pointer to member; an int32 whole number converts to double
  // without loss, so the range check sees its exact value.
  switch (row.kind) {
    case SettingKind::Flag: return std::nullopt;
    case SettingKind::WholeNumber: return settings.*row.fields.number;
    case SettingKind::Decimal: return settings.*row.fields.value;
  }
  return std::nullopt;
}

}  // namespace

// Counts one unit per code point up to U+FFFF and two above it, as a surrogate pair would take.
// For example, "é" is two bytes and one unit, U+1F600 is four bytes and two units, and an empty
// text gives 0.
std::optional<std::size_t> StoredTextLength(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<Utf8CodePoint> decoded = DecodeUtf8(text.substr(i));
    // One undecodable sequence anywhere voids the whole measure, so ReadSettingText reads such a
    // value as empty.
    if (!decoded) return std::nullopt;
    units += decoded->value > 0xFFFF ? 2u : 1u;
    i += decoded->length;
  }
  return units;
}

std::vector<ValueOutOfRange> ValuesOutOfRange(const AppSettings& settings) {
  std::vector<ValueOutOfRange> found;
  for (const SettingRow& row : SettingRows()) {
    const std::optional<double> number = NumberOf(row, settings);
    // Flags yield no number and are never reported; a NaN decimal fails Contains and is reported.
    // A TuneScatter holding 25 gives one entry whose text is "25".
    if (number && !row.range.Contains(*number)) {
      found.push_back({&row, EscapeSettingText(StoredText(row, settings))});
    }
  }
  return found;
}

std::int32_t SettingsStore::ParseBool(std::string_view text) {
  // Beside Yes in any case, only "1" exactly counts: "yes" gives 1, but "2", "true" and " 1" all
  // give 0.
  return EqualsIgnoringCase(text, "Yes") || text == "1" ? 1 : 0;
}

void SettingsStore::SetFromStoredText(const SettingRow& row, std::string text, AppSettings& settings) {
  switch (row.kind) {
    case SettingKind::Flag: settings.*row.fields.number = ParseBool(text); break;
    case SettingKind::WholeNumber: settings.*row.fields.number = ParseLeadingInt(text); break;
    case SettingKind::Decimal: SetDecimalText(row, std::move(text), settings); break;
  }
}

StoreOutcome SettingsStore::LoadSettings(AppSettings& settings) {
  if (Location().empty()) return {};
  StoreOutcome outcome;
  try {
    outcome = OpenSettingsKey();
    for (const SettingRow& row : SettingRows()) {
      std::string text = ReadSettingText(row.name);
      // An empty text is also what a missing, overlong or invalid value reads as, and it leaves
      // the field's current value in place.
      if (!text.empty()) SetFromStoredText(row, std::move(text), settings);
    }
  } catch (const std::exception& error) {
    // Settings that cannot be read are not worth stopping for: the rest keeps its values.
    outcome = {error.what()};
  }
  // Closed after the try so the key is released on both paths; when opening failed, every read
  // above returned empty and nothing was set.
  CloseSettingsKey();
  return outcome;
}

std::string SettingsStore::SaveRefusal(const StoreOutcome& saved) const {
  if (Location().empty()) {
    return "cannot save the settings: no settings folder is known (neither XDG_CONFIG_HOME nor HOME is set to an "
           "absolute path)";
  }
  return "cannot save the settings to " + Location() + ": " + saved.whyNot.value_or("");
}

}  // namespace varnetta
