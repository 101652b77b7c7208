// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/Tools.h"

namespace varnetta::testing {

// A user's locale with a decimal comma. The test machines have only the C
// locales, so it is built from glibc's sources with localedef.
inline constexpr const char* kCommaLocale = "ru_RU.UTF-8";

// Builds kCommaLocale into `folder`, which then serves as LOCPATH. False,
// with why, when localedef is missing or fails.
inline bool BuildCommaLocale(const std::filesystem::path& folder, std::string& why) {
  if (!ToolIsInstalled("localedef")) {
    why = "localedef is missing (Debian's libc-bin has it), so no locale can be built";
    return false;
  }
  const std::string command = "localedef -i ru_RU -f UTF-8 '" + (folder / kCommaLocale).string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    why = "localedef could not build " + std::string(kCommaLocale) + " (are glibc's locale sources installed?)";
    return false;
  }
  return true;
}

}  // namespace varnetta::testing
