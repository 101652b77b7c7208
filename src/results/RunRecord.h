// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "results/RecordingAccount.h"

namespace varnetta {

// What one queued recording gave: its record, or what the reader said of it.
struct RecordingOutcome {
  std::string path;  // as queued
  bool loaded = false;
  std::string refusal;       // of one not loaded: the reader's message, which names the file
  RecordingAccount account;  // of one loaded
};

// The outcomes of a run's recordings in the order they were read: what a
// stage that looks at every recording of a run sees, and what the run's
// summary and report are made of.
using RunRecord = std::vector<RecordingOutcome>;

}  // namespace varnetta
