// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FileNameRules.h"

#include <algorithm>
#include <array>

namespace varnetta {

namespace {

constexpr std::string_view kForbidden = "<>:\"/\\|?*";

constexpr std::array<std::string_view, 24> kDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5",  "COM6",   "COM7", "COM8",
    "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8",  "LPT9",   "CONIN$", "CONOUT$"};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
           return upper(x) == upper(y);
         });
}

// The length of the device name that the name stands for, or 0. Windows
// reads "NUL.txt" and "NUL .txt" as the device too.
std::size_t DeviceNameLength(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  const std::size_t end = base.find_last_not_of(' ');
  base = base.substr(0, end == std::string_view::npos ? 0 : end + 1);
  const bool device = std::any_of(kDeviceNames.begin(), kDeviceNames.end(),
                                  [&](std::string_view d) { return EqualsIgnoringAsciiCase(base, d); });
  return device ? base.size() : 0;
}

}  // namespace

std::string WindowsSafeFileName(std::string_view wanted) {
  std::string name(wanted);
  // Bytes of multi-byte UTF-8 sequences are all 0x80 or above.
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) c = '_';
  }
  for (auto c = name.rbegin(); c != name.rend() && (*c == '.' || *c == ' '); ++c) *c = '_';
  if (name.empty()) return "_";
  const std::size_t device = DeviceNameLength(name);
  return device == 0 ? name : name.substr(0, device) + "_" + name.substr(device);
}

}  // namespace varnetta
