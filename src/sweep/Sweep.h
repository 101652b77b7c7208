// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/StopRequest.h"
#include "results/RecordingAccount.h"
#include "results/RecordingLocation.h"
#include "results/RecordingPiece.h"
#include "results/StageReport.h"
#include "results/Tally.h"
#include "settings/AppSettings.h"
#include "sweep/WorkClip.h"
#include "tape/RecognitionStage.h"
#include "tape/WaveParserAmp.h"

namespace varnetta {

// What a sweep works with.
struct SweepInputs {
  const AppSettings& settings;  // in force for the recording
  WorkClip& channels;           // as handed over; the sweep adds the conditioned ones
  const RecordingLocation& recording;
  // Measures the tuning period. Its decoding state runs on from the channel
  // alignment before the sweep, and ends as the last level pass left its own.
  CWaveParserAmp& ampParser;
  StageReport& report;
  // Tested before a pass is acted on; reading the channels after it is
  // requested throws StoppedReading.
  const StopRequest& stop;
  // Whether each pass keeps what it measured near where it stopped, for a
  // picture of the signal there.
  bool keepTraces = false;
};

struct SweepResult {
  // The stop (StoppedReading, or ReadingFailed) that ended it: no summary
  // was written, and the pass it cut short, if one was under way, is the
  // last attempt, with StopReason::Stopped.
  std::exception_ptr stopped;
  SweepTallies tallies;
  // What each pass read and where it stopped, in pass order, and the files
  // written.
  std::vector<AnalysisAttempt> attempts;
  std::vector<SavedFile> saved;
  // Where the last of the files read with a matching checksum ended; none
  // when no pass read one.
  std::optional<RecordingPosition> goodFileEnd;
};

// Decodes the channels with every enabled analysis variant in their fixed
// order, saves each distinct tape file once beside the recording, and sums
// the sweep up in the list log and the recording log. The channels are the
// piece's: what the passes find is placed in the recording by it, and the
// list log names it.
SweepResult RunSweep(const SweepInputs& inputs, const RecordingPiece& piece);

}  // namespace varnetta
