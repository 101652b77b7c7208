// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/RecordingFormats.h"

#include <string>
#include <string_view>

namespace varnetta {

namespace {

// The built-in reader's containers, then the library's commonest.
constexpr std::string_view kExtensions[] = {".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac", ".ogg", ".oga",
                                            ".opus", ".mp3", ".w64", ".rf64", ".caf", ".au", ".snd"};

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

bool HasRecordingExtension(const std::filesystem::path& path) {
  const std::string extension = AsciiLower(path.extension().string());
  for (std::string_view known : kExtensions) {
    if (extension == known) return true;
  }
  return false;
}

std::span<const std::string_view> RecordingExtensions() { return kExtensions; }

}  // namespace varnetta
