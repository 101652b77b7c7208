// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "audio/AudioErrors.h"

namespace varnetta {

// What the user is told after a reader's refusal of the file at path: what
// the file is when no reader knows it, which formats are read and how to
// convert to one, how to cut a recording that is too long. Empty when the
// reader's message says it all.
std::string RefusalHelp(const DecodeResult& refusal, const std::string& path);

}  // namespace varnetta
