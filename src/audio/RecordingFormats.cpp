#include "audio/RecordingFormats.h"

#include <string>
#include <string_view>

namespace varnetta {

namespace {

constexpr std::string_view kExtensions[] = {".wav", ".wave", ".aif", ".aiff", ".aifc"};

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

}  // namespace varnetta
