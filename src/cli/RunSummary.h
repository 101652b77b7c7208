// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "results/RunRecord.h"

namespace varnetta {

// What the command line says on standard error when a recording is done:
// each file saved (its name, address and length in octal as the logs write
// them, its path, its verdict and the analysis that read it); for a
// recording or piece that gave nothing, why and where the analysis that got
// furthest stopped; and, in whole-recording mode, a hint when further tuning
// sequences follow the file that was read. Empty for a recording that did
// not load: the reader said why.
std::string RecordingSummary(const RecordingOutcome& outcome);

// What of the summary is an error, for -q: the files read but not written
// and a read that failed; empty when there is none.
std::string RecordingErrors(const RecordingOutcome& outcome);

// The run's last line: its recordings, the files saved by verdict, those
// read but not saved, the recordings that gave nothing or could not be read,
// and those an interrupt left unread (notBegun).
std::string RunTotalsLine(const RunRecord& run, std::size_t notBegun = 0);

}  // namespace varnetta
