// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "app/RecordingDriver.h"

namespace varnetta {

class ProcessingContext;
class SharedSettings;

// The worker's job for one queued path: takes the settings of this recording,
// loads it into the context's sourceClip and processes it. A path that does
// not load (a folder, no recording) is skipped with the reader's message to
// the context's reporter; one whose loading or processing fails with an
// exception (too large for memory) is skipped with a message on standard
// error, and counts as not loaded. Never throws.
struct QueuedRecordingResult {
  bool loaded = false;
  std::string refusal;           // of one that did not: what the reader said
  ProcessedRecording processed;  // of a recording that loaded
};
QueuedRecordingResult LoadAndProcess(ProcessingContext& context, const SharedSettings& settings,
                                     const std::string& path);

}  // namespace varnetta
