// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/DeepRecovery.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/PathText.h"
#include "common/TextFormat.h"
#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "results/TapeFileOutput.h"
#include "rescue/BitRescoring.h"
#include "rescue/ChannelVariants.h"
#include "rescue/RecoveryLog.h"
#include "rescue/SampleWindow.h"
#include "rescue/SlotDecoder.h"
#include "rescue/TapeGrammar.h"
#include "rescue/TapeReading.h"
#include "rescue/ToneClock.h"
#include "rescue/ToneSearch.h"
#include "tape/ImpulseTrace.h"

namespace varnetta {

namespace {

bool Good(const SymbolReading& reading) { return JudgeReading(reading) == ReadingVerdict::Good; }

// Whether a reading replaces the best one so far: the first, or one with a
// better verdict.
bool Better(const SymbolReading& reading, const std::optional<SymbolReading>& best) {
  return !best || JudgeReading(reading) > JudgeReading(*best);
}

FileVerdict FileVerdictOf(ReadingVerdict verdict) {
  switch (verdict) {
    case ReadingVerdict::Good: return FileVerdict::Good;
    case ReadingVerdict::Unsure: return FileVerdict::Unsure;
    case ReadingVerdict::BadChecksum: break;
  }
  return FileVerdict::BadChecksum;
}

// An attempt reads the tape file that the tone run begins: once the decoder
// is past the run and the grammar is in no file and no tuning, the later
// tone runs are for attempts of their own, so the cost of a stretch grows
// with its length, not with its length times its tone runs.
class AttemptSink final : public SymbolSink {
 public:
  AttemptSink(TapeGrammar& grammar, std::int32_t giveUpAfter, ImpulseTrace* trace,
              std::vector<DecodedSymbol>* symbols)
      : grammar_(grammar), giveUpAfter_(giveUpAfter), trace_(trace), symbols_(symbols) {}
  bool Take(const DecodedSymbol& symbol) override {
    grammar_.Take(symbol);
    if (symbols_ != nullptr) symbols_->push_back(symbol);
    if (trace_ != nullptr) Trace(symbol);
    lastEnd_ = symbol.end;
    return !(grammar_.Searching() && symbol.end > giveUpAfter_);
  }
  SymbolSet Expected() const override { return grammar_.Expected(); }

 private:
  // A symbol as one stretch of the signal (a bit spans its data impulse and
  // its reference).
  void Trace(const DecodedSymbol& symbol) {
    const std::int32_t start = lastEnd_ < 0 ? symbol.end : lastEnd_;
    const auto kind = [&] {
      switch (symbol.symbol) {
        case TapeSymbol::Zero: return ImpulseKind::Zero;
        case TapeSymbol::One: return ImpulseKind::One;
        case TapeSymbol::Marker: return ImpulseKind::Marker;
        case TapeSymbol::Finish: break;
      }
      return ImpulseKind::Finish;
    }();
    trace_->AddImpulse({start, symbol.end - start, kind});
    if (kind == ImpulseKind::Zero || kind == ImpulseKind::One) {
      trace_->AddBit({start, symbol.end, static_cast<std::uint8_t>(kind == ImpulseKind::One ? 1 : 0)});
    }
  }

  TapeGrammar& grammar_;
  std::int32_t giveUpAfter_;
  ImpulseTrace* trace_;
  std::vector<DecodedSymbol>* symbols_;
  std::int32_t lastEnd_ = -1;
};

// The variant's signal (its weighted sum of channels) around `stop`, with
// what the attempt measured.
AnalysisTrace TraceOf(ChannelSet& source, const Variant& variant, const ImpulseTrace& measured,
                      std::int32_t stop) {
  const TraceStretch stretch = TraceStretchAround(stop, source.SampleCount());
  std::vector<double> sum(static_cast<std::size_t>(stretch.end - stretch.first));
  std::vector<double> scratch;
  ReadWeightedSum(source, variant.weights, stretch.first, sum, scratch);
  return TraceOf(measured, ChannelFrame(), stretch.first, sum);
}

// Where an attempt stopped, as the sweep's stages tell it, and why.
void NoteStop(const Attempt& attempt, AnalysisAttempt& account) {
  const ChannelFrame recording;
  if (attempt.reading) {
    const SymbolReading& reading = *attempt.reading;
    const ReadingVerdict verdict = JudgeReading(reading);
    account.stage = RecognitionStage::Complete;
    account.checksumMatches = reading.checksumMatches;
    account.fields = reading.record;
    account.marks = MarksOf(reading.record, recording);
    account.stop = recording.At(reading.end);
    account.reason = verdict == ReadingVerdict::Good     ? StopReason::None
                     : verdict == ReadingVerdict::Unsure ? StopReason::CloseCalls
                                                         : StopReason::ChecksumMismatch;
    account.savedBy = verdict == ReadingVerdict::Good ? SaveOverride::None : SaveOverride::IgnoreCrc;
    return;
  }
  if (!attempt.failure) {
    account.stage = RecognitionStage::Tuning;
    account.stop = recording.At(attempt.outcome.position);
    account.reason = StopReason::NoMarkerAfterTone;
    return;
  }
  account.stop = recording.At(attempt.failure->position);
  switch (attempt.failure->stage) {
    case GrammarStage::Tuning:
    case GrammarStage::FirstMarker: account.stage = RecognitionStage::FirstMarker; break;
    case GrammarStage::Sync2: account.stage = RecognitionStage::SecondSync; break;
    case GrammarStage::SecondMarker: account.stage = RecognitionStage::SecondMarker; break;
    case GrammarStage::Header: account.stage = RecognitionStage::Header; break;
    case GrammarStage::Sync3: account.stage = RecognitionStage::ThirdSync; break;
    case GrammarStage::ThirdMarker: account.stage = RecognitionStage::ThirdMarker; break;
    case GrammarStage::Data:
    case GrammarStage::Finish:
    case GrammarStage::Done: account.stage = RecognitionStage::Data; break;
  }
  account.reason = attempt.failure->stage == GrammarStage::Finish ? StopReason::FinishMisplaced
                                                                   : StageStopReason(account.stage, false);
}

// One reading of a tone run: a variant in one polarity, and the bits a
// first reading of it decided again, if any.
struct AttemptPlan {
  const Variant& variant;
  bool inverse = false;
  const SlotGuide& guide;
};

// Decodes the plan; keeps the symbols read when asked to.
Attempt Decode(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end, const AttemptPlan& plan,
               std::vector<AnalysisAttempt>& accounts, std::vector<DecodedSymbol>* symbols) {
  const Variant& variant = plan.variant;
  SampleWindow window(in.source, variant.weights, run.first, end, run.period);
  const SlotClock clock = ToneClock(window, run, plan.inverse);
  TapeGrammar grammar;
  ImpulseTrace measured;
  AttemptSink sink(grammar, run.end + kToneBlock, in.keepTraces ? &measured : nullptr, symbols);
  Attempt attempt{SignalRead{Decoder::Slots, variant.channels, Conditioning::Raw, plan.inverse, !plan.guide.empty()},
                  std::nullopt, std::nullopt, {}};
  attempt.outcome = DecodeSlots(window, clock, plan.inverse, sink, in.stop, plan.guide);
  for (const SymbolReading& reading : grammar.Readings()) {
    if (Better(reading, attempt.reading)) attempt.reading = reading;
  }
  if (grammar.Furthest() != nullptr) attempt.failure = *grammar.Furthest();
  AnalysisAttempt& account = accounts.emplace_back();
  account.signal = attempt.signal;
  NoteStop(attempt, account);
  if (in.keepTraces) account.trace = TraceOf(in.source, variant, measured, account.stop->Sample());
  return attempt;
}

bool SweepSavedChecksum(const Tally& sweepSaved, std::uint16_t checksum) {
  return std::any_of(sweepSaved.begin(), sweepSaved.end(),
                     [&](const TallyEntry& e) { return e.checksum == checksum; });
}

// Writes the reading and tells the work log and the list log; returns the
// written file, or none.
std::optional<SavedFile> Save(const DeepRecoveryInputs& in, const SymbolReading& reading, const SignalRead& signal,
                              FileVerdict verdict) {
  Tally written;
  const bool saved = SaveTapeFile(written, in.recording.dir, in.settings.UseLongBinFormat != 0, VerdictSuffix(verdict),
                                  reading.record, &reading.data);
  in.report.AppendWorkLog(saved ? "Файл сохранён.\r\n" : "Ошибка сохранения файла.\r\n");
  if (!saved || written.empty()) return std::nullopt;
  const ChannelFrame recording;
  SavedFile file;
  file.path = in.recording.dir / PathFromUtf8(written.front().name);
  file.fields = reading.record;
  file.computedChecksum = TapeChecksum(reading.data);
  file.verdict = verdict;
  file.signal = signal;
  file.tuningStart = recording.Reached(reading.record.tuneStart);
  file.end = recording.At(reading.end);
  file.minConfidence = reading.minConfidence;
  file.meanConfidence = reading.meanConfidence;
  AppendToLog(in.recording.logs.list,
              ListLogRecoveredFile(written.front(), file.tuningStart.value_or(file.end), file.end), in.report);
  return file;
}

// The best reading of the file that a tone run begins: from each variant
// in either polarity until one is good, else from the one that got furthest
// with its doubtful bits decided again, else from all of them combined bit
// by bit; and where the earliest clock was lost, if any was.
struct RunReading {
  std::optional<SymbolReading> best;
  SignalRead signal;  // whose reading it is
  std::int32_t lostAt;
};

// Takes an attempt's reading into the run's; returns whether it is good.
bool TakeReading(const Attempt& attempt, RunReading& result, std::vector<SymbolReading>& readings) {
  if (!attempt.reading) return false;
  if (Better(*attempt.reading, result.best)) {
    result.best = attempt.reading;
    result.signal = attempt.signal;
  }
  if (Good(*result.best)) return true;
  readings.push_back(*attempt.reading);
  return false;
}

// The first attempt that got furthest into a file's data, with the symbols
// it read and where its reading ended or broke off.
class FurthestAttempt {
 public:
  void Offer(const AttemptPlan& plan, const Attempt& attempt, std::vector<DecodedSymbol>& symbols) {
    const int progress = attempt.reading                                                    ? 2
                         : attempt.failure && attempt.failure->stage >= GrammarStage::Data ? 1
                                                                                            : 0;
    if (progress <= progress_) return;
    progress_ = progress;
    plan_.emplace(plan);
    symbols_ = std::move(symbols);
    end_ = attempt.reading ? attempt.reading->end : attempt.failure->position;
  }

  // Its doubtful bits decided again, and the attempt that follows them, if
  // any were.
  std::optional<Attempt> Rescored(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end,
                                  std::vector<AnalysisAttempt>& accounts) {
    if (!plan_) return std::nullopt;
    const Variant& variant = plan_->variant;
    const auto open = [&] { return SampleWindow(in.source, variant.weights, run.first, end, run.period); };
    const SlotGuide guide = RescoreDoubtfulBits(open, symbols_, end_, in.stop);
    symbols_ = {};
    if (guide.empty()) return std::nullopt;
    return Decode(in, run, end, {variant, plan_->inverse, guide}, accounts, nullptr);
  }

 private:
  std::optional<AttemptPlan> plan_;
  std::vector<DecodedSymbol> symbols_;
  std::int32_t end_ = 0;
  int progress_ = 0;
};

RunReading ReadRun(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end,
                   std::vector<AnalysisAttempt>& accounts) {
  RunReading result{std::nullopt, {}, run.end};
  std::vector<SymbolReading> readings;
  const std::vector<Variant> variants = ChannelVariants(in.source, run.first, end);
  const SlotGuide unguided;
  FurthestAttempt furthest;
  for (const Variant& variant : variants) {
    for (bool inverse : {false, true}) {
      std::vector<DecodedSymbol> symbols;
      const AttemptPlan plan{variant, inverse, unguided};
      const Attempt attempt = Decode(in, run, end, plan, accounts, &symbols);
      if (attempt.outcome.reason == DecodeEnd::LockLost) result.lostAt = std::min(result.lostAt, attempt.outcome.position);
      if (attempt.reading || attempt.failure) in.report.AppendWorkLog(AttemptText(attempt));
      furthest.Offer(plan, attempt, symbols);
      if (TakeReading(attempt, result, readings)) return result;
    }
  }
  if (std::optional<SymbolReading> combined = CombineReadings(readings)) {
    const SignalRead signal{Decoder::Slots, Channels::Several, Conditioning::Raw, false, false, true};
    const Attempt attempt{signal, std::move(combined), std::nullopt, {}};
    in.report.AppendWorkLog(AttemptText(attempt));
    AnalysisAttempt& account = accounts.emplace_back();
    account.signal = attempt.signal;
    NoteStop(attempt, account);
    if (TakeReading(attempt, result, readings)) return result;
  }
  // Its confidences weigh the noise otherwise, so it joins no combination.
  if (const std::optional<Attempt> attempt = furthest.Rescored(in, run, end, accounts)) {
    if (attempt->reading || attempt->failure) in.report.AppendWorkLog(AttemptText(*attempt));
    std::vector<SymbolReading> alone;
    TakeReading(*attempt, result, alone);
  }
  return result;
}

}  // namespace

double StretchRms(ChannelSet& source, std::int32_t first, std::int32_t end) {
  double sum = 0.0;
  std::vector<double> block(65536);
  for (std::int32_t at = first; at < end; at += static_cast<std::int32_t>(block.size())) {
    const std::span<double> part(block.data(), static_cast<std::size_t>(std::min<std::int32_t>(65536, end - at)));
    source[0].Produce(at, part);
    for (double x : part) sum += x * x;
  }
  return end > first ? std::sqrt(sum / (end - first)) : 0.0;
}

DeepRecoveryResult RecoverStretch(const DeepRecoveryInputs& in, const RecoveryStretch& stretch,
                                  const Tally& sweepSaved) {
  DeepRecoveryResult result;
  in.report.SetStage("Глубокое восстановление");
  const ChannelFrame recording;
  const std::int32_t first = recording.IndexOf(stretch.first);
  const std::int32_t end = recording.IndexOf(stretch.end);
  std::vector<ToneRun> runs = JoinToneRuns(
      FindToneRuns(in.source, std::min(2, in.source.ChannelCount()), first, end, stretch.gateRms, in.stop));
  in.report.AppendWorkLog(FormatText("Глубокое восстановление, отсчёты %d - %d: найдено тонов: %d.\r\n", first, end,
                                     static_cast<int>(runs.size())));
  std::int32_t readUpTo = first;
  // Where the tone run under work was entered again after every clock in it
  // was lost, if it was.
  std::vector<std::int32_t> reentries(runs.size(), -1);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const ToneRun run = runs[r];
    if (in.stop.IsRequested()) {
      result.stopped = true;
      return result;
    }
    if (run.end <= readUpTo) continue;
    in.report.AppendWorkLog(FormatText("Тон с отсчёта %d, период %.2f.\r\n", run.first, run.period));
    const RunReading read = ReadRun(in, run, end, result.attempts);
    if (!read.best) {
      in.report.AppendWorkLog("Не удалось.\r\n");
      // A dropout inside the tone threw every clock off: the tone is
      // entered again after it.
      const std::int32_t again = read.lostAt + kToneBlock;
      if (run.end - again >= 2 * kToneBlock) {
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, {again, run.end, run.period});
        reentries.insert(reentries.begin() + static_cast<std::ptrdiff_t>(r) + 1, again);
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
    if (std::optional<SavedFile> file = Save(in, best, read.signal, FileVerdictOf(verdict))) {
      if (reentries[r] >= 0) file->reacquired.push_back(recording.At(reentries[r]));
      result.saved.push_back(std::move(*file));
    }
  }
  return result;
}

}  // namespace varnetta
