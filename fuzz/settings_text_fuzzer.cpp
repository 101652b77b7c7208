// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as a user may have edited it, read as the store reads
// it; then what was read is saved and read back, which must give the same
// settings, and a value of any bytes written into the text must read back
// as itself. In range, what the dialog shows reads back as the settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "settings/AppSettings.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsText.h"

namespace {

using namespace varnetta;

// The input: the file's text, then after the first NUL a value's text.
struct Input {
  std::string_view fileText;
  std::string_view value;
};
Input Split(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return {bytes, {}};
  return {bytes.substr(0, nul), bytes.substr(nul + 1)};
}

AppSettings Load(const std::filesystem::path& configHome) {
  SettingsStore store(configHome);
  store.BuildRegistryKeyPath();
  AppSettings settings;
  store.LoadSettings(settings);
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFolder scratch;
  const Input input = Split(data, size);
  SettingsStore store(scratch.path());
  store.BuildRegistryKeyPath();
  std::filesystem::create_directories(store.FilePath().parent_path());
  std::ofstream(store.FilePath(), std::ios::binary).write(input.fileText.data(),
                                                           static_cast<std::streamsize>(input.fileText.size()));

  const AppSettings loaded = Load(scratch.path());
  if (!store.SaveSettings(loaded)) std::abort();
  if (!(Load(scratch.path()) == loaded)) std::abort();

  const std::vector<SettingsEntry> written{{"DeltaImpulse", std::string(input.value)}};
  const std::string updated = UpdateSettingsSection(input.fileText, store.RegistryKeyPath(), written);
  bool found = false;
  for (const SettingsEntry& entry : ParseSettingsSection(updated, store.RegistryKeyPath())) {
    if (EqualsIgnoringCase(entry.name, "DeltaImpulse")) found = entry.text == input.value;
  }
  if (!found) std::abort();

  if (ValuesOutOfRange(loaded).empty()) {
    const SettingsFormReading reading = ReadSettingsForm(FormFromSettings(loaded));
    if (!reading.settings || !(*reading.settings == loaded)) std::abort();
  }
  scratch.Empty();
  return 0;
}
