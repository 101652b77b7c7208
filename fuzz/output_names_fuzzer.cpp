// SPDX-License-Identifier: GPL-3.0-or-later
// The writers of names, fed a fuzzed tape name and a fuzzed recording name:
// the .bin files (in a folder of their own, emptied after each input), the
// logs beside the recording and their lines, the picture of the signal and
// the JSON report. Every file must lie in its folder under a visible name,
// every log line must stay one line, and every picture and report must be
// well-formed. The input: 16 bytes of tape name, a byte of choices, then the
// recording's name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/PathText.h"
#include "fuzz/ScratchFolder.h"
#include "results/JsonReport.h"
#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "results/LogText.h"
#include "results/SignalPicture.h"
#include "results/TapeFileOutput.h"
#include "support/TracedAccount.h"
#include "support/XmlCheck.h"

namespace {

using namespace varnetta;
namespace fs = std::filesystem;

constexpr std::size_t kHead = kNameBytes + 1;
// A longer name than a folder may hold only fails to be written.
constexpr std::size_t kLongestRecordingName = 200;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The recording's file name: any bytes but '/' and NUL, which no name holds.
std::string RecordingName(const std::uint8_t* bytes, std::size_t size) {
  std::string name(reinterpret_cast<const char*>(bytes), std::min(size, kLongestRecordingName));
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\0', '_');
  return name + ".wav";
}

// A file written into the folder: there, a .bin with a stem before its
// suffix, under the name the tally gives it.
void CheckBinFile(const fs::path& folder, const fs::path& written, const TallyEntry& entry, std::string_view suffix) {
  const std::string name = Utf8FromPath(written.filename());
  if (written.parent_path() != folder) Fault("a .bin leaves its folder: " + Utf8FromPath(written));
  if (!fs::is_regular_file(written)) Fault("the .bin is not where its name says: " + name);
  if (name != entry.name) Fault("the tally names another file: " + entry.name);
  if (!name.ends_with(".bin") || name.size() <= suffix.size() + 4) Fault("no stem, or no .bin: " + name);
}

// Each "\n" of a log text ends one line, and only there does a stored line end.
void CheckLogLines(const std::string& text, std::size_t lines) {
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) != lines) Fault("a log line split: " + text);
  const std::string stored = EncodeLogText(text);
  std::size_t ends = 0;
  for (std::size_t at = stored.find("\r\n"); at != std::string::npos; at = stored.find("\r\n", at + 2)) ++ends;
  if (ends != lines || static_cast<std::size_t>(std::count(stored.begin(), stored.end(), '\n')) != lines) {
    Fault("a stored log line split");
  }
}

void CheckLogs(const fs::path& folder, const fs::path& recording, const Tally& saved, const Tally& failures) {
  const RecordingLogs logs = LogsBeside(recording);
  for (const LogFile* log : {&logs.list, &logs.work, &logs.recording}) {
    if (log->path.parent_path() != folder || log->path.filename().empty()) Fault("a log leaves the folder");
    if (log->path == recording && log->refusal.empty()) Fault("a log is the recording itself");
  }
  const std::string path = Utf8FromPath(recording);
  CheckLogLines(ListLogTuningNotFound(path), 1);
  CheckLogLines(ListLogRecordingHead(path) + ListLogSavedFiles(saved), saved.size());
  CheckLogLines(ListLogRecordingLine(path) + ListLogNothingSaved(failures), 2 + failures.size());
  if (logs.list.refusal.empty()) AppendToLogFile(logs.list.path, ListLogTuningNotFound(path));
}

void CheckPictures(const RecordingAccount& account) {
  for (const Language language : {Language::English, Language::Russian}) {
    const std::string svg = SignalPicture(account, account.pieces[0], account.pieces[0].attempts[0], language);
    if (const std::optional<std::string> fault = testing::XmlFault(svg)) Fault("a picture that is not XML: " + *fault);
  }
}

void CheckReport(const RecordingAccount& account, const std::string& recordingName) {
  RunRecord run(2);
  run[0].path = Utf8FromPath(account.path);
  run[0].loaded = true;
  run[0].account = account;
  run[1].path = recordingName;
  try {
    static_cast<void>(nlohmann::json::parse(JsonDocument(run)));
  } catch (const std::exception& error) {
    Fault(std::string("a report that is not JSON: ") + error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFolder scratch;
  if (size < kHead) return 0;
  TapeFields fields;
  std::copy_n(data, kNameBytes, fields.name.begin());
  fields.address = 01000;
  fields.length = 4;
  const std::uint8_t choices = data[kNameBytes];
  const std::string_view suffixes[] = {"", kBadChecksumSuffix, kBadRecognitionSuffix, kUnsureSuffix};
  const std::string_view suffix = suffixes[choices & 3];
  const bool longLayout = (choices & 4) != 0;
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4};

  // Twice under one name: the second is numbered.
  Tally saved;
  for (const std::uint16_t checksum : {std::uint16_t{10}, std::uint16_t{11}}) {
    fields.checksum = checksum;
    const TapeFileSave save = SaveTapeFile(saved, scratch.path(), longLayout, suffix, fields, &bytes);
    if (!save.written) Fault("a .bin was not written: " + save.failure);
    CheckBinFile(scratch.path(), *save.written, saved.back(), suffix);
  }
  Tally failures;
  NoteFailure(failures, fields);

  const std::string recordingName = RecordingName(data + kHead, size - kHead);
  RecordingAccount account = testing::TracedAccount(scratch.path() / PathFromUtf8(recordingName), fields.name);
  // The samples and the outline hold no names: a few of each keep the run quick.
  account.pieces[0].attempts[0].trace->samples.resize(64);
  account.envelope->low.resize(8);
  account.envelope->high.resize(8);
  CheckLogs(scratch.path(), account.path, saved, failures);
  CheckPictures(account);
  CheckReport(account, recordingName);
  scratch.Empty();
  return 0;
}
