// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "results/RecordingAccount.h"

namespace varnetta {

// The machine-readable report of a run (varnetta-cli --json): one JSON
// document, described in the README. Its version goes up whenever a field
// changes meaning or goes away.
inline constexpr int kJsonReportVersion = 1;

using Json = nlohmann::ordered_json;

// A recording's object: what it is, each piece, each analysis attempt with
// the positions it reached, and each file saved.
Json RecordingJson(const RecordingAccount& account);
// The object of a recording that could not be read.
Json UnreadRecordingJson(const std::string& path);

// The whole document over the recordings' objects, in the order decoded.
std::string JsonDocument(const std::vector<Json>& recordings);

}  // namespace varnetta
