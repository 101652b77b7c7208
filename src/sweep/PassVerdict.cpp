// SPDX-License-Identifier: GPL-3.0-or-later
#include "sweep/PassVerdict.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "results/LogLines.h"
#include "results/TapeFileOutput.h"

namespace varnetta {

namespace {

// The work-log line written when IgnoreErrors saved a reading that was not recognised.
constexpr std::string_view kSavedInSpiteOfErrors = "Неверно опознанный файл сохранён.\r\n";

struct Verdict {
  std::string_view message;                    // stage text and work-log line
  std::optional<std::string_view> saveSuffix;  // nothing: not saved
  FileVerdict saved;                           // what the suffix says
  std::string_view savedMessage;               // after a save that wrote or repeated
  bool countsAsFailure;
};

// Picks one of five outcomes, in this order: recognised and matching; recognised with IgnoreCRC
// set; recognised with a failed checksum; not recognised with IgnoreErrors set; not recognised. A
// saveSuffix that is present means the reading is saved.
Verdict ChooseVerdict(bool recognised, bool checksumMatches, const AppSettings& settings) {
  using enum FileVerdict;
  if (recognised && checksumMatches) return {"Успешное распознавание.", "", Good, kWorkLogFileSaved, false};
  if (recognised && settings.IgnoreCRC != 0) {
    return {"Ошибка КС. ИГНОРИРУЕТСЯ!", kBadChecksumSuffix, BadChecksum, kWorkLogFileSaved, false};
  }
  // Nothing is saved here, so savedMessage is left empty.
  if (recognised) return {"Ошибка КС.", std::nullopt, BadChecksum, {}, true};
  if (settings.IgnoreErrors != 0) {
    // Saved in spite of errors, but it still counts as a failure, unlike an IgnoreCRC save.
    return {"Ошибка распознавания.", kBadRecognitionSuffix, BadRecognition, kSavedInSpiteOfErrors, true};
  }
  return {"Ошибка распознавания.", std::nullopt, BadRecognition, {}, true};
}

// IgnoreCRC saves a whole reading whose checksum fails; IgnoreErrors one that
// broke off once it had bytes of the data to save.
SaveOverride OverrideFor(RecognitionStage stage, bool checksumMatches) {
  // Names the setting that would save this reading, whether or not that setting is on. Readings
  // that stopped before the data stage get None.
  switch (stage) {
    case RecognitionStage::Complete: return checksumMatches ? SaveOverride::None : SaveOverride::IgnoreCrc;
    case RecognitionStage::Data:
    case RecognitionStage::Checksum: return SaveOverride::IgnoreErrors;
    default: return SaveOverride::None;
  }
}

}  // namespace

PassEffect ActOnRecognition(const PassOutput& output, RecognitionStage stage, const TapeFile& record,
                            const std::vector<std::uint8_t>* data) {
  const bool recognised = stage == RecognitionStage::Complete;
  // Checksums at most record.length bytes. With 300 bytes read and a length of 256, the first 256
  // are used. With only 100 read, all 100 are used. Null data gives an empty span.
  const std::span<const std::uint8_t> passBytes =
      data == nullptr ? std::span<const std::uint8_t>()
                      : std::span(*data).first(std::min<std::size_t>(record.length, data->size()));
  PassEffect effect;
  effect.computedChecksum = TapeChecksum(passBytes);
  // A reading that stopped early never matches, even if its partial bytes happen to give the same
  // sum.
  effect.checksumMatches = recognised && effect.computedChecksum == record.checksum;
  effect.saveOverride = OverrideFor(stage, effect.checksumMatches);

  const Verdict verdict = ChooseVerdict(recognised, effect.checksumMatches, output.settings);
  output.report.SetStage(verdict.message);
  output.report.AppendWorkLog(std::string(verdict.message) + "\r\n");
  if (verdict.saveSuffix) {
    effect.save = SaveTapeFile(output.tallies.saved, output.dir, output.settings.UseLongBinFormat != 0,
                               *verdict.saveSuffix, record, data);
    // After a save attempt, logs savedMessage if it wrote, otherwise the not-saved line.
    output.report.AppendWorkLog(effect.save.saved ? verdict.savedMessage : kWorkLogFileNotSaved);
    // verdict changes only when a save was attempted; otherwise it stays at its Good default.
    effect.verdict = verdict.saved;
  }
  // Counted separately from saving, so a reading can be both saved and counted as a failure.
  if (verdict.countsAsFailure) NoteFailure(output.tallies.failures, record);
  return effect;
}

}  // namespace varnetta
