// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/RecoveryOutput.h"

#include "common/PathText.h"
#include "rescue/RecoveryRecord.h"
#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "results/TapeFileOutput.h"

namespace varnetta {

std::optional<SavedFile> SaveReading(const RecoveryOutput& output, const SymbolReading& reading,
                                     const SignalRead& signal, FileVerdict verdict) {
  Tally written;
  const bool saved = SaveTapeFile(written, output.recording.dir, output.longLayout, VerdictSuffix(verdict),
                                  reading.record, &reading.data);
  output.report.AppendWorkLog(saved ? kWorkLogFileSaved : kWorkLogFileNotSaved);
  if (!saved || written.empty()) return std::nullopt;
  SavedFile file =
      SavedFileOf(reading, signal, verdict, output.recording.dir / PathFromUtf8(written.front().name));
  AppendToLog(output.recording.logs.list,
              ListLogRecoveredFile(written.front(), file.tuningStart.value_or(file.end), file.end), output.report);
  return file;
}

}  // namespace varnetta
