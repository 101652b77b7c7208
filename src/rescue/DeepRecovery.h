// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "common/ChannelProducer.h"
#include "results/RecordingAccount.h"
#include "results/RecordingLocation.h"
#include "results/StageReport.h"
#include "results/Tally.h"
#include "settings/AppSettings.h"

namespace varnetta {

// A stretch of the recording that no good file of the sweep accounts for.
struct RecoveryStretch {
  RecordingPosition first;
  RecordingPosition end;  // the sample after it
  // Blocks quieter than this RMS are taken for a gap between tape files
  // (0: every block is read).
  double gateRms = 0.0;
};

// What deep recovery works with.
struct DeepRecoveryInputs {
  const AppSettings& settings;  // IgnoreCRC, UseLongBinFormat
  ChannelSet& source;           // the recording's first channels (at most two)
  const RecordingLocation& recording;
  StageReport& report;
  bool keepTraces = false;  // each attempt keeps what it read near where it stopped
};

// What deep recovery did in a stretch: each attempt, with what it read and
// where it stopped, and the files it wrote.
struct DeepRecoveryResult {
  std::vector<AnalysisAttempt> attempts;
  std::vector<SavedFile> saved;
  // The stop (StoppedReading, or ReadingFailed) that ended it: the attempt
  // it cut short, if one was under way, is the last, with StopReason::Stopped.
  std::exception_ptr stopped;
};

// Looks for tape files in the stretch with the slot decoder: at every steady
// tone, on the mix of aligned channels and on each channel, in either
// polarity; when no reading alone can be trusted, the readings of one file
// are combined bit by bit. A reading is saved as good only when its
// structure is whole (the markers, sync runs and the finish impulse where
// the header's length puts it), its checksum matches and its bits were read
// with confidence. With IgnoreCRC, the best whole reading of a file that is
// not good is saved too, marked "_Unsure" when its checksum matched and
// "_BadCRC" when it failed, unless the sweep already saved a file under that
// checksum (sweepSaved). Reports each attempt to the work log and each saved
// file to the list log.
DeepRecoveryResult RecoverStretch(const DeepRecoveryInputs& inputs, const RecoveryStretch& stretch,
                                  const Tally& sweepSaved);

// The gate of a stretch (RecoveryStretch::gateRms) that passes over the gaps
// between tape files: a share of the RMS of channel 0 over its tuning
// sequence [first, end).
double GapGate(ChannelSet& source, std::int32_t first, std::int32_t end);

}  // namespace varnetta
