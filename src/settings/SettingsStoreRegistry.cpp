// SPDX-License-Identifier: GPL-3.0-or-later
// The settings in the per-user registry: REG_SZ values of the key
// HKEY_CURRENT_USER\Software\<company>\<profile>.
#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "common/Utf8.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

namespace fs = std::filesystem;

// A value is read into 260 UTF-16 units with a zero after them: a longer
// one does not fit and reads as empty.
constexpr DWORD kValueUnits = 260;

std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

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
  registryKeyPath_ = "Software\\" + std::string(kCompanyKey) + "\\" + std::string(kProfileName);
}

std::string SettingsStore::Location() const {
  return registryKeyPath_.empty() ? std::string() : "HKEY_CURRENT_USER\\" + registryKeyPath_;
}

void SettingsStore::CloseSettingsKey() { settingsKey_.reset(); }

bool SettingsStore::OpenSettingsKey() {
  CloseSettingsKey();
  if (registryKeyPath_.empty()) return false;
  const std::wstring path = Wide(registryKeyPath_);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS &&
      RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
          ERROR_SUCCESS) {
    return false;
  }
  settingsKey_ = std::make_unique<OpenKey>(key);
  return true;
}

std::string SettingsStore::ReadSettingText(std::string_view name) const {
  if (!settingsKey_) return {};
  wchar_t buffer[kValueUnits + 1] = {};
  DWORD type = 0;
  DWORD bytes = kValueUnits * sizeof(wchar_t);
  const LONG result = RegQueryValueExW(settingsKey_->key, Wide(name).c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer), &bytes);
  if (result != ERROR_SUCCESS || type != REG_SZ) return {};
  return Utf8FromUtf16(reinterpret_cast<const char16_t*>(buffer));
}

bool SettingsStore::SaveSettings(const AppSettings& settings) {
  bool saved = false;
  try {
    saved = OpenSettingsKey();
    // Every value is written, in table order, whatever became of the others.
    for (const SettingRow& row : SettingRows()) {
      if (!settingsKey_) break;
      const std::wstring text = Wide(StoredText(row, settings));
      const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
      saved = RegSetValueExW(settingsKey_->key, Wide(row.name).c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS && saved;
    }
  } catch (const std::exception&) {
    saved = false;  // not worth stopping for
  }
  CloseSettingsKey();
  return saved;
}

}  // namespace varnetta
