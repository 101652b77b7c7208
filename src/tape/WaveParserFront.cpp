// SPDX-License-Identifier: GPL-3.0-or-later
#include "tape/WaveParserFront.h"

#include "tape/ImpulseRuns.h"

namespace varnetta {

using namespace impulse_runs;

// When the impulse reaches the usable end, -1 is returned and the cursor is left unchanged, so
// only complete impulses move it.
std::int32_t CWaveParserFront::NextImpulse(ChannelWindow& signal, std::int32_t& cursor) const {
  const std::size_t n = UsableLength(signal);
  const std::size_t start = StartIndex(cursor);
  if (start >= n) return -1;
  // Edges come from neighbouring samples, so state_.level is not used here.
  const ImpulseSpan impulse = FindImpulse(FrontSides{signal}, start, n, state_.inverse);
  if (impulse.end == n) return -1;
  cursor = static_cast<std::int32_t>(impulse.end);
  return static_cast<std::int32_t>(impulse.end - impulse.begin);
}

// Searches from the current position for a half-wave that IsMarkerHalfWave accepts.
// AcceptFirstMarker then decides the inversion and needs a following 1-bit.
bool CWaveParserFront::FindFirstMarker(ChannelWindow& signal) {
  const auto marker = FindMarkerHalfWave(FrontSides{signal}, StartIndex(state_.position), UsableLength(signal),
                                         [this](std::size_t length) { return IsMarkerHalfWave(length); });
  return marker && AcceptFirstMarker(signal, marker->end, marker->lowSide);
}

// Scans with the edge sides that NextImpulse uses, so the skip lands where FindSequence's loop
// would.
void CWaveParserFront::TrackImpulsesAfter(ChannelWindow& signal, std::size_t end,
                                    RegularityTracker& tracker) const {
  TrackRegularity(FrontSides{signal}, end, UsableLength(signal), state_.inverse, tracker);
}

}  // namespace varnetta
