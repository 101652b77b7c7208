// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QueuedRecording.h"

#include <string>
#include <utility>

#include "app/ProcessingContext.h"
#include "app/RecordingDriver.h"
#include "app/SkippedRecording.h"
#include "audio/AudioClip.h"
#include "common/PathText.h"
#include "settings/AppSettings.h"

namespace varnetta {

QueuedRecordingResult LoadAndProcess(ProcessingContext& context, const SharedSettings& settings,
                                     const QueuedInput& input) {
  QueuedRecordingResult result;
  RecordingOutcome& outcome = result.outcome;
  outcome.path = input.path;
  try {
    // The settings are copied by value before loading, so this recording is processed with one
    // fixed set of options throughout.
    const AppSettings snapshot = settings.Snapshot();
    // The recording's samples stay in its file; the clip lets go of it on return.
    AudioClip clip;
    outcome.loaded = clip.Load(input.path, &context.Stop(), &outcome.refusal);
    if (!outcome.refusal.empty()) context.ReportRefusedRecording(outcome.refusal);
    if (!clip.Warning().empty()) context.ReportRefusedRecording(clip.Warning());
    // An unloaded path returns here with continueQueue left at true, so the worker goes on to the
    // next queued recording.
    if (!outcome.loaded) return result;
    ProcessedRecording processed =
        ProcessRecording(context, clip, snapshot, LocateRecording(PathFromUtf8(input.path), input.outputDir));
    outcome.account = std::move(processed.account);
    result.continueQueue = processed.continueQueue;
  } catch (...) {
    outcome.refusal = SkippedRecordingReason(input.path);
    outcome.loaded = false;
    context.ReportRefusedRecording(outcome.refusal);
  }
  return result;
}

}  // namespace varnetta
