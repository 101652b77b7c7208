// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/RecoveryLog.h"

#include "common/TextFormat.h"
#include "results/RecordTexts.h"
#include "tape/TapeFile.h"

namespace varnetta {

namespace {

// Maps the grammar stage where an attempt stopped to the reason shown in the log. Tuning, Done and
// any other stage without a case here fall to the default, which is the text for a marker that was
// not found.
const char* StageText(GrammarStage stage) {
  switch (stage) {
    case GrammarStage::FirstMarker: return "после первого маркера нет единичного бита";
    case GrammarStage::Sync2: return "нет синхропоследовательности перед заголовком";
    case GrammarStage::SecondMarker: return "после второго маркера нет единичного бита";
    case GrammarStage::Header: return "ошибка в заголовке";
    case GrammarStage::Sync3: return "нет синхропоследовательности перед данными";
    case GrammarStage::ThirdMarker: return "после третьего маркера нет единичного бита";
    case GrammarStage::Data: return "ошибка в данных";
    case GrammarStage::Finish: return "нет завершающего импульса там, где его ставит длина";
    default: return "маркер не найден";
  }
}

}  // namespace

// The tone count is cast to int because the %d conversion takes an int.
std::string StretchText(std::int32_t first, std::int32_t end, std::size_t toneRuns) {
  return FormatText("Глубокое восстановление, отсчёты %d - %d: найдено тонов: %d.\r\n", first, end,
                    static_cast<int>(toneRuns));
}

// The period is printed with two decimals, since it is a fractional number of samples.
std::string ToneRunText(const ToneRun& run) {
  return FormatText("Тон с отсчёта %d, период %.2f.\r\n", run.first, run.period);
}

// Chooses one of three forms. A whole reading wins over a failure. With neither, the attempt never
// found a marker, and the line gives the position where the decoder's outcome says the signal was
// lost.
std::string AttemptText(const SlotAttempt& a) {
  std::string text = "  " + VariantLabel(a.signal) + ": ";
  if (a.reading) {
    const SymbolReading& r = *a.reading;
    // Address and length are printed in octal (%o), widened to unsigned for the conversion, and
    // the name goes through TapeNameToText.
    text += FormatText("файл \"%s\", адрес %o, длина %o, ", TapeNameToText(r.record.name).c_str(),
                       unsigned{r.record.address}, unsigned{r.record.length});
    text += r.checksumMatches ? "КС совпала" : "ошибка КС";
    // Expected bit errors and the chance of an unseen error use %g, so very small values still
    // show.
    text += FormatText(", ошибочных битов ожидается %.2g, вероятность незамеченной ошибки %.1g, "
                       "уверенность бита %.1f (наименьшая %.1f), конец на %d.",
                       r.expectedErrors, r.unseenError, r.meanConfidence, r.minConfidence, r.end);
  } else if (a.failure) {
    // The stop position is followed by the text for the stage that failed.
    text += FormatText("остановка на %d: %s.", a.failure->position, StageText(a.failure->stage));
  } else {
    text += FormatText("маркер не найден, сигнал потерян на %d.", a.outcome.position);
  }
  // Every attempt line ends in CR LF, like the other texts here.
  return text + "\r\n";
}

// BadChecksum, and any verdict other than Good or Unsure, gets the checksum-error line.
const char* ReadingVerdictText(ReadingVerdict verdict) {
  switch (verdict) {
    case ReadingVerdict::Good: return "Успешное восстановление.\r\n";
    case ReadingVerdict::Unsure: return "КС совпала, но биты прочитаны неуверенно.\r\n";
    default: return "Ошибка КС.\r\n";
  }
}

}  // namespace varnetta
