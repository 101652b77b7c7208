// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "results/RecordTexts.h"
#include "results/RecordingAccount.h"

namespace varnetta {

// A picture (SVG) of where an analysis stopped: at the top the whole
// recording as a strip, with the tape files found and their verdicts; below,
// the signal the analysis read around where it stopped (a min/max outline
// where there are more samples than columns), the impulses as it measured
// them coloured by class, the bits and bytes it read written above them,
// and the stop marked; the time axis in milliseconds and samples. The
// attempt must hold a trace. Its words are English for the command line,
// Russian for the desktop program.
std::string SignalPicture(const RecordingAccount& account, const PieceAccount& piece, const AnalysisAttempt& attempt,
                          Language language);

}  // namespace varnetta
