// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ChannelWindow.h"
#include "common/Signal.h"
#include "tape/ImpulseTrace.h"
#include "tape/RecognitionStage.h"
#include "tape/TapeFile.h"

namespace varnetta {

// What the processing of one recording found and did, for the front ends'
// summaries, reports and pictures. Positions are samples of the recording.

// What a saved file's name says of it.
enum class FileVerdict {
  Good,            // read whole, its checksum matches
  BadChecksum,     // "_BadCRC": read whole, its checksum fails
  BadRecognition,  // "_BADRecognize": its reading broke off
  Unsure,          // "_Unsure": its checksum matches, some bits were close calls
};

// The signal an analysis read around where it stopped, with what it made of it.
struct AnalysisTrace {
  std::int32_t first = 0;  // the sample samples[0] is
  std::vector<float> samples;
  std::vector<TracedImpulse> impulses;
  std::vector<TracedBit> bits;
};

// One analysis of a tape file: a pass of the sweep, or an attempt of deep
// recovery.
struct AnalysisAttempt {
  std::string variant;  // the pass's label, or the signal deep recovery read
  bool deepRecovery = false;
  RecognitionStage stage = RecognitionStage::Tuning;  // how far it got
  bool checksumMatches = false;                        // of a whole reading
  TapeFile record;                                     // what it read, and where
  std::int32_t stop = -1;                              // where it stopped
  std::string reason;                                  // why it stopped there, in English; "" for a good file
  std::optional<AnalysisTrace> trace;                  // when traces were asked for
};

// One file written.
struct SavedFile {
  std::filesystem::path path;
  TapeFile record;  // the checksum as read from the tape
  std::uint16_t computedChecksum = 0;
  FileVerdict verdict = FileVerdict::Good;
  std::string variant;  // the analysis whose reading was written
  bool deepRecovery = false;
  std::int32_t end = -1;  // where its reading ended
  // Deep recovery's: how sure the bits were (log-likelihood ratios), and
  // where the decoder entered the signal again after losing it.
  float minConfidence = 0;
  float meanConfidence = 0;
  std::vector<std::int32_t> reacquired;
};

// The recording as one piece, or one piece of it in multi-file mode.
struct PieceAccount {
  std::int32_t number = 1;
  std::int32_t first = 0;
  std::int32_t end = 0;  // the sample after it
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
  std::optional<std::int32_t> moreTuningAt;
  std::optional<Envelope> envelope;  // when traces were asked for
};

// The suffix a verdict gives a file name ("" for a good file).
std::string_view VerdictSuffix(FileVerdict verdict);

// Why a pass of the sweep that stopped at the stage failed, in English; ""
// for a whole reading whose checksum matches.
const char* StopReason(RecognitionStage stage, bool checksumMatches);

// Why an attempt stopped, in the desktop program's Russian (the account's
// reason is English, for the command line and the JSON report).
std::string RussianStopReason(const AnalysisAttempt& attempt);

// Whether an attempt got further than another: to a later stage, or to the
// same with a matching checksum.
bool GotFurther(const AnalysisAttempt& a, const AnalysisAttempt& b);

// The attempt that got furthest in the recording; none when no analysis ran.
const AnalysisAttempt* FurthestAttempt(const RecordingAccount& account);

// Moves every position of the piece's account by offset samples: from the
// channels a sweep analysed to the recording they were cut from.
void ShiftPositions(PieceAccount& piece, std::int32_t offset);

// Whether an attempt read its file whole with a matching checksum and no doubt.
bool ReadGood(const AnalysisAttempt& attempt);

// The attempt a picture of the piece shows: the first that read its file
// good, else the one that got furthest; only attempts that kept a trace
// count, and none when none did.
const AnalysisAttempt* PictureAttempt(const PieceAccount& piece);

// Lets go of every trace but those PictureAttempt picks, which is all a
// front end that keeps accounts for a while needs.
void KeepPictureTracesOnly(RecordingAccount& account);

// The outline of a channel in `columns` columns (fewer for a short one).
Envelope EnvelopeOf(ChannelWindow& channel, std::int32_t columns);

// A position as the time into the recording, mm:ss.mmm.
std::string TimeOf(std::int32_t sample, std::uint32_t sampleRate);


}  // namespace varnetta
