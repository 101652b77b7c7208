// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/LogFiles.h"

#include <string>

#include "common/OutputFiles.h"
#include "common/PathText.h"
#include "results/LogText.h"
#include "settings/SettingsText.h"

namespace varnetta {

namespace {

constexpr std::string_view kIsTheRecording = "it is the recording itself";

// Used for the list and work logs, whose names are fixed. A recording called "!list.log", in any
// ASCII case, would be overwritten by its own list log, so that log gets a refusal and is never
// written.
LogFile FixedLog(const std::filesystem::path& dir, std::string_view name, const std::string& recordingName) {
  LogFile log{dir / name, {}, nullptr};
  if (EqualsIgnoringCase(name, recordingName)) log.refusal = kIsTheRecording;
  return log;
}

// A recording-log name collides when it equals the recording's name or either fixed log's name.
bool Collides(const std::string& name, const std::string& recordingName) {
  return EqualsIgnoringCase(name, recordingName) || EqualsIgnoringCase(name, kListLogFileName) ||
         EqualsIgnoringCase(name, kWorkLogFileName);
}

}  // namespace

RecordingLogs LogsBeside(const std::filesystem::path& recordingPath) {
  const std::filesystem::path dir = recordingPath.parent_path();
  const std::string recordingName = Utf8FromPath(recordingPath.filename());
  std::string name = Utf8FromPath(recordingPath.filename().replace_extension(".log"));
  // Example: "!processing.wav" first gives "!processing.log", which is the work log, so it becomes
  // "!processing.wav.log".
  if (Collides(name, recordingName)) name = recordingName + ".log";
  return {FixedLog(dir, kListLogFileName, recordingName), FixedLog(dir, kWorkLogFileName, recordingName),
          LogFile{dir / PathFromUtf8(name), {}, nullptr}};
}

RecordingLogs LogsIn(const std::filesystem::path& dir, const std::filesystem::path& recordingPath) {
  RecordingLogs logs = LogsBeside(recordingPath);
  for (LogFile* log : {&logs.list, &logs.work, &logs.recording}) {
    // Only the folder changes; each log keeps the file name LogsBeside chose for it, including any
    // ".wav.log" form.
    log->path = dir / log->path.filename();
    log->refusal.clear();
  }
  return logs;
}

std::optional<std::string> AppendToLogFile(const std::filesystem::path& file, std::string_view utf8Text) {
  if (utf8Text.empty()) return std::nullopt;
  return AppendToRegularFile(file, EncodeLogText(utf8Text));
}

namespace {

// A refused log and a failed append are both only reported and skipped, so the caller's processing
// goes on.
void AppendNow(const LogFile& log, std::string_view utf8Text, StageReport& report) {
  if (utf8Text.empty()) return;
  if (!log.refusal.empty()) {
    report.ReportSkippedLog(log.path, log.refusal);
    return;
  }
  if (const std::optional<std::string> problem = AppendToLogFile(log.path, utf8Text)) {
    report.ReportSkippedLog(log.path, *problem);
  }
}

}  // namespace

void AppendToLog(const LogFile& log, std::string_view utf8Text, StageReport& report) {
  // The block is shared, so every copy of this LogFile gathers into the same text, and a const
  // LogFile can still add to it.
  if (log.block) {
    log.block->text += utf8Text;
  } else {
    AppendNow(log, utf8Text, report);
  }
}

void WriteLogBlock(const LogFile& log, StageReport& report) {
  if (!log.block) return;
  AppendNow(log, log.block->text, report);
  // The block is emptied whether or not the append worked, so the same text is never appended
  // twice.
  log.block->text.clear();
}

}  // namespace varnetta
