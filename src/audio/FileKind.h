// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnetta {

// What a file holds, as libmagic recognises it by its content.
struct FileKind {
  std::string mimeType;     // such as "audio/x-m4a" or "text/plain"
  std::string description;  // such as "ASCII text"

  // Sound or video: a recording, whether or not it can be read.
  bool IsRecording() const {
    const std::string_view type = mimeType;
    return type.starts_with("audio/") || type.starts_with("video/");
  }
};

// None when libmagic or its database cannot be had (as on Windows), or the
// file cannot be read.
std::optional<FileKind> IdentifyFile(const std::string& path);

}  // namespace varnetta
