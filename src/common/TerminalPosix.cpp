// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Terminal.h"

#include <unistd.h>

#include <csignal>

namespace varnetta {

// Ignoring SIGPIPE makes a write to a closed pipe fail with EPIPE instead of ending the process.
void PrepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace varnetta
