// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "app/Reporter.h"
#include "common/StopRequest.h"
#include "results/RecordingLocation.h"
#include "results/StageReport.h"
#include "settings/AppSettings.h"
#include "sweep/Tolerances.h"
#include "tape/WaveParserAmp.h"

namespace varnetta {

// What the window shows at its periodic refresh, copied as a whole.
struct StageSnapshot {
  std::string stageText;
  std::int32_t progressLow = 0;
  std::int32_t progressHigh = 0;
  std::int32_t progressPos = 0;
  std::int32_t tapeFileNumber = 0;

  bool operator==(const StageSnapshot&) const = default;
};

// What the processing of the queued recordings shares from one recording to
// the next, and the operations through which it reports to the front end.
// Used by the worker thread only, except for ReadStage (the window's
// refresh) and RequestStop (any thread).
class ProcessingContext final : public StageReport {
 public:
  // keepTraces: whether the analyses keep what they measured where they
  // stopped, and the recording's outline is kept, for pictures of the signal.
  explicit ProcessingContext(Reporter& reporter, bool keepTraces = false)
      : keepTraces_(keepTraces), reporter_(reporter) {}
  ProcessingContext(const ProcessingContext&) = delete;
  ProcessingContext& operator=(const ProcessingContext&) = delete;

  bool KeepsTraces() const { return keepTraces_; }

  // The recording that work begins on: the options in force for it (the
  // worker's snapshot, which everything in its processing reads) and where
  // it lies and its outputs go.
  void BeginRecording(const AppSettings& settings, RecordingLocation recording);
  const AppSettings& Settings() const { return settings_; }
  const RecordingLocation& Recording() const { return recording_; }

  // The parser of the channel alignment, the tape starts and the tuning
  // measurement. Its decoding state runs on from one search to the next,
  // through the sweeps' level passes, for as long as the context lives.
  CWaveParserAmp& AmpParser() { return ampParser_; }

  void RequestStop() { stop_.Request(); }
  const StopRequest& Stop() const { return stop_; }

  void SetStage(std::string_view text) override;
  void ResetProgress(std::int32_t count) override;
  void SetProgressPosition(std::int32_t position) override;
  void SetTapeFileNumber(std::int32_t number) override;
  StageSnapshot ReadStage() const;

  void ShowPath(std::string_view path);
  void ShowAnalysisSizes(std::int32_t samples, std::int32_t templateSize) override;

  // To the log pane, and with StoreWorkLog to "!processing.log" beside the
  // recording. The message is stored as it is (no formatting here).
  void AppendWorkLog(std::string_view message) override;
  // To the reporter, once for each log file.
  void ReportSkippedLog(const std::filesystem::path& log, std::string_view reason) override;
  // To the reporter: what the reader said of a recording it could not read.
  void ReportRefusedRecording(std::string_view message);

 private:
  const bool keepTraces_;
  Reporter& reporter_;
  AppSettings settings_;
  RecordingLocation recording_;
  CWaveParserAmp ampParser_{TolerancesOf(settings_)};
  StopRequest stop_;
  std::set<std::filesystem::path> skippedLogs_;
  mutable std::mutex stageMutex_;
  StageSnapshot stage_;
};

}  // namespace varnetta
