// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/AnalysisAttempt.h"

#include <algorithm>

namespace varnetta {

namespace {

// The samples a picture of the signal shows before and after where an
// analysis stopped.
constexpr std::int32_t kTraceSamplesBefore = 1800;
constexpr std::int32_t kTraceSamplesAfter = 600;

}  // namespace

// Each stage short of Complete has its own reason whatever the checksum says. Only a reading that
// reached Complete is judged by its checksum: None when it matches, ChecksumMismatch when not.
StopReason StageStopReason(RecognitionStage stage, bool checksumMatches) {
  using enum RecognitionStage;
  switch (stage) {
    case Tuning: return StopReason::NoTuning;
    case FirstMarker: return StopReason::NoFirstMarker;
    case SecondSync: return StopReason::NoHeaderSync;
    case SecondMarker: return StopReason::NoHeaderMarker;
    case Header: return StopReason::HeaderUnreadable;
    case ThirdSync: return StopReason::NoDataSync;
    case ThirdMarker: return StopReason::NoDataMarker;
    case DataLength: return StopReason::ZeroLength;
    case Data: return StopReason::DataUnreadable;
    case Checksum: return StopReason::ChecksumUnreadable;
    // Complete leaves the switch, so the checksum test below decides the reason.
    case Complete: break;
  }
  return checksumMatches ? StopReason::None : StopReason::ChecksumMismatch;
}

// The initialiser is positional, so its order must follow the order of FileMarks' fields. Each
// mark is what frame.Reached gives for the record's position.
FileMarks MarksOf(const TapeFile& record, const ChannelFrame& frame) {
  return {frame.Reached(record.tuneStart),  frame.Reached(record.tuneEnd),  frame.Reached(record.sync2Start),
          frame.Reached(record.sync2End),   frame.Reached(record.headerStart), frame.Reached(record.sync3Start),
          frame.Reached(record.sync3End),   frame.Reached(record.dataStart)};
}

// For example, stop 1000 in 5000 samples gives [0, 1600), and stop 4900 gives [3100, 5000).
// Clamping the end no lower than first keeps the stretch from running backwards when the stop lies
// outside the channel.
TraceStretch TraceStretchAround(std::int32_t stop, std::int32_t size) {
  const std::int32_t first = std::clamp(stop - kTraceSamplesBefore, 0, size);
  return {first, std::clamp(stop + kTraceSamplesAfter, first, size)};
}

// Channel indices become recording positions through frame.At, and the samples are narrowed from
// double to float.
AnalysisTrace TraceOf(const ImpulseTrace& measured, const ChannelFrame& frame, std::int32_t first,
                      const std::vector<double>& samples) {
  AnalysisTrace trace;
  trace.first = frame.At(first);
  trace.samples.assign(samples.begin(), samples.end());
  for (const TracedImpulse& impulse : measured.Impulses()) {
    trace.impulses.push_back({frame.At(impulse.start), impulse.length, impulse.kind});
  }
  for (const TracedBit& bit : measured.Bits()) trace.bits.push_back({frame.At(bit.start), frame.At(bit.end), bit.value});
  return trace;
}

// The stage counts first, by its order in the enum. At the same stage, only a match over a
// mismatch wins, so equal attempts give false either way.
bool GotFurther(const AnalysisAttempt& a, const AnalysisAttempt& b) {
  if (a.stage != b.stage) return a.stage > b.stage;
  return a.checksumMatches && !b.checksumMatches;
}

}  // namespace varnetta
