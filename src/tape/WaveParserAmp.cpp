// SPDX-License-Identifier: GPL-3.0-or-later
#include "tape/WaveParserAmp.h"

#include "tape/ImpulseRuns.h"

namespace varnetta {

using namespace impulse_runs;

// The cursor moves to the impulse's end even when that end is the usable length and -1 is
// returned. This way every advance, including a failed one, is kept.
std::int32_t CWaveParserAmp::NextImpulse(ChannelWindow& signal, std::int32_t& cursor) const {
  const std::size_t n = UsableLength(signal);
  const std::size_t start = StartIndex(cursor);
  if (start >= n) return -1;
  // A sample's side is decided by comparing it with state_.level.
  const ImpulseSpan impulse = FindImpulse(AmpSides{signal, state_.level}, start, n, state_.inverse);
  cursor = static_cast<std::int32_t>(impulse.end);
  return impulse.end == n ? -1 : static_cast<std::int32_t>(impulse.end - impulse.begin);
}

// A half-wave that IsMarkerHalfWave accepts must then pass AcceptFirstMarker, which sets the
// inversion from its side and needs a 1-bit after it.
bool CWaveParserAmp::FindFirstMarker(ChannelWindow& signal) {
  const auto marker =
      FindMarkerHalfWave(AmpSides{signal, state_.level}, StartIndex(state_.position), UsableLength(signal),
                         [this](std::size_t length) { return IsMarkerHalfWave(length); });
  return marker && AcceptFirstMarker(signal, marker->end, marker->lowSide);
}

// Feeds the tracker with the same sides that NextImpulse measures, so the skip agrees with
// FindSequence's loop.
void CWaveParserAmp::TrackImpulsesAfter(ChannelWindow& signal, std::size_t end,
                                    RegularityTracker& tracker) const {
  TrackRegularity(AmpSides{signal, state_.level}, end, UsableLength(signal), state_.inverse, tracker);
}

}  // namespace varnetta
