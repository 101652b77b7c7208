// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/RecordingAccount.h"
#include "results/RecordingLocation.h"
#include "results/StageReport.h"
#include "rescue/TapeReading.h"

namespace varnetta {

// Where deep recovery's files and log lines go.
struct RecoveryOutput {
  const RecordingLocation& recording;
  bool longLayout;  // UseLongBinFormat
  StageReport& report;
};

// Writes the reading as a ".bin" named for its verdict and tells the work log
// and the list log; the file written, or the reading and why it could not be.
SavedFile SaveReading(const RecoveryOutput& output, const SymbolReading& reading, const SignalRead& signal,
                      FileVerdict verdict);

}  // namespace varnetta
