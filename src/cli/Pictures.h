// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/RecordingAccount.h"

namespace varnetta {

class TerminalReporter;

// Writes the pictures of a recording's signal (SVG) beside its logs: for each
// piece that gave no good file, where the analysis that got furthest
// stopped; with all, for every other piece too, where the analysis whose
// reading was saved ended. Named after the recording (and the piece in
// multi-file mode), never over anything there; a picture that cannot be
// written is named on the message stream.
void DrawPictures(const RecordingAccount& account, bool all, TerminalReporter& reporter);

}  // namespace varnetta
