// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/RecoveryRecord.h"

#include <utility>

namespace varnetta {

namespace {

// Tuning folds into FirstMarker. Data, Finish, Done and any value outside the switch all map to
// Data.
RecognitionStage StageOf(GrammarStage stage) {
  switch (stage) {
    case GrammarStage::Tuning:
    case GrammarStage::FirstMarker: return RecognitionStage::FirstMarker;
    case GrammarStage::Sync2: return RecognitionStage::SecondSync;
    case GrammarStage::SecondMarker: return RecognitionStage::SecondMarker;
    case GrammarStage::Header: return RecognitionStage::Header;
    case GrammarStage::Sync3: return RecognitionStage::ThirdSync;
    case GrammarStage::ThirdMarker: return RecognitionStage::ThirdMarker;
    case GrammarStage::Data:
    case GrammarStage::Finish:
    case GrammarStage::Done: break;
  }
  return RecognitionStage::Data;
}

// BadChecksum, and any value outside the switch, gives ChecksumMismatch.
StopReason ReasonOf(ReadingVerdict verdict) {
  switch (verdict) {
    case ReadingVerdict::Good: return StopReason::None;
    case ReadingVerdict::Unsure: return StopReason::CloseCalls;
    case ReadingVerdict::BadChecksum: break;
  }
  return StopReason::ChecksumMismatch;
}

// A whole reading always marks the attempt Complete, even with a bad checksum. The verdict only
// chooses the stop reason and whether to force a save. Positions are converted through
// kRecordingFrame, into the recording's own samples.
void RecordReading(const SymbolReading& reading, AnalysisAttempt& record) {
  const ReadingVerdict verdict = JudgeReading(reading);
  record.stage = RecognitionStage::Complete;
  record.reason = ReasonOf(verdict);
  record.checksumMatches = reading.checksumMatches;
  // IgnoreCRC saves every whole reading that is not good.
  if (verdict != ReadingVerdict::Good) record.saveOverride = SaveOverride::IgnoreCrc;
  record.fields = reading.record;
  record.marks = MarksOf(reading.record, kRecordingFrame);
  record.stop = kRecordingFrame.At(reading.end);
}

// StageOf turns Finish into the Data stage. So a failure at Finish gets its own reason,
// FinishMisplaced, in place of the reason StageStopReason would give for Data.
void RecordFailure(const GrammarFailure& failure, AnalysisAttempt& record) {
  record.stage = StageOf(failure.stage);
  record.reason =
      failure.stage == GrammarStage::Finish ? StopReason::FinishMisplaced : StageStopReason(record.stage, false);
  record.stop = kRecordingFrame.At(failure.position);
}

}  // namespace

// Checks a reading first, then a failure. With neither, the attempt found no marker after its
// tone, and it stops at the decoder's outcome position.
AnalysisAttempt RecordOf(const SlotAttempt& attempt) {
  AnalysisAttempt record;
  record.signal = attempt.signal;
  if (attempt.reading) {
    RecordReading(*attempt.reading, record);
  } else if (attempt.failure) {
    RecordFailure(*attempt.failure, record);
  } else {
    record.stage = RecognitionStage::Tuning;
    record.reason = StopReason::NoMarkerAfterTone;
    record.stop = kRecordingFrame.At(attempt.outcome.position);
  }
  return record;
}

// When furthest is null, the stage stays at the AnalysisAttempt default. When lastEnd is empty,
// the stop does too. The reason is Stopped in every case.
AnalysisAttempt StoppedRecordOf(const SignalRead& signal, const GrammarFailure* furthest,
                                std::optional<std::int32_t> lastEnd) {
  AnalysisAttempt record;
  record.signal = signal;
  if (furthest != nullptr) record.stage = StageOf(furthest->stage);
  record.reason = StopReason::Stopped;
  if (lastEnd) record.stop = kRecordingFrame.At(*lastEnd);
  return record;
}

// BadChecksum, and any value outside the switch, gives FileVerdict::BadChecksum.
FileVerdict FileVerdictOf(ReadingVerdict verdict) {
  switch (verdict) {
    case ReadingVerdict::Good: return FileVerdict::Good;
    case ReadingVerdict::Unsure: return FileVerdict::Unsure;
    case ReadingVerdict::BadChecksum: break;
  }
  return FileVerdict::BadChecksum;
}

// The checksum is computed again from the read data with TapeChecksum, so it can differ from the
// one in the record's fields. tuningStart is set only when the frame reaches the record's tune
// start.
SavedFile SavedFileOf(const SymbolReading& reading, const SignalRead& signal, FileVerdict verdict,
                      std::filesystem::path path) {
  SavedFile file;
  file.path = std::move(path);
  file.fields = reading.record;
  file.computedChecksum = TapeChecksum(reading.data);
  file.verdict = verdict;
  file.signal = signal;
  file.tuningStart = kRecordingFrame.Reached(reading.record.tuneStart);
  file.end = kRecordingFrame.At(reading.end);
  file.minConfidence = reading.minConfidence;
  file.meanConfidence = reading.meanConfidence;
  return file;
}

}  // namespace varnetta
