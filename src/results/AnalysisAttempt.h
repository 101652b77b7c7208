// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/SamplePosition.h"
#include "tape/ImpulseTrace.h"
#include "tape/RecognitionStage.h"
#include "tape/TapeFile.h"

namespace varnetta {

// What read the signal: the sweep's edge or level parser, or deep
// recovery's slot decoder.
enum class Decoder { Edges, Levels, Slots };

// The channels a reading took its signal from.
enum class Channels {
  Left,     // the left channel, or the one of a mono recording
  Right,
  Mix,      // left and right brought into step and summed
  Several,  // the readings of several signals, combined
};

// What was made of the channel before it was read.
enum class Conditioning { Raw, Derivative, SmoothedDerivative };

// The signal an analysis read, and what it did with it.
struct SignalRead {
  Decoder decoder = Decoder::Edges;
  Channels channels = Channels::Left;
  Conditioning conditioning = Conditioning::Raw;
  bool inverted = false;  // read upside down
  bool rescored = false;  // its doubtful bits decided again against the noise as measured
  bool combined = false;  // several readings of the file combined bit by bit

  bool operator==(const SignalRead&) const = default;
};

// Whether deep recovery made the reading.
inline bool ByDeepRecovery(const SignalRead& signal) { return signal.decoder == Decoder::Slots; }

// Why an analysis stopped where it did.
enum class StopReason {
  None,  // it read its file whole, the checksum matches and every bit was sure: a good reading
  NoTuning,
  NoFirstMarker,
  NoHeaderSync,
  NoHeaderMarker,
  HeaderUnreadable,
  NoDataSync,
  NoDataMarker,
  ZeroLength,
  DataUnreadable,
  ChecksumUnreadable,
  ChecksumMismatch,
  NoMarkerAfterTone,  // deep recovery found a tone, but no tape file began after it
  FinishMisplaced,    // the finish impulse is not where the header's length puts it
  CloseCalls,         // the checksum matches, but it had to decide some bits
  Stopped,            // a stop was requested
};

// Why a reading that stopped at the stage fails: the stage's own reason, and
// for a whole reading whether its checksum matched.
StopReason StageStopReason(RecognitionStage stage, bool checksumMatches);

// The setting under which a reading that is not good is saved all the same,
// marked as such.
enum class SaveOverride { None, IgnoreCrc, IgnoreErrors };

// Where the elements of a tape file were found; none where the analysis
// never got.
struct FileMarks {
  std::optional<RecordingPosition> tuningStart;
  std::optional<RecordingPosition> tuningEnd;
  std::optional<RecordingPosition> headerSyncStart;
  std::optional<RecordingPosition> headerSyncEnd;
  std::optional<RecordingPosition> headerStart;
  std::optional<RecordingPosition> dataSyncStart;
  std::optional<RecordingPosition> dataSyncEnd;
  std::optional<RecordingPosition> dataStart;
};

// The marks of what a recognition read in a channel of the frame.
FileMarks MarksOf(const TapeFile& record, const ChannelFrame& frame);

struct TraceImpulse {
  RecordingPosition start;
  std::int32_t length = 0;
  ImpulseKind kind = ImpulseKind::Regular;
};

struct TraceBit {
  RecordingPosition start;  // of its data impulse
  RecordingPosition end;    // after its reference impulse
  std::uint8_t value = 0;
};

// The signal an analysis read around where it stopped, with what it made of it.
struct AnalysisTrace {
  RecordingPosition first;  // where samples[0] lies
  std::vector<float> samples;
  std::vector<TraceImpulse> impulses;
  std::vector<TraceBit> bits;
};

// The stretch of a channel of `size` samples that a trace of a stop at
// index `stop` shows: some bits before it, a few after.
struct TraceStretch {
  std::int32_t first = 0;
  std::int32_t end = 0;  // the index after it
};
TraceStretch TraceStretchAround(std::int32_t stop, std::int32_t size);

// A trace of what an analysis measured in a channel of the frame, and of the
// samples it read there (from the stretch's first on).
AnalysisTrace TraceOf(const ImpulseTrace& measured, const ChannelFrame& frame, std::int32_t first,
                      const std::vector<double>& samples);

// One analysis of a tape file: a pass of the sweep, or an attempt of deep
// recovery.
struct AnalysisAttempt {
  SignalRead signal;
  RecognitionStage stage = RecognitionStage::Tuning;  // how far it got
  StopReason reason = StopReason::NoTuning;           // why it stopped there
  bool checksumMatches = false;                        // of a whole reading
  SaveOverride saveOverride = SaveOverride::None;      // what saves it all the same
  TapeFields fields;                                   // what it read of the header and checksum
  FileMarks marks;
  std::optional<RecordingPosition> stop;  // where it stopped
  std::optional<AnalysisTrace> trace;     // when traces were asked for

  bool Good() const { return reason == StopReason::None; }
};

// Whether an attempt got further than another: to a later stage, or to the
// same with a matching checksum.
bool GotFurther(const AnalysisAttempt& a, const AnalysisAttempt& b);

}  // namespace varnetta
