// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/AppSettings.h"
#include "settings/SettingsText.h"

namespace varnetta {

struct SettingRow;

// The application's company key and profile name, which place its settings.
inline constexpr std::string_view kCompanyKey = "Orlenvik";
inline constexpr std::string_view kProfileName = "Varnetta";

// The per-user configuration directory: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config when HOME is; empty when neither is, and
// on Windows, where the settings live in the registry.
std::filesystem::path DefaultConfigHome();

// The longest text of a value that the store reads back, in UTF-16 units: a
// value is read into 260 units with its terminating zero, and a longer one
// reads as empty.
inline constexpr std::size_t kMaxStoredTextUnits = 259;
// The length of a text as the store measures it, in UTF-16 units; nothing
// when it is not valid UTF-8 (overlong forms and surrogates included), which
// the store does not read back either.
std::optional<std::size_t> StoredTextLength(std::string_view text);

// What became of reading or saving the store.
struct StoreOutcome {
  // Why it could not be done, in English for the user; nothing when it was.
  std::optional<std::string> whyNot;
  explicit operator bool() const { return !whyNot; }
};

// A value outside the range of its row, spelled as the settings file holds
// it. The store loads such a value as it is; the front ends tell the user.
struct ValueOutOfRange {
  const SettingRow* row;
  std::string storedText;
};
// The whole numbers and decimals outside their rows' ranges, in table order.
std::vector<ValueOutOfRange> ValuesOutOfRange(const AppSettings& settings);

// Keeps AppSettings between runs under the key path
// "Software\<company>\<profile>", one text value per setting.
//
// On Linux the key is a section of the text file
// <configHome>/<company>/<profile>.conf, one "Name=Text" line per value. A
// save replaces the lines of our values in place and keeps every other line
// (other sections, comments, values it does not know) as it was; how it
// writes the file, and where it refuses to, SaveSettingsFile says.
//
// On Windows the key is the registry key HKEY_CURRENT_USER\<key path>, its
// values REG_SZ; configHome is not used there.
//
// Nothing here ever stops the program: a missing, unreadable or malformed
// store reads as holding no values, a save that cannot be made leaves the old
// values as they were, and the outcome says why for the front end to tell.
class SettingsStore {
 public:
  // An empty configHome means there is no place for settings on Linux:
  // nothing is read and nothing saved.
  explicit SettingsStore(std::filesystem::path configHome);
  SettingsStore(SettingsStore&& other) noexcept;
  SettingsStore& operator=(SettingsStore&& other) noexcept;
  ~SettingsStore();

  // Composes the key path and the file's location from the company key and
  // the profile name; until then the store reads and saves nothing.
  void BuildRegistryKeyPath();
  const std::string& RegistryKeyPath() const { return registryKeyPath_; }
  // The settings file; empty on Windows.
  const std::filesystem::path& FilePath() const { return filePath_; }
  // Where the settings live, for the user: the file's path, or the registry
  // key's; empty when there is no place for them.
  std::string Location() const;

  // Opens the key. On Linux it reads the stored values, and a file that does
  // not exist yet opens as an empty key; on Windows a missing key is created.
  // Not done (and no key) when the store cannot be used.
  StoreOutcome OpenSettingsKey();
  // The stored text of a value of the open key, or an empty text when there
  // is none, it is not valid UTF-8 or it is longer than kMaxStoredTextUnits.
  // The text ends at its first NUL character.
  std::string ReadSettingText(std::string_view name) const;
  // 1 for "Yes" or "1" in any case, else 0.
  static std::int32_t ParseBool(std::string_view text);
  // Sets the row's fields from a stored text: a flag to ParseBool of it, a
  // whole number to its leading integer (0 without digits), a decimal to the
  // text and its value.
  static void SetFromStoredText(const SettingRow& row, std::string text, AppSettings& settings);

  // Sets every field whose value is stored and not empty; the others keep
  // what they hold. Not done when there are stored values that cannot be
  // read (where there is no place for settings, or no file yet, there are
  // none).
  StoreOutcome LoadSettings(AppSettings& settings);
  // Writes every setting's value; done when the store now holds them.
  StoreOutcome SaveSettings(const AppSettings& settings);
  // What a save that failed tells the user, in English, without the
  // program's name: "cannot save the settings to FILE: why".
  std::string SaveRefusal(const StoreOutcome& saved) const;

 private:
  // The platform's open key, while LoadSettings or SaveSettings runs.
  struct OpenKey;

  void CloseSettingsKey();

  std::filesystem::path configHome_;
  std::string registryKeyPath_;
  std::filesystem::path filePath_;
  std::unique_ptr<OpenKey> settingsKey_;
};

}  // namespace varnetta
