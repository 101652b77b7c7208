// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/DeepRecovery.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/TextFormat.h"
#include "recognition/LogFiles.h"
#include "recognition/LogLines.h"
#include "recognition/TapeFileOutput.h"
#include "rescue/ChannelVariants.h"
#include "rescue/RecoveryLog.h"
#include "rescue/SampleWindow.h"
#include "rescue/SlotDecoder.h"
#include "rescue/TapeGrammar.h"
#include "rescue/TapeReading.h"
#include "rescue/ToneClock.h"
#include "rescue/ToneSearch.h"

namespace varnetta {

namespace {

// A reading whose checksum matches but whose bits were not all sure.
constexpr std::string_view kUnsureSuffix = "_Unsure";
bool Good(const SymbolReading& reading) { return JudgeReading(reading) == ReadingVerdict::Good; }

// Whether a reading replaces the best one so far: the first, or one with a
// better verdict.
bool Better(const SymbolReading& reading, const std::optional<SymbolReading>& best) {
  return !best || JudgeReading(reading) > JudgeReading(*best);
}

std::string_view VerdictSuffix(ReadingVerdict verdict) {
  switch (verdict) {
    case ReadingVerdict::Good: return "";
    case ReadingVerdict::Unsure: return kUnsureSuffix;
    default: return kBadChecksumSuffix;
  }
}

// An attempt reads the tape file that the tone run begins: once the decoder
// is past the run and the grammar is in no file and no tuning, the later
// tone runs are for attempts of their own, so the cost of a stretch grows
// with its length, not with its length times its tone runs.
class AttemptSink final : public SymbolSink {
 public:
  AttemptSink(TapeGrammar& grammar, std::int32_t giveUpAfter) : grammar_(grammar), giveUpAfter_(giveUpAfter) {}
  bool Take(const DecodedSymbol& symbol) override {
    grammar_.Take(symbol);
    return !(grammar_.Searching() && symbol.end > giveUpAfter_);
  }
  SymbolSet Expected() const override { return grammar_.Expected(); }

 private:
  TapeGrammar& grammar_;
  std::int32_t giveUpAfter_;
};

Attempt Decode(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end, const Variant& variant,
               bool inverse) {
  SampleWindow window(in.source, variant.weights, run.first, end, run.period);
  const SlotClock clock = ToneClock(window, run, inverse);
  TapeGrammar grammar;
  AttemptSink sink(grammar, run.end + kToneBlock);
  Attempt attempt{std::string(variant.label) + (inverse ? " (инверсия)" : ""), std::nullopt, std::nullopt, {}};
  attempt.outcome = DecodeSlots(window, clock, inverse, sink, in.stop);
  for (const SymbolReading& reading : grammar.Readings()) {
    if (Better(reading, attempt.reading)) attempt.reading = reading;
  }
  if (grammar.Furthest() != nullptr) attempt.failure = *grammar.Furthest();
  return attempt;
}

bool SweepSavedChecksum(const Tally& sweepSaved, std::uint16_t checksum) {
  return std::any_of(sweepSaved.begin(), sweepSaved.end(),
                     [&](const TallyEntry& e) { return e.checksum == checksum; });
}

// Writes the reading and tells the work log and the list log; returns the
// written file, or none.
std::optional<RecoveredFile> Save(const DeepRecoveryInputs& in, const SymbolReading& reading, ReadingVerdict verdict) {
  Tally written;
  const bool saved = SaveTapeFile(written, in.recording.dir, in.settings.UseLongBinFormat != 0, VerdictSuffix(verdict),
                                  reading.record, &reading.data);
  in.report.AppendWorkLog(saved ? "Файл сохранён.\r\n" : "Ошибка сохранения файла.\r\n");
  if (!saved || written.empty()) return std::nullopt;
  RecoveredFile file{written.front(), reading.record.tuneStart, reading.end, verdict == ReadingVerdict::Good};
  AppendToLog(in.recording.logs.list, ListLogRecoveredFile(file), in.report);
  return file;
}

// The best reading of the file that a tone run begins: from each variant
// in either polarity until one is good, else from all of them combined bit
// by bit; and where the earliest clock was lost, if any was.
struct RunReading {
  std::optional<SymbolReading> best;
  std::int32_t lostAt;
};

RunReading ReadRun(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end) {
  RunReading result{std::nullopt, run.end};
  std::vector<SymbolReading> readings;
  for (const Variant& variant : ChannelVariants(in.source, run.first, end)) {
    for (bool inverse : {false, true}) {
      const Attempt attempt = Decode(in, run, end, variant, inverse);
      if (attempt.outcome.reason == DecodeEnd::LockLost) result.lostAt = std::min(result.lostAt, attempt.outcome.position);
      if (attempt.reading || attempt.failure) in.report.AppendWorkLog(AttemptText(attempt));
      if (!attempt.reading) continue;
      if (Better(*attempt.reading, result.best)) result.best = attempt.reading;
      if (Good(*result.best)) return result;
      readings.push_back(*attempt.reading);
    }
  }
  if (std::optional<SymbolReading> combined = CombineReadings(readings)) {
    in.report.AppendWorkLog(AttemptText({"Сведение прочтений", combined, std::nullopt, {}}));
    if (Better(*combined, result.best)) result.best = std::move(combined);
  }
  return result;
}

}  // namespace

double StretchRms(const StretchSource& source, std::int32_t first, std::int32_t end) {
  double sum = 0.0;
  std::vector<double> block(65536);
  for (std::int32_t at = first; at < end; at += static_cast<std::int32_t>(block.size())) {
    const std::span<double> part(block.data(), static_cast<std::size_t>(std::min<std::int32_t>(65536, end - at)));
    source.Read(0, at, part);
    for (double x : part) sum += x * x;
  }
  return end > first ? std::sqrt(sum / (end - first)) : 0.0;
}

std::string ListLogRecoveredFile(const RecoveredFile& file) {
  return FormatText("\t(ГВ, %9d, %9d):\t", file.first, file.end) + ListLogSavedFiles(Tally{file.entry});
}

DeepRecoveryResult RecoverStretch(const DeepRecoveryInputs& in, const RecoveryStretch& stretch,
                                  const Tally& sweepSaved) {
  DeepRecoveryResult result;
  in.report.SetStage("Глубокое восстановление");
  std::vector<ToneRun> runs;
  for (std::int32_t c = 0; c < std::min(2, in.source.ChannelCount()); ++c) {
    const std::vector<ToneRun> found = FindToneRuns(in.source, c, stretch.first, stretch.end, stretch.gateRms, in.stop);
    runs.insert(runs.end(), found.begin(), found.end());
  }
  runs = JoinToneRuns(std::move(runs));
  in.report.AppendWorkLog(FormatText("Глубокое восстановление, отсчёты %d - %d: найдено тонов: %d.\r\n",
                                     stretch.first, stretch.end, static_cast<int>(runs.size())));
  std::int32_t readUpTo = stretch.first;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const ToneRun run = runs[r];
    if (in.stop.IsRequested()) {
      result.stopped = true;
      return result;
    }
    if (run.end <= readUpTo) continue;
    in.report.AppendWorkLog(FormatText("Тон с отсчёта %d, период %.2f.\r\n", run.first, run.period));
    const RunReading read = ReadRun(in, run, stretch.end);
    if (!read.best) {
      in.report.AppendWorkLog("Не удалось.\r\n");
      // A dropout inside the tone threw every clock off: the tone is
      // entered again after it.
      const std::int32_t again = read.lostAt + kToneBlock;
      if (run.end - again >= 2 * kToneBlock) {
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, {again, run.end, run.period});
      }
      continue;
    }
    const SymbolReading& best = *read.best;
    const ReadingVerdict verdict = JudgeReading(best);
    in.report.AppendWorkLog(VerdictText(verdict));
    readUpTo = best.end;
    // A reading that is not good is saved, marked, only when the user asked
    // for such files and the sweep saved none under its checksum.
    const bool save = verdict == ReadingVerdict::Good ||
                      (in.settings.IgnoreCRC != 0 && !SweepSavedChecksum(sweepSaved, best.record.checksum));
    if (!save) continue;
    if (std::optional<RecoveredFile> file = Save(in, best, verdict)) result.saved.push_back(*file);
  }
  return result;
}

}  // namespace varnetta
