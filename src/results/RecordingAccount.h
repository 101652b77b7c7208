// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ChannelWindow.h"
#include "common/SamplePosition.h"
#include "results/AnalysisAttempt.h"
#include "tape/TapeFile.h"

namespace varnetta {

// What the processing of one recording found and did, for the front ends'
// summaries, reports and pictures; every position is in the recording.

// What a saved file's name says of it.
enum class FileVerdict {
  Good,            // read whole, its checksum matches
  BadChecksum,     // "_BadCRC": read whole, its checksum fails
  BadRecognition,  // "_BADRecognize": its reading broke off
  Unsure,          // "_Unsure": its checksum matches, some bits were close calls
};

// One file read to be saved, and where it went.
struct SavedFile {
  std::filesystem::path path;  // empty when it could not be written
  // Why it could not be written, in the system's words ("No space left on
  // device"); empty once written.
  std::string writeFailure;
  TapeFields fields;  // the checksum as read from the tape
  std::uint16_t computedChecksum = 0;
  FileVerdict verdict = FileVerdict::Good;
  SignalRead signal;  // of the analysis whose reading was written
  std::optional<RecordingPosition> tuningStart;
  RecordingPosition end;  // where its reading ended
  // Deep recovery's: how sure the bits were (log-likelihood ratios), and
  // where the decoder entered the signal again after losing it.
  float minConfidence = 0;
  float meanConfidence = 0;
  std::vector<RecordingPosition> reacquired;

  bool Written() const { return writeFailure.empty(); }
};

// The recording as one piece, or one piece of it in multi-file mode.
struct PieceAccount {
  std::int32_t number = 1;
  RecordingPosition first;
  RecordingPosition end;  // the sample after it
  std::vector<AnalysisAttempt> attempts;
  std::vector<SavedFile> saved;
};

// The loudest and quietest sample of each of a number of equal stretches of
// a channel: the recording at a glance.
struct Envelope {
  std::int32_t samplesPerColumn = 1;
  std::vector<float> low;
  std::vector<float> high;
};

// Where the recording could no longer be read while it was decoded, and the
// system's reason.
struct ReadFailure {
  RecordingPosition at;
  std::string reason;
};

struct RecordingAccount {
  std::filesystem::path path;
  std::filesystem::path outputDir;  // where its files and logs went
  std::string format;  // such as "WAV, 16-bit integer"
  std::uint32_t sampleRate = 0;
  std::int32_t channels = 0;
  std::int32_t samples = 0;
  bool multiFile = false;
  std::vector<PieceAccount> pieces;
  // In whole-recording mode, where a further tuning sequence starts after
  // the file that was read: the side holds more.
  std::optional<RecordingPosition> moreTuningAt;
  // A stop was requested while it was read: what it holds is what was read
  // until then.
  bool interrupted = false;
  // It could not be read to its end: what it holds is what was read until
  // then.
  std::optional<ReadFailure> readFailure;
  std::optional<Envelope> envelope;  // when traces were asked for
};

// The number of files saved from the recording.
std::int32_t FilesWritten(const RecordingAccount& account);
// The number of files read from it that could not be written.
std::int32_t FilesNotWritten(const RecordingAccount& account);

// Notes a file of a piece: one that could not be written is noted once per
// tape checksum, and a later write of that checksum takes its place.
void NoteFile(std::vector<SavedFile>& files, SavedFile file);

// The suffix a verdict gives a file name ("" for a good file).
std::string_view VerdictSuffix(FileVerdict verdict);

// The attempt that got furthest in the recording; none when no analysis ran.
const AnalysisAttempt* FurthestAttempt(const RecordingAccount& account);

// The attempt that got furthest in the piece; none when no analysis ran.
const AnalysisAttempt* FurthestAttempt(const PieceAccount& piece);

// The attempt a picture of the piece shows: the first that read its file
// good, else the one that got furthest; only attempts that kept a trace
// count, and none when none did.
const AnalysisAttempt* PictureAttempt(const PieceAccount& piece);

// Lets go of every trace but those PictureAttempt picks, which is all a
// front end that keeps accounts for a while needs.
void KeepPictureTracesOnly(RecordingAccount& account);
// Lets go of every trace and the outline, which only pictures need.
void ForgetTraces(RecordingAccount& account);

// The outline of a channel in `columns` columns (fewer for a short one).
Envelope EnvelopeOf(ChannelWindow& channel, std::int32_t columns);

// A position as the time into the recording, mm:ss.mmm.
std::string TimeOf(RecordingPosition position, std::uint32_t sampleRate);

}  // namespace varnetta
