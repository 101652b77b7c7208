// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/JsonReport.h"

#include <cstdint>

#include "common/PathText.h"

namespace varnetta {

namespace {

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
Json PositionJson(std::int32_t sample, std::uint32_t rate) {
  if (sample < 0) return nullptr;
  return Json{{"sample", sample}, {"seconds", rate == 0 ? 0.0 : static_cast<double>(sample) / rate}};
}

Json PositionsJson(const TapeFile& record, std::uint32_t rate) {
  return Json{{"tuningStart", PositionJson(record.tuneStart, rate)},
              {"tuningEnd", PositionJson(record.tuneEnd, rate)},
              {"headerSyncStart", PositionJson(record.sync2Start, rate)},
              {"headerSyncEnd", PositionJson(record.sync2End, rate)},
              {"headerStart", PositionJson(record.headerStart, rate)},
              {"dataSyncStart", PositionJson(record.sync3Start, rate)},
              {"dataSyncEnd", PositionJson(record.sync3End, rate)},
              {"dataStart", PositionJson(record.dataStart, rate)}};
}

Json AttemptJson(const AnalysisAttempt& attempt, std::uint32_t rate) {
  Json json{{"variant", attempt.variant},
            {"deepRecovery", attempt.deepRecovery},
            {"stage", StageName(attempt.stage)},
            {"checksumMatches", attempt.checksumMatches},
            {"positions", PositionsJson(attempt.record, rate)},
            {"stop", PositionJson(attempt.stop, rate)},
            {"reason", attempt.reason.empty() ? Json(nullptr) : Json(attempt.reason)}};
  if (attempt.record.HeaderRead()) {
    json["address"] = attempt.record.address;
    json["length"] = attempt.record.length;
    json["name"] = TapeNameToText(attempt.record.name);
  }
  return json;
}

Json FileJson(const SavedFile& file, std::uint32_t rate) {
  Json nameBytes = Json::array();
  for (std::uint8_t byte : file.record.name) nameBytes.push_back(byte);
  Json json{{"path", Utf8FromPath(file.path)},
            {"name", TapeNameToText(file.record.name)},
            {"nameBytes", nameBytes},
            {"address", file.record.address},
            {"length", file.record.length},
            {"checksumRead", file.record.checksum},
            {"checksumComputed", file.computedChecksum},
            {"verdict", VerdictName(file.verdict)},
            {"variant", file.variant},
            {"deepRecovery", file.deepRecovery},
            {"tuningStart", PositionJson(file.record.tuneStart, rate)},
            {"end", PositionJson(file.end, rate)}};
  if (file.deepRecovery) {
    json["bitConfidence"] = Json{{"lowest", file.minConfidence}, {"mean", file.meanConfidence}};
    Json reacquired = Json::array();
    for (std::int32_t position : file.reacquired) reacquired.push_back(PositionJson(position, rate));
    json["clockReacquiredAt"] = reacquired;
  }
  return json;
}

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

}  // namespace

Json RecordingJson(const RecordingAccount& account) {
  const std::uint32_t rate = account.sampleRate;
  Json pieces = Json::array();
  for (const PieceAccount& piece : account.pieces) pieces.push_back(PieceJson(piece, rate));
  return Json{{"path", Utf8FromPath(account.path)},
              {"read", true},
              {"format", account.format},
              {"sampleRate", rate},
              {"channels", account.channels},
              {"length", PositionJson(account.samples, rate)},
              {"multiFile", account.multiFile},
              {"pieces", pieces},
              {"moreTuningAt", account.moreTuningAt ? PositionJson(*account.moreTuningAt, rate) : Json(nullptr)}};
}

Json UnreadRecordingJson(const std::string& path) { return Json{{"path", path}, {"read", false}}; }

std::string JsonDocument(const std::vector<Json>& recordings) {
  const Json document{{"version", kJsonReportVersion}, {"recordings", recordings}};
  // Names and paths that are not valid UTF-8 are written with replacement characters.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace varnetta
