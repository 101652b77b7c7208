// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "results/RecordingAccount.h"
#include "results/RunRecord.h"

namespace varnetta {

// The machine-readable report of a run (varnetta-cli --json): one JSON
// document, described in the README. Its version goes up whenever a field
// changes meaning or goes away.
inline constexpr int kJsonReportVersion = 1;

using Json = nlohmann::ordered_json;

// A recording's object: what it is, each piece, each analysis attempt with
// the positions it reached, and each file saved; for one that could not be
// read, its path alone.
Json RecordingJson(const RecordingOutcome& outcome);

// The whole document of a run.
std::string JsonDocument(const RunRecord& run);

}  // namespace varnetta
