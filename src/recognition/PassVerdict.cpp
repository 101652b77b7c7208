// SPDX-License-Identifier: GPL-3.0-or-later
#include "recognition/PassVerdict.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "recognition/TapeFileOutput.h"

namespace varnetta {

namespace {

// These work-log lines end in CR LF, like the stage message ActOnRecognition writes.
constexpr std::string_view kSaved = "Файл сохранён.\r\n";
constexpr std::string_view kSavedInSpiteOfErrors = "Неверно опознанный файл сохранён.\r\n";
constexpr std::string_view kNotSaved = "Ошибка сохранения файла.\r\n";

// One outcome of a pass: whether the file is saved, with which suffix, and whether it counts as a
// failure.
struct Verdict {
  std::string_view message;                    // stage text and work-log line
  std::optional<std::string_view> saveSuffix;  // nothing: not saved
  std::string_view savedMessage;               // after a save that wrote or repeated
  bool countsAsFailure;
};

// The cases are tried in order. A matching checksum saves with an empty suffix. A bad one saves
// with kBadChecksumSuffix under IgnoreCRC, and otherwise is not saved and counts as a failure. An
// unrecognised file saves with kBadRecognitionSuffix under IgnoreErrors, yet still counts as a
// failure.
Verdict ChooseVerdict(bool recognised, bool checksumMatches, const AppSettings& settings) {
  if (recognised && checksumMatches) return {"Успешное распознавание.", "", kSaved, false};
  if (recognised && settings.IgnoreCRC != 0) return {"Ошибка КС. ИГНОРИРУЕТСЯ!", kBadChecksumSuffix, kSaved, false};
  if (recognised) return {"Ошибка КС.", std::nullopt, {}, true};
  if (settings.IgnoreErrors != 0) {
    return {"Ошибка распознавания.", kBadRecognitionSuffix, kSavedInSpiteOfErrors, true};
  }
  return {"Ошибка распознавания.", std::nullopt, {}, true};
}

}  // namespace

bool ActOnRecognition(const PassOutput& output, RecognitionStage stage, const TapeFile& record,
                      const std::vector<std::uint8_t>* data) {
  const bool recognised = stage == RecognitionStage::Complete;
  // The checksum covers at most record.length bytes: with length 300 and 200 bytes read, it sums
  // those 200. Null data gives an empty span.
  const std::span<const std::uint8_t> passBytes =
      data == nullptr ? std::span<const std::uint8_t>()
                      : std::span(*data).first(std::min<std::size_t>(record.length, data->size()));
  const bool checksumMatches = recognised && TapeChecksum(passBytes) == record.checksum;

  const Verdict verdict = ChooseVerdict(recognised, checksumMatches, output.settings);
  output.report.SetStage(verdict.message);
  output.report.AppendWorkLog(std::string(verdict.message) + "\r\n");
  // An empty optional means no save; an empty string is a suffix that is present, and it does
  // save.
  if (verdict.saveSuffix) {
    const bool saved = SaveTapeFile(output.tallies.saved, output.dir, output.settings.UseLongBinFormat != 0,
                                    *verdict.saveSuffix, record, data);
    output.report.AppendWorkLog(saved ? verdict.savedMessage : kNotSaved);
  }
  if (verdict.countsAsFailure) NoteFailure(output.tallies.failures, record);
  // The result reports only the checksum, not the save, so a file saved under IgnoreCRC still
  // returns false.
  return checksumMatches;
}

}  // namespace varnetta
