// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/RecordingFormats.h"

#include <string>
#include <string_view>
#include <vector>

#include "audio/ContainerReader.h"
#include "common/PathText.h"

namespace varnetta {

namespace {

// The built-in reader's containers, then the library's commonest.
std::vector<std::string_view> AllExtensions() {
  std::vector<std::string_view> extensions{".wav", ".wave", ".aif", ".aiff", ".aifc"};
  const std::span<const std::string_view> library = ContainerExtensions();
  extensions.insert(extensions.end(), library.begin(), library.end());
  return extensions;
}

const std::vector<std::string_view>& Extensions() {
  static const std::vector<std::string_view> extensions = AllExtensions();
  return extensions;
}

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

bool HasRecordingExtension(const std::filesystem::path& path) {
  const std::string extension = AsciiLower(Utf8FromPath(path.extension()));
  for (std::string_view known : Extensions()) {
    if (extension == known) return true;
  }
  return false;
}

std::span<const std::string_view> RecordingExtensions() { return Extensions(); }

}  // namespace varnetta
