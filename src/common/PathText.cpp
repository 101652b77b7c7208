// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PathText.h"

namespace varnetta {

std::filesystem::path PathFromUtf8(std::string_view text) {
  // A u8string makes the bytes read as UTF-8, not as the narrow encoding.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  // u8string yields UTF-8 on Windows as well.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace varnetta
