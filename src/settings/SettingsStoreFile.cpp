// SPDX-License-Identifier: GPL-3.0-or-later
// The settings in a text file, where there is no registry.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

#include "common/PathText.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

namespace fs = std::filesystem;

// Far more than ten short values; a larger file is not one we wrote.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Every value of ours, in table order, in the text a save writes.
std::vector<SettingsEntry> EntriesToSave(const AppSettings& settings) {
  std::vector<SettingsEntry> entries;
  for (const SettingRow& row : SettingRows()) entries.push_back({row.name, StoredText(row, settings)});
  return entries;
}

// Accepts an absolute path only, as a relative one would depend on where the
// program was started.
std::optional<fs::path> AbsolutePathFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

struct SettingsStore::OpenKey {
  std::string fileText;
  std::vector<SettingsEntry> values;  // of our section
};

fs::path DefaultConfigHome() {
  if (auto home = AbsolutePathFromEnvironment("XDG_CONFIG_HOME")) return *home;
  if (auto home = AbsolutePathFromEnvironment("HOME")) return *home / ".config";
  return {};
}

SettingsStore::SettingsStore(fs::path configHome) : configHome_(std::move(configHome)) {}
SettingsStore::SettingsStore(SettingsStore&& other) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&& other) noexcept = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::BuildRegistryKeyPath() {
  CloseSettingsKey();
  registryKeyPath_ = "Software\\" + std::string(kCompanyKey) + "\\" + std::string(kProfileName);
  filePath_.clear();
  if (!configHome_.empty()) filePath_ = configHome_ / kCompanyKey / (std::string(kProfileName) + ".conf");
}

std::string SettingsStore::Location() const { return Utf8FromPath(filePath_); }

void SettingsStore::CloseSettingsKey() { settingsKey_.reset(); }

StoreOutcome SettingsStore::OpenSettingsKey() {
  CloseSettingsKey();
  if (filePath_.empty()) return {"no settings folder is known"};
  std::error_code error;
  if (fs::status(filePath_, error).type() == fs::file_type::not_found) {
    // The key is created by the first save.
    settingsKey_ = std::make_unique<OpenKey>();
    return {};
  }
  SmallFile file = ReadSmallFile(filePath_, kMaxFileBytes);
  if (!file.contents) return {std::move(file.whyNot)};
  std::vector<SettingsEntry> values = ParseSettingsSection(*file.contents, registryKeyPath_);
  settingsKey_ = std::make_unique<OpenKey>(OpenKey{std::move(*file.contents), std::move(values)});
  return {};
}

std::string SettingsStore::ReadSettingText(std::string_view name) const {
  if (!settingsKey_) return {};
  const std::vector<SettingsEntry>& values = settingsKey_->values;
  const auto entry = std::find_if(values.begin(), values.end(),
                                  [&](const SettingsEntry& e) { return EqualsIgnoringCase(e.name, name); });
  if (entry == values.end()) return {};
  const std::optional<std::size_t> units = StoredTextLength(entry->text);
  if (!units || *units > kMaxStoredTextUnits) return {};
  return entry->text.substr(0, entry->text.find('\0'));
}

StoreOutcome SettingsStore::SaveSettings(const AppSettings& settings) {
  StoreOutcome outcome;
  try {
    outcome = OpenSettingsKey();
    if (outcome) {
      outcome = {SaveSettingsFile(configHome_, filePath_,
                                  UpdateSettingsSection(settingsKey_->fileText, registryKeyPath_,
                                                        EntriesToSave(settings)))};
    }
  } catch (const std::exception& error) {
    // Settings that cannot be saved are not worth stopping for either.
    outcome = {error.what()};
  }
  CloseSettingsKey();
  return outcome;
}

}  // namespace varnetta
