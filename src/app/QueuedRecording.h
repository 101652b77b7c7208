// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/RecordingInputs.h"
#include "results/RunRecord.h"

namespace varnetta {

class ProcessingContext;
class SharedSettings;

// What the worker's job for one queued recording came to.
struct QueuedRecordingResult {
  RecordingOutcome outcome;
  bool continueQueue = true;  // as ProcessedRecording's
};

// The worker's job for one queued recording: takes the settings of this
// recording, loads it and processes it, its outputs going where the input
// says. A path that does not load (a folder, no recording) is skipped with
// the reader's message to the context's reporter, where the reader's
// warning about a recording it loaded only up to the end of its file goes
// too; one whose loading or
// processing fails with an exception (too large for memory) is skipped with
// a message on standard error, and counts as not loaded. Never throws.
QueuedRecordingResult LoadAndProcess(ProcessingContext& context, const SharedSettings& settings,
                                     const QueuedInput& input);

}  // namespace varnetta
