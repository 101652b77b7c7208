// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/RecoveryOutput.h"

#include "rescue/RecoveryRecord.h"
#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "results/TapeFileOutput.h"

namespace varnetta {

// The verdict picks the file's name suffix. The work log always gets a line, saved or not saved.
// When no path was written, the record keeps an empty path and the save's failure, and no list-log
// line is added.
SavedFile SaveReading(const RecoveryOutput& output, const SymbolReading& reading, const SignalRead& signal,
                      FileVerdict verdict) {
  Tally written;
  TapeFileSave save = SaveTapeFile(written, output.recording.dir, output.longLayout, VerdictSuffix(verdict),
                                   reading.record, &reading.data);
  output.report.AppendWorkLog(save.saved ? kWorkLogFileSaved : kWorkLogFileNotSaved);
  SavedFile file = SavedFileOf(reading, signal, verdict, save.written.value_or(std::filesystem::path()));
  if (!save.written) {
    file.writeFailure = std::move(save.failure);
    return file;
  }
  // The list-log line takes the tally's first entry. Its tuning start falls back to the reading's
  // end when the frame does not reach the reading's tuning start.
  AppendToLog(output.recording.logs.list,
              ListLogRecoveredFile(written.front(), file.tuningStart.value_or(file.end), file.end), output.report);
  return file;
}

}  // namespace varnetta
