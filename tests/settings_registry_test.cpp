// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store in the registry (Windows). HKEY_CURRENT_USER is
// redirected to a scratch key for each test, so the user's own settings are
// never touched.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/Utf8.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace varnetta {
namespace {

// Converts UTF-8 to the wchar_t text the W registry calls take. Copying unit by unit relies on
// wchar_t being 16 bits, as it is on Windows.
std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

// Turns a counted run of UTF-16 units back into UTF-8. The count given must leave out any
// terminating zero.
std::string Narrow(const wchar_t* text, std::size_t units) {
  return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), units));
}

class SettingsRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps separate runs, or keys left behind by a crashed run, from sharing a
    // scratch key.
    scratchPath_ = L"Software\\VarnettaTests\\" + std::to_wstring(std::random_device()());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, scratchPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &scratch_, nullptr),
              ERROR_SUCCESS);
    // From here on, this process's uses of HKEY_CURRENT_USER, the store's included, land inside
    // the scratch key, so the settings key is created beneath it.
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, scratch_), ERROR_SUCCESS);
  }
  // The override is undone first, so that RegDeleteTreeW on HKEY_CURRENT_USER removes the scratch
  // path in the real hive rather than looking for that path inside the scratch key itself.
  void TearDown() override {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(scratch_);
    RegDeleteTreeW(HKEY_CURRENT_USER, scratchPath_.c_str());
  }

  // The registry key path has to be built before the store can load or save anything.
  static SettingsStore Store() {
    SettingsStore store(DefaultConfigHome());
    store.BuildRegistryKeyPath();
    return store;
  }

  // The settings key as HKEY_CURRENT_USER now leads to it; nullptr when missing.
  static HKEY OpenKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orlenvik\\Varnetta", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
      return nullptr;
    }
    return key;
  }

  // The key is created when missing. Because an ASSERT in a void helper only returns from the
  // helper, the calling test carries on after a failed assertion.
  static void SetValue(const char* name, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orlenvik\\Varnetta", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  static void SetText(const char* name, std::string_view text) {
    const std::wstring wide = Wide(text);
    // The byte count includes the terminating zero, as REG_SZ data should: "0,25" is 4 units plus
    // 1, which makes 10 bytes.
    SetValue(name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }

  // Every value of the settings key: its type and its text (REG_SZ) or "".
  static std::map<std::string, std::pair<DWORD, std::string>> Values() {
    std::map<std::string, std::pair<DWORD, std::string>> values;
    const HKEY key = OpenKey();
    if (key == nullptr) return values;
    for (DWORD index = 0;; ++index) {
      wchar_t name[256] = {};
      wchar_t data[1024] = {};
      // One wchar_t of the buffer is held back, so the data stays zero-terminated even when a
      // value fills the rest. nameUnits is counted in characters and comes back without the
      // terminator.
      DWORD nameUnits = 256, type = 0, bytes = sizeof(data) - sizeof(wchar_t);
      if (RegEnumValueW(key, index, name, &nameUnits, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) !=
          ERROR_SUCCESS) {
        break;
      }
      // For REG_SZ the byte count includes the stored terminator, so one unit is dropped: "No" is
      // 6 bytes, which is 3 units, which leaves 2 characters of text.
      const std::string text = type == REG_SZ ? Narrow(data, bytes / sizeof(wchar_t) - 1) : "";
      values[Narrow(name, nameUnits)] = {type, text};
    }
    RegCloseKey(key);
    return values;
  }

  std::wstring scratchPath_;
  HKEY scratch_ = nullptr;
};

TEST_F(SettingsRegistryTest, NamesItsKeyForTheUser) {
  // Location names the whole key under the user's hive. FilePath is empty because on Windows the
  // settings live in the registry and not in a file.
  EXPECT_EQ(Store().Location(), "HKEY_CURRENT_USER\\Software\\Orlenvik\\Varnetta");
  EXPECT_TRUE(Store().FilePath().empty());
}

TEST_F(SettingsRegistryTest, FirstStartUsesTheDefaultsAndSavesThemAsTexts) {
  SettingsStore store = Store();
  AppSettings settings;
  store.LoadSettings(settings);
  EXPECT_EQ(settings, AppSettings{});
  ASSERT_TRUE(store.SaveSettings(settings));
  // Every value is written as REG_SZ: flags as "Yes" or "No", and the numbers as text.
  const std::map<std::string, std::pair<DWORD, std::string>> expected = {
      {"UseLongBinFormat", {REG_SZ, "No"}}, {"FrontAnalyse", {REG_SZ, "Yes"}}, {"FrontAliasing", {REG_SZ, "Yes"}},
      {"FrontLevels", {REG_SZ, "No"}},      {"IgnoreCRC", {REG_SZ, "No"}},     {"IgnoreErrors", {REG_SZ, "No"}},
      {"StoreWorkLog", {REG_SZ, "No"}},     {"MultiFile", {REG_SZ, "No"}},     {"DeepRecovery", {REG_SZ, "Yes"}},
      {"TuneScatter", {REG_SZ, "3"}},       {"DeltaImpulse", {REG_SZ, "0.3"}}};
  EXPECT_EQ(Values(), expected);
}

TEST_F(SettingsRegistryTest, WhatIsSavedLoadsAgain) {
  AppSettings settings;
  settings.UseLongBinFormat = 1;
  settings.FrontAnalyse = 0;
  settings.FrontAliasing = 0;
  settings.FrontLevels = 1;
  settings.IgnoreCRC = 1;
  settings.IgnoreErrors = 1;
  settings.StoreWorkLog = 1;
  settings.MultiFile = 7;  // any non-zero flag is stored as Yes
  settings.DeepRecovery = 0;
  settings.TuneScatter = -12;
  // Unlike in the settings file, the blanks around the text are stored as they are, because a
  // registry value needs no escaping.
  settings.DeltaImpulseText = " 0,45 ";
  ASSERT_TRUE(Store().SaveSettings(settings));
  EXPECT_EQ(Values().at("MultiFile").second, "Yes");
  EXPECT_EQ(Values().at("DeltaImpulse").second, " 0,45 ");
  AppSettings loaded;
  Store().LoadSettings(loaded);
  // The expectation is brought in line with what a load yields: the flag comes back as 1, and
  // DeltaImpulse is parsed from the text.
  settings.MultiFile = 1;
  settings.DeltaImpulse = 0.45;
  EXPECT_EQ(loaded, settings);
}

TEST_F(SettingsRegistryTest, ReadsStoredTextsByTheSettingsRules) {
  struct Case {
    const char* name;
    std::string stored;
    std::function<bool(const AppSettings&)> holds;
  };
  const AppSettings defaults;
  // Flags take "yes" in any case, or "1"; "true" reads as 0. An empty value leaves the default of
  // 1, while "abc" in TuneScatter gives 0, so empty counts as missing. Non-numeric DeltaImpulse
  // text is kept, with a value of 0. The 300-unit text is too long to read and falls back to the
  // default "0.3".
  const Case cases[] = {
      {"IgnoreCRC", "yes", [](const AppSettings& s) { return s.IgnoreCRC == 1; }},
      {"IgnoreCRC", "YES", [](const AppSettings& s) { return s.IgnoreCRC == 1; }},
      {"IgnoreCRC", "1", [](const AppSettings& s) { return s.IgnoreCRC == 1; }},
      {"FrontAnalyse", "true", [](const AppSettings& s) { return s.FrontAnalyse == 0; }},
      {"FrontAnalyse", "", [](const AppSettings& s) { return s.FrontAnalyse == 1; }},
      {"TuneScatter", "7abc", [](const AppSettings& s) { return s.TuneScatter == 7; }},
      {"TuneScatter", "abc", [](const AppSettings& s) { return s.TuneScatter == 0; }},
      {"TuneScatter", "-5", [](const AppSettings& s) { return s.TuneScatter == -5; }},
      {"DeltaImpulse", "0,25", [](const AppSettings& s) { return s.DeltaImpulse == 0.25 && s.DeltaImpulseText == "0,25"; }},
      {"DeltaImpulse", "1e-1", [](const AppSettings& s) { return s.DeltaImpulse == 0.1; }},
      {"DeltaImpulse", "абв", [](const AppSettings& s) { return s.DeltaImpulse == 0.0 && s.DeltaImpulseText == "абв"; }},
      // 259 units and the terminating zero fill the 520 bytes read; one more does not fit.
      {"DeltaImpulse", "0.5" + std::string(256, ' '), [](const AppSettings& s) { return s.DeltaImpulse == 0.5; }},
      {"DeltaImpulse", std::string(300, '5'), [](const AppSettings& s) { return s.DeltaImpulseText == "0.3"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
    // The scratch key lives for the whole test, so values written by earlier cases stay. Each
    // predicate checks only the field its own case wrote.
    SetText(c.name, c.stored);
    AppSettings loaded;
    Store().LoadSettings(loaded);
    EXPECT_TRUE(c.holds(loaded));
  }
}

// A REG_DWORD or REG_BINARY value is not read as text at all, so both fields keep their defaults
// instead of becoming 9 or 1.
TEST_F(SettingsRegistryTest, AValueOfAnotherTypeReadsAsEmpty) {
  const DWORD number = 9;
  SetValue("TuneScatter", REG_DWORD, &number, sizeof(number));
  SetValue("IgnoreCRC", REG_BINARY, "1", 1);
  AppSettings loaded;
  Store().LoadSettings(loaded);
  EXPECT_EQ(loaded, AppSettings{});
}

}  // namespace
}  // namespace varnetta
