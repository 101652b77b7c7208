// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/JsonReport.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/PathText.h"
#include "results/RecordTexts.h"

namespace varnetta {

namespace {

// Gives each recognition stage the word the report's "stage" field carries; the empty string after
// the switch is reached only for a value no case names. These words are part of the report's
// format, so renaming one changes what a field means.
const char* StageName(RecognitionStage stage) {
  using enum RecognitionStage;
  switch (stage) {
    case Tuning: return "tuning";
    case FirstMarker: return "first-marker";
    case SecondSync: return "second-sync";
    case SecondMarker: return "second-marker";
    case Header: return "header";
    case ThirdSync: return "third-sync";
    case ThirdMarker: return "third-marker";
    case DataLength: return "data-length";
    case Data: return "data";
    case Checksum: return "checksum";
    case Complete: return "complete";
  }
  return "";
}

// The same for a saved file's verdict, as the "verdict" field writes it; FileJson may later move
// this word to "readAs".
const char* VerdictName(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::Good: return "good";
    case FileVerdict::BadChecksum: return "bad-checksum";
    case FileVerdict::BadRecognition: return "bad-recognition";
    case FileVerdict::Unsure: return "unsure";
  }
  return "";
}

// A position in samples and in seconds; null when it was never reached.
Json PositionJson(std::optional<RecordingPosition> position, std::uint32_t rate) {
  if (!position) return nullptr;
  const std::int32_t sample = position->Sample();
  // The sample is cast to double before dividing so that a fraction of a second survives: sample
  // 11025 at rate 22050 gives 0.5 seconds, not 0. A rate of 0 gives 0.0 seconds instead of a
  // division by zero.
  return Json{{"sample", sample}, {"seconds", rate == 0 ? 0.0 : static_cast<double>(sample) / rate}};
}

Json PositionsJson(const FileMarks& marks, std::uint32_t rate) {
  // Json is an ordered object, so the eight marks appear in the report in the order written here,
  // each one null when it was never reached.
  return Json{{"tuningStart", PositionJson(marks.tuningStart, rate)},
              {"tuningEnd", PositionJson(marks.tuningEnd, rate)},
              {"headerSyncStart", PositionJson(marks.headerSyncStart, rate)},
              {"headerSyncEnd", PositionJson(marks.headerSyncEnd, rate)},
              {"headerStart", PositionJson(marks.headerStart, rate)},
              {"dataSyncStart", PositionJson(marks.dataSyncStart, rate)},
              {"dataSyncEnd", PositionJson(marks.dataSyncEnd, rate)},
              {"dataStart", PositionJson(marks.dataStart, rate)}};
}

// A text that is null where there is none.
Json TextOrNull(std::string_view text) { return text.empty() ? Json(nullptr) : Json(text); }

Json AttemptJson(const AnalysisAttempt& attempt, std::uint32_t rate) {
  // Every attempt states its stop reason in English, whatever the front end's language. For a
  // reading that did not stop, the empty text and the empty identifier become null through
  // TextOrNull.
  Json json{{"variant", VariantLabel(attempt.signal)},
            {"variantId", VariantId(attempt.signal)},
            {"deepRecovery", ByDeepRecovery(attempt.signal)},
            {"stage", StageName(attempt.stage)},
            {"checksumMatches", attempt.checksumMatches},
            {"positions", PositionsJson(attempt.marks, rate)},
            {"stop", PositionJson(attempt.stop, rate)},
            {"reason", TextOrNull(StopReasonText(attempt.reason, Language::English))},
            {"stopId", TextOrNull(StopReasonId(attempt.reason))}};
  // Address, length and name are added only once the header was read; before that these keys are
  // absent rather than null.
  if (attempt.fields.HeaderRead()) {
    json["address"] = attempt.fields.address;
    json["length"] = attempt.fields.length;
    json["name"] = TapeNameToText(attempt.fields.name);
  }
  return json;
}

Json FileJson(const SavedFile& file, std::uint32_t rate) {
  Json nameBytes = Json::array();
  // The raw name bytes go out as an array of numbers, beside the converted "name" text.
  for (std::uint8_t byte : file.fields.name) nameBytes.push_back(byte);
  const bool deepRecovery = ByDeepRecovery(file.signal);
  Json json{{"path", file.Written() ? Json(Utf8FromPath(file.path)) : Json(nullptr)},
            {"name", TapeNameToText(file.fields.name)},
            {"nameBytes", nameBytes},
            {"address", file.fields.address},
            {"length", file.fields.length},
            {"checksumRead", file.fields.checksum},
            {"checksumComputed", file.computedChecksum},
            {"verdict", VerdictName(file.verdict)},
            {"variant", VariantLabel(file.signal)},
            {"variantId", VariantId(file.signal)},
            {"deepRecovery", deepRecovery},
            {"tuningStart", PositionJson(file.tuningStart, rate)},
            {"end", PositionJson(file.end, rate)}};
  // For a file that was read but not written, the verdict is copied into "readAs" before "verdict"
  // is overwritten with "not-saved". Swapping these two steps would lose the verdict. "error" then
  // holds writeFailure.
  if (!file.Written()) {
    // Read, but not on disk: what its name would have said, and why.
    json["readAs"] = json["verdict"];
    json["verdict"] = "not-saved";
    json["error"] = file.writeFailure;
  }
  // Only deep recovery adds the bit confidences and the positions where the clock was reacquired;
  // other files have neither key.
  if (deepRecovery) {
    json["bitConfidence"] = Json{{"lowest", file.minConfidence}, {"mean", file.meanConfidence}};
    Json reacquired = Json::array();
    for (RecordingPosition position : file.reacquired) reacquired.push_back(PositionJson(position, rate));
    json["clockReacquiredAt"] = reacquired;
  }
  return json;
}

// A piece lists every attempt and every saved file in the order the account holds them.
Json PieceJson(const PieceAccount& piece, std::uint32_t rate) {
  Json attempts = Json::array();
  for (const AnalysisAttempt& attempt : piece.attempts) attempts.push_back(AttemptJson(attempt, rate));
  Json files = Json::array();
  for (const SavedFile& file : piece.saved) files.push_back(FileJson(file, rate));
  return Json{{"number", piece.number},
              {"start", PositionJson(piece.first, rate)},
              {"end", PositionJson(piece.end, rate)},
              {"attempts", attempts},
              {"files", files}};
}

// Where and why the recording could not be read to its end; null when it was.
Json IncompleteJson(const std::optional<ReadFailure>& failure, std::uint32_t rate) {
  if (!failure) return nullptr;
  return Json{{"at", PositionJson(failure->at, rate)}, {"error", failure->reason}};
}

}  // namespace

Json RecordingJson(const RecordingOutcome& outcome) {
  // A recording that could not be loaded gets only its path, as outcome.path holds it, and "read":
  // false; the other keys are absent.
  if (!outcome.loaded) return Json{{"path", outcome.path}, {"read", false}};
  const RecordingAccount& account = outcome.account;
  // One sample rate turns every position of the recording, its pieces, attempts and files into
  // seconds.
  const std::uint32_t rate = account.sampleRate;
  Json pieces = Json::array();
  for (const PieceAccount& piece : account.pieces) pieces.push_back(PieceJson(piece, rate));
  // "length" wraps the sample count in a position, so that it carries seconds like the other
  // positions.
  return Json{{"path", Utf8FromPath(account.path)},
              {"read", true},
              {"format", account.format},
              {"sampleRate", rate},
              {"channels", account.channels},
              {"length", PositionJson(RecordingPosition(account.samples), rate)},
              {"multiFile", account.multiFile},
              {"pieces", pieces},
              {"moreTuningAt", PositionJson(account.moreTuningAt, rate)},
              {"interrupted", account.interrupted},
              {"incomplete", IncompleteJson(account.readFailure, rate)}};
}

std::string JsonDocument(const RunRecord& run) {
  Json recordings = Json::array();
  for (const RecordingOutcome& outcome : run) recordings.push_back(RecordingJson(outcome));
  // "version" comes first, then one object per recording in run order.
  const Json document{{"version", kJsonReportVersion}, {"recordings", recordings}};
  // Names and paths that are not valid UTF-8 are written with replacement characters.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace varnetta
