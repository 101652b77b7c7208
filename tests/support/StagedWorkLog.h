// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "results/StageReport.h"

namespace varnetta::testing {

// Keeps each work-log text together with the stage shown when it arrived.
class StagedWorkLog final : public StageReport {
 public:
  // The stage text is kept so every later work-log line can be tagged with it; it holds until the
  // next SetStage and is empty before the first.
  void SetStage(std::string_view text) override { stage = text; }
  // Progress, sizes, tape file numbers and skipped logs are dropped, so only stage and log text
  // reach the test.
  void ResetProgress(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
  // Stage "Data" and text "ok" give the line "[Data] ok".
  void AppendWorkLog(std::string_view text) override { lines.push_back("[" + stage + "] " + std::string(text)); }
  void ShowAnalysisSizes(std::int32_t, std::int32_t) override {}
  void SetTapeFileNumber(std::int32_t) override {}
  void ReportSkippedLog(const std::filesystem::path&, std::string_view) override {}

  std::string stage;
  std::vector<std::string> lines;
};

}  // namespace varnetta::testing
