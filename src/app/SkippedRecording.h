// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace varnetta {

// Why this path is skipped, named first as a refusal is ("PATH: not enough
// memory to process"). Call it only from a catch handler: it looks at the
// exception being handled.
std::string SkippedRecordingReason(std::string_view path);

}  // namespace varnetta
