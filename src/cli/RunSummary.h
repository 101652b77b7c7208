// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "app/QueuedRecording.h"

namespace varnetta {

// What the command line says on standard error when a recording is done:
// each file saved (its name, address and length in octal as the logs write
// them, its path, its verdict and the analysis that read it); for a
// recording or piece that gave nothing, why and where the analysis that got
// furthest stopped; and, in whole-recording mode, a hint when further tuning
// sequences follow the file that was read. Empty for a recording that did
// not load: the reader said why.
std::string RecordingSummary(const std::string& path, const QueuedRecordingResult& result);

// The counts of a run, for its last line.
class RunTotals {
 public:
  void Add(const QueuedRecordingResult& result);
  std::string Line() const;

 private:
  std::int32_t recordings_ = 0;
  std::int32_t unreadable_ = 0;
  std::int32_t gaveNothing_ = 0;
  std::int32_t byVerdict_[4] = {};  // indexed by FileVerdict
};

}  // namespace varnetta
