// SPDX-License-Identifier: GPL-3.0-or-later
// Where libmagic is not built in (Windows), no file is identified by its content.
#include "audio/FileKind.h"

namespace varnetta {

std::optional<FileKind> IdentifyFile(const std::string&) { return std::nullopt; }

}  // namespace varnetta
