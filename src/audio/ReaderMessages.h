// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "audio/AudioErrors.h"

namespace varnetta {

// What the user is told of the file at path that the reader refused: a
// first line that names the file and says why in a few words, "PATH: REASON"
// (the system's words where the file could not be opened), then the
// reader's own message, then what else helps: which formats are read and
// how to convert to one, how to cut a recording that is too long. container
// names the file's container where the reader knows it ("WAV", "CAF").
std::string RefusalText(const DecodeResult& refusal, const std::string& path, const std::string& container);

// What the user is told of a file read only up to its end, in one line:
// "PATH: warning: " (no path when it is empty), the reader's message about
// the size, and how many samples per channel were read.
std::string SizeWarningText(std::string_view sizeWarning, const std::string& path, std::int32_t samples);

}  // namespace varnetta
