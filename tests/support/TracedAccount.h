// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "results/RecordingAccount.h"

namespace varnetta::testing {

// The record of a recording as a read that stopped in the data leaves it,
// with everything the pictures, the report and the logs write: one piece
// with one attempt that read the header `name` and kept a trace (samples,
// impulses of every kind, bits), a file that deep recovery saved beside the
// recording, and the recording's outline.
inline RecordingAccount TracedAccount(const std::filesystem::path& recording, const TapeName& name) {
  constexpr std::int32_t kPeriod = 12;
  constexpr std::int32_t kBits = 24;
  constexpr std::int32_t kFirst = 3001;
  RecordingAccount account;
  account.path = recording;
  account.outputDir = recording.parent_path();
  account.format = "WAV, 16-bit";
  account.sampleRate = 44100;
  account.channels = 1;
  account.samples = 44100 * 3;

  AnalysisAttempt attempt;
  attempt.signal = {Decoder::Levels, Channels::Mix, Conditioning::SmoothedDerivative};
  attempt.stage = RecognitionStage::Data;
  attempt.reason = StopReason::DataUnreadable;
  attempt.fields.address = 01000;
  attempt.fields.length = 0300;
  attempt.fields.name = name;
  attempt.marks.tuningStart = RecordingPosition(1000);
  attempt.marks.headerStart = RecordingPosition(kFirst);
  attempt.stop = RecordingPosition(kFirst + kBits * 2 * kPeriod + 7);
  AnalysisTrace trace;
  trace.first = RecordingPosition(kFirst - 100);
  for (std::int32_t i = 0; i < kBits * 2 * kPeriod + 300; ++i) {
    trace.samples.push_back(static_cast<float>(0.37 * std::sin(0.26 * i)));
  }
  for (std::int32_t bit = 0; bit < kBits; ++bit) {
    const RecordingPosition start(kFirst + bit * 2 * kPeriod);
    const auto value = static_cast<std::uint8_t>((bit * 5 / 3) % 2);
    trace.bits.push_back({start, start + 2 * kPeriod, value});
    trace.impulses.push_back({start, kPeriod, value != 0 ? ImpulseKind::One : ImpulseKind::Zero});
    trace.impulses.push_back({start + kPeriod, kPeriod, static_cast<ImpulseKind>(bit % 8)});
  }
  attempt.trace = trace;

  SavedFile saved;
  saved.path = account.outputDir / "FILE_BADRecognize.bin";
  saved.fields = attempt.fields;
  saved.verdict = FileVerdict::BadRecognition;
  saved.signal = {Decoder::Slots, Channels::Mix};
  saved.tuningStart = attempt.marks.tuningStart;
  saved.end = *attempt.stop;
  saved.minConfidence = 0.25f;
  saved.meanConfidence = 3.75f;
  saved.reacquired.push_back(RecordingPosition(kFirst + 5 * kPeriod));

  PieceAccount piece;
  piece.end = RecordingPosition(account.samples);
  piece.attempts.push_back(attempt);
  piece.saved.push_back(saved);
  account.pieces.push_back(piece);

  Envelope envelope;
  envelope.samplesPerColumn = 441;
  for (std::int32_t column = 0; column < account.samples / envelope.samplesPerColumn; ++column) {
    envelope.high.push_back(static_cast<float>(0.5 + 0.25 * std::sin(column)));
    envelope.low.push_back(-envelope.high.back());
  }
  account.envelope = envelope;
  return account;
}

}  // namespace varnetta::testing
