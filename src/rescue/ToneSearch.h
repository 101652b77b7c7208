// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "common/ChannelProducer.h"

namespace varnetta {

// A stretch in which one channel holds a steady tone: a tuning sequence, or
// a run of bits that looks like one.
struct ToneRun {
  std::int32_t first = 0;
  std::int32_t end = 0;  // the sample after it
  double period = 0.0;   // samples per impulse
};

// The tone runs of the first `channels` channels within [first, end), each
// channel's in order and the channels one after another, judged block by
// block from the autocorrelation. Blocks whose middle is quieter than
// gateRms (RMS) are passed over unread.
std::vector<ToneRun> FindToneRuns(ChannelSet& source, std::int32_t channels, std::int32_t first,
                                  std::int32_t end, double gateRms);

// The runs of several channels as one list in order: runs that overlap are
// joined, their period taken from the longer.
std::vector<ToneRun> JoinToneRuns(std::vector<ToneRun> runs);

}  // namespace varnetta
