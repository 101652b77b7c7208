// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AudioClip.h"
#include "common/StopRequest.h"
#include "results/RecordingPiece.h"
#include "results/StageReport.h"
#include "sweep/WorkClip.h"
#include "tape/WaveParserAmp.h"

namespace varnetta {

// Hands the work clip the piece's samples of the recording to sweep: its
// channels (at most three), and for a stereo recording their mix as a third,
// the two brought into step first by the channel alignment on `parser`,
// which reports to `report`. Reading them after `stop` is requested throws
// StoppedReading.
void AssignWorkChannels(WorkClip& work, const AudioClip& clip, const RecordingPiece& piece, const StopRequest& stop,
                        CWaveParserAmp& parser, StageReport& report);

}  // namespace varnetta
