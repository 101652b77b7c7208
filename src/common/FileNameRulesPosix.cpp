// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FileNameRules.h"

namespace varnetta {

std::string PlatformFileName(std::string_view wanted) { return std::string(wanted); }

}  // namespace varnetta
