// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "audio/AudioClip.h"
#include "results/RecordingAccount.h"
#include "results/RecordingLocation.h"
#include "settings/AppSettings.h"

namespace varnetta {

class ProcessingContext;

// What the processing of one recording came to.
struct ProcessedRecording {
  // False when a stop was requested, and in MultiFile mode when the
  // recording holds no tuning sequence at all.
  bool continueQueue = true;
  RecordingAccount account;
};

// Decodes the loaded recording with the settings: as one tape file, or with
// MultiFile cut at every tuning sequence into pieces decoded one by one. A
// stereo recording (or piece) is first mixed into a third channel. Where the
// sweep saves no good file, deep recovery reads the signal again (the
// setting DeepRecovery). A stop request ends it at the next block read.
ProcessedRecording ProcessRecording(ProcessingContext& context, const AudioClip& clip, const AppSettings& settings,
                                    const RecordingLocation& recording);

}  // namespace varnetta
