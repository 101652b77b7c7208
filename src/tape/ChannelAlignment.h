// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/Progress.h"
#include "common/ChannelProducer.h"
#include "common/ChannelWindow.h"
#include "tape/WorkLogSink.h"

namespace varnetta {

class CWaveParserAmp;

// What the search for a usable tuning sequence in one channel found.
struct ChannelCheck {
  enum class Outcome { Found, NoTuningSequence, NoDataMarker };
  Outcome outcome = Outcome::NoTuningSequence;
  std::int32_t start = 0;      // first sample of the tuning sequence
  std::int32_t length = 0;     // its length in samples
  std::int32_t markerPos = 0;  // the sample after it, where the marker search began
};

// Searches the channel from `from` for the first tuning sequence that is
// followed within 12 periods by a first marker whose bit is 1. A channel in
// which tuning sequences were found but none was followed by such a marker
// reports NoDataMarker. level is the channel's CWaveParserProto::MeanLevel.
ChannelCheck CheckChannel(CWaveParserAmp& parser, ChannelWindow& signal, std::int32_t from, double level);

// The levels of the two channels a tape-start search reads (MeanLevel; the
// right one unused for one channel), summed once for a whole recording.
struct ChannelLevels {
  double left = 0.0;
  double right = 0.0;
};

// The earliest usable tuning sequence at or after `from` in the left channel
// or, when there are two or more channels, the right one (the left one on a
// tie). start and length are written only on success.
bool FindTapeStart(CWaveParserAmp& parser, ChannelWindow& left, ChannelWindow& right, std::int32_t channelCount,
                   const ChannelLevels& levels, std::int32_t from, std::int32_t& start, std::int32_t& length);

// How two channels are mixed: aligned on their first markers when both have
// one and they lie less than 10 periods apart, otherwise averaged unshifted.
// Reports in the work log and the stage text. Returns by how many samples
// the left channel is read ahead of the right one (the right one ahead of
// the left one when negative); 0 when they are not aligned.
std::int32_t AlignChannels(CWaveParserAmp& parser, ChannelWindow& left, ChannelWindow& right,
                           const ChannelLevels& levels, ProgressSink& progress, WorkLogSink& log);

// The mix of two channels of one length as it is read: sample k is
// (ahead[k + shift] + other[k]) * 0.5, where ahead is the channel read ahead
// by AlignChannels' shift, taken as silence past its end.
class MixedChannel final : public ChannelProducer {
 public:
  MixedChannel(std::unique_ptr<ChannelProducer> left, std::unique_ptr<ChannelProducer> right, std::int32_t shift);
  std::int32_t Length() const override;

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override;

  std::unique_ptr<ChannelProducer> ahead_;
  std::unique_ptr<ChannelProducer> other_;
  std::int32_t shift_;
  std::vector<double> aheadSamples_;
  std::vector<double> otherSamples_;
};

}  // namespace varnetta
