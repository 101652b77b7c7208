// SPDX-License-Identifier: GPL-3.0-or-later
// The settings in the per-user registry: REG_SZ values of the key
// HKEY_CURRENT_USER\Software\<company>\<profile>.
#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "common/Utf8.h"
#include "common/WindowsErrors.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

namespace fs = std::filesystem;

// A value is read into this many UTF-16 units with a zero after them: a
// longer one does not fit and reads as empty.
constexpr DWORD kValueUnits = kMaxStoredTextUnits + 1;

// Converts through UTF-16 and copies the units into a wstring, which holds the same 16-bit units
// on Windows.
std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

// Owns the handle alone: copying is deleted, so the key is closed once, when the owning pointer is
// reset or destroyed.
struct SettingsStore::OpenKey {
  HKEY key = nullptr;

  explicit OpenKey(HKEY opened) : key(opened) {}
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() { RegCloseKey(key); }
};

fs::path DefaultConfigHome() { return {}; }

SettingsStore::SettingsStore(fs::path configHome) : configHome_(std::move(configHome)) {}
SettingsStore::SettingsStore(SettingsStore&& other) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&& other) noexcept = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::BuildRegistryKeyPath() {
  CloseSettingsKey();
  // Only the key path is set: filePath_ stays empty, and Location is derived from the key path
  // instead.
  registryKeyPath_ = "Software\\" + std::string(kCompanyKey) + "\\" + std::string(kProfileName);
}

std::string SettingsStore::Location() const {
  return registryKeyPath_.empty() ? std::string() : "HKEY_CURRENT_USER\\" + registryKeyPath_;
}

void SettingsStore::CloseSettingsKey() { settingsKey_.reset(); }

StoreOutcome SettingsStore::OpenSettingsKey() {
  CloseSettingsKey();
  if (registryKeyPath_.empty()) return {"no registry key is known"};
  const std::wstring path = Wide(registryKeyPath_);
  HKEY key = nullptr;
  // Any failure to open, not only a missing key, falls through to creating it; the store is
  // unusable only when both calls fail.
  LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (result != ERROR_SUCCESS) {
    result = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  }
  if (result != ERROR_SUCCESS) return {"cannot open the key: " + WindowsErrorText(static_cast<unsigned long>(result))};
  settingsKey_ = std::make_unique<OpenKey>(key);
  return {};
}

std::string SettingsStore::ReadSettingText(std::string_view name) const {
  if (!settingsKey_) return {};
  // One zero unit beyond what the query may fill, so the text stays terminated even when a value
  // fills all kValueUnits without its own zero; a value needing more bytes fails the query and
  // reads as empty.
  wchar_t buffer[kValueUnits + 1] = {};
  DWORD type = 0;
  DWORD bytes = kValueUnits * sizeof(wchar_t);
  const LONG result = RegQueryValueExW(settingsKey_->key, Wide(name).c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer), &bytes);
  // A value of any other type, such as a DWORD, reads as empty just like a missing one.
  if (result != ERROR_SUCCESS || type != REG_SZ) return {};
  // Converted from the zero-terminated buffer, so the text ends at its first NUL.
  return Utf8FromUtf16(reinterpret_cast<const char16_t*>(buffer));
}

StoreOutcome SettingsStore::SaveSettings(const AppSettings& settings) {
  StoreOutcome outcome;
  try {
    outcome = OpenSettingsKey();
    // Every value is written, in table order, whatever became of the others;
    // the first that fails is told.
    for (const SettingRow& row : SettingRows()) {
      // Without an open key nothing can be written, and outcome already holds why opening failed.
      if (!settingsKey_) break;
      const std::wstring text = Wide(StoredText(row, settings));
      // The byte count includes the terminating zero: "Yes" is four units, eight bytes.
      const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
      const LONG result = RegSetValueExW(settingsKey_->key, Wide(row.name).c_str(), 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(text.c_str()), bytes);
      // Once one write has failed the outcome tests false, so later failures keep the first
      // message instead of replacing it.
      if (result != ERROR_SUCCESS && outcome) {
        outcome = {std::string("cannot write ") + row.name + ": " +
                   WindowsErrorText(static_cast<unsigned long>(result))};
      }
    }
  } catch (const std::exception& error) {
    // An exception replaces whatever message an earlier write had recorded.
    outcome = {error.what()};  // not worth stopping for
  }
  CloseSettingsKey();
  return outcome;
}

}  // namespace varnetta
