// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Usage.h"

#include <cstdio>

namespace varnetta {

void ReportUsageError(std::string_view message) {
  // This always writes to stderr, whatever streams the reporter was given.
  std::fprintf(stderr, "varnetta-cli: %.*s\nTry 'varnetta-cli --help' for more information.\n",
               static_cast<int>(message.size()), message.data());
}

}  // namespace varnetta
