// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace varnetta {

// Names on standard error the failure that skips this path, in the reader's
// manner ("ERROR: ..." and the path), and returns its first line. Call it
// only from a catch handler: it looks at the exception being handled.
std::string ReportSkippedRecording(std::string_view path);

}  // namespace varnetta
