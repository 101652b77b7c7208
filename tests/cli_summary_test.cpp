// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "cli/RunSummary.h"
#include "results/JsonReport.h"
#include "results/RunRecord.h"

namespace varnetta {
namespace {

constexpr std::uint32_t kRate = 44100;

// A recording with one good file saved, as the driver leaves it.
RecordingOutcome OneFileSaved(const std::string& path) {
  RecordingOutcome outcome;
  outcome.path = path;
  outcome.loaded = true;
  RecordingAccount& account = outcome.account;
  account.path = path;
  account.sampleRate = kRate;
  account.samples = 10 * static_cast<std::int32_t>(kRate);
  SavedFile& file = account.pieces.emplace_back().saved.emplace_back();
  file.path = "GAME.bin";
  return outcome;
}

// What cut a recording short is said in its summary, the run's totals and
// the JSON report, whether a read failed or the user interrupted.
TEST(RunSummary, SaysWhatCutARecordingShort) {
  RecordingOutcome failed = OneFileSaved("failed.wav");
  failed.account.readFailure = ReadFailure{RecordingPosition(2 * static_cast<std::int32_t>(kRate)), "Input/output error"};
  RecordingOutcome stopped = OneFileSaved("stopped.wav");
  stopped.account.interrupted = true;

  EXPECT_NE(RecordingSummary(failed).find(
                "  incomplete: the recording could not be read from 00:02.000 (sample 88200) on: Input/output error\n"),
            std::string::npos)
      << RecordingSummary(failed);
  EXPECT_NE(RecordingSummary(stopped).find("  interrupted: what follows the last file listed was not read\n"),
            std::string::npos);
  const RunRecord run = {failed, stopped};
  EXPECT_EQ(RunTotalsLine(run, 2),
            "varnetta-cli: 4 recordings: 2 files saved (2 good), 1 could not be read to the end, 1 interrupted, "
            "2 not begun\n");

  const nlohmann::json document = nlohmann::json::parse(JsonDocument(run));
  const nlohmann::json& recordings = document.at("recordings");
  EXPECT_EQ(recordings.at(0).at("incomplete"),
            nlohmann::json::parse(R"({"at": {"sample": 88200, "seconds": 2.0}, "error": "Input/output error"})"));
  EXPECT_FALSE(recordings.at(0).at("interrupted").get<bool>());
  EXPECT_TRUE(recordings.at(1).at("incomplete").is_null());
  EXPECT_TRUE(recordings.at(1).at("interrupted").get<bool>());
}

}  // namespace
}  // namespace varnetta
