// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/DeepRecovery.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "rescue/BitRescoring.h"
#include "rescue/ChannelVariants.h"
#include "rescue/RecoveryLog.h"
#include "rescue/RecoveryOutput.h"
#include "rescue/RecoveryRecord.h"
#include "rescue/RecoveryTrace.h"
#include "rescue/SampleWindow.h"
#include "rescue/SlotAttempt.h"
#include "rescue/SlotDecoder.h"
#include "rescue/TapeGrammar.h"
#include "rescue/TapeReading.h"
#include "rescue/ToneClock.h"
#include "rescue/ToneSearch.h"
#include "rescue/Tuning.h"

namespace varnetta {

namespace {

bool Good(const SymbolReading& reading) { return JudgeReading(reading) == ReadingVerdict::Good; }

// Whether a reading replaces the best one so far: the first, or one with a
// better verdict.
bool Better(const SymbolReading& reading, const std::optional<SymbolReading>& best) {
  return !best || JudgeReading(reading) > JudgeReading(*best);
}

// An attempt reads the tape file that the tone run begins: once the decoder
// is past the run and the grammar is in no file and no tuning, the later
// tone runs are for attempts of their own, so the cost of a stretch grows
// with its length, not with its length times its tone runs.
class AttemptSink final : public SymbolSink {
 public:
  AttemptSink(TapeGrammar& grammar, std::int32_t giveUpAfter, SymbolTrace* trace, std::vector<DecodedSymbol>* symbols)
      : grammar_(grammar), giveUpAfter_(giveUpAfter), trace_(trace), symbols_(symbols) {}
  bool Take(const DecodedSymbol& symbol) override {
    grammar_.Take(symbol);
    if (symbols_ != nullptr) symbols_->push_back(symbol);
    if (trace_ != nullptr) trace_->Add(symbol);
    lastEnd_ = symbol.end;
    return !(grammar_.Searching() && symbol.end > giveUpAfter_);
  }
  SymbolSet Expected() const override { return grammar_.Expected(); }
  // The end of the last symbol read, if any was.
  std::optional<std::int32_t> LastEnd() const { return lastEnd_; }

 private:
  TapeGrammar& grammar_;
  std::int32_t giveUpAfter_;
  SymbolTrace* trace_;
  std::vector<DecodedSymbol>* symbols_;
  std::optional<std::int32_t> lastEnd_;
};

// One reading of a tone run: a variant in one polarity, and the bits a
// first reading of it decided again, if any.
struct AttemptPlan {
  const Variant& variant;
  bool inverse = false;
  const SlotGuide& guide;
};

SignalRead SignalOf(const AttemptPlan& plan) {
  return {Decoder::Slots, plan.variant.channels, Conditioning::Raw, plan.inverse, !plan.guide.empty()};
}

// Decodes the plan and records the attempt; keeps the symbols read when
// asked to. A stop cuts the attempt short: it is recorded as stopped, and
// the stop goes on.
SlotAttempt Decode(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end, const AttemptPlan& plan,
                   std::vector<AnalysisAttempt>& records, std::vector<DecodedSymbol>* symbols) {
  SlotAttempt attempt{SignalOf(plan), std::nullopt, std::nullopt, {}};
  TapeGrammar grammar;
  SymbolTrace trace;
  AttemptSink sink(grammar, run.end + kGiveUpPastTone, in.keepTraces ? &trace : nullptr, symbols);
  try {
    SampleWindow window(in.source, plan.variant.weights, run.first, end, run.period);
    const SlotClock clock = ToneClock(window, run, plan.inverse);
    attempt.outcome = DecodeSlots(window, clock, plan.inverse, sink, plan.guide);
  } catch (const StoppedReading&) {
    records.push_back(StoppedRecordOf(attempt.signal, grammar.Furthest(), sink.LastEnd()));
    throw;
  }
  for (const SymbolReading& reading : grammar.Readings()) {
    if (Better(reading, attempt.reading)) attempt.reading = reading;
  }
  if (grammar.Furthest() != nullptr) attempt.failure = *grammar.Furthest();
  AnalysisAttempt& record = records.emplace_back(RecordOf(attempt));
  if (in.keepTraces) record.trace = TraceOf(in.source, plan.variant, trace, record.stop->Sample());
  return attempt;
}

bool SweepSavedChecksum(const Tally& sweepSaved, std::uint16_t checksum) {
  return std::any_of(sweepSaved.begin(), sweepSaved.end(),
                     [&](const TallyEntry& e) { return e.checksum == checksum; });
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
bool TakeReading(const SlotAttempt& attempt, RunReading& result, std::vector<SymbolReading>& readings) {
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
  void Offer(const AttemptPlan& plan, const SlotAttempt& attempt, std::vector<DecodedSymbol>& symbols) {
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
  std::optional<SlotAttempt> Rescored(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end,
                                      std::vector<AnalysisAttempt>& records) {
    if (!plan_) return std::nullopt;
    const Variant& variant = plan_->variant;
    const auto open = [&] { return SampleWindow(in.source, variant.weights, run.first, end, run.period); };
    const SlotGuide guide = RescoreDoubtfulBits(open, symbols_, end_);
    symbols_ = {};
    if (guide.empty()) return std::nullopt;
    return Decode(in, run, end, {variant, plan_->inverse, guide}, records, nullptr);
  }

 private:
  std::optional<AttemptPlan> plan_;
  std::vector<DecodedSymbol> symbols_;
  std::int32_t end_ = 0;
  int progress_ = 0;
};

// The readings of every variant combined bit by bit, recorded as an attempt
// of its own; none when fewer than two can be combined.
std::optional<SlotAttempt> Combined(std::span<const SymbolReading> readings, std::vector<AnalysisAttempt>& records) {
  std::optional<SymbolReading> combined = CombineReadings(readings);
  if (!combined) return std::nullopt;
  const SignalRead signal{Decoder::Slots, Channels::Several, Conditioning::Raw, false, false, true};
  SlotAttempt attempt{signal, std::move(combined), std::nullopt, {}};
  records.push_back(RecordOf(attempt));
  return attempt;
}

RunReading ReadRun(const DeepRecoveryInputs& in, const ToneRun& run, std::int32_t end,
                   std::vector<AnalysisAttempt>& records) {
  RunReading result{std::nullopt, {}, run.end};
  std::vector<SymbolReading> readings;
  const std::vector<Variant> variants = ChannelVariants(in.source, run.first, end);
  const SlotGuide unguided;
  FurthestAttempt furthest;
  for (const Variant& variant : variants) {
    for (bool inverse : {false, true}) {
      std::vector<DecodedSymbol> symbols;
      const AttemptPlan plan{variant, inverse, unguided};
      const SlotAttempt attempt = Decode(in, run, end, plan, records, &symbols);
      if (attempt.outcome.reason == DecodeEnd::LockLost) result.lostAt = std::min(result.lostAt, attempt.outcome.position);
      if (attempt.reading || attempt.failure) in.report.AppendWorkLog(AttemptText(attempt));
      furthest.Offer(plan, attempt, symbols);
      if (TakeReading(attempt, result, readings)) return result;
    }
  }
  if (const std::optional<SlotAttempt> attempt = Combined(readings, records)) {
    in.report.AppendWorkLog(AttemptText(*attempt));
    if (TakeReading(*attempt, result, readings)) return result;
  }
  // Its confidences weigh the noise otherwise, so it joins no combination.
  if (const std::optional<SlotAttempt> attempt = furthest.Rescored(in, run, end, records)) {
    if (attempt->reading || attempt->failure) in.report.AppendWorkLog(AttemptText(*attempt));
    std::vector<SymbolReading> alone;
    TakeReading(*attempt, result, alone);
  }
  return result;
}

// Reads the tone runs in order; a run that gave nothing after a dropout
// threw every clock off is read again from after the dropout.
void ReadRuns(const DeepRecoveryInputs& in, std::vector<ToneRun> runs, std::int32_t first, std::int32_t end,
              const Tally& sweepSaved, DeepRecoveryResult& result) {
  std::int32_t readUpTo = first;
  // Where the tone run under work was entered again after every clock in it
  // was lost, if it was.
  std::vector<std::int32_t> reentries(runs.size(), -1);
  const RecoveryOutput output{in.recording, in.settings.UseLongBinFormat != 0, in.report};
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const ToneRun run = runs[r];
    if (run.end <= readUpTo) continue;
    in.report.AppendWorkLog(ToneRunText(run));
    const RunReading read = ReadRun(in, run, end, result.attempts);
    if (!read.best) {
      in.report.AppendWorkLog(kRunNotRead);
      const std::int32_t again = read.lostAt + kReentryAfterLoss;
      if (run.end - again >= kLeastRunToReenter) {
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, {again, run.end, run.period});
        reentries.insert(reentries.begin() + static_cast<std::ptrdiff_t>(r) + 1, again);
      }
      continue;
    }
    const SymbolReading& best = *read.best;
    const ReadingVerdict verdict = JudgeReading(best);
    in.report.AppendWorkLog(ReadingVerdictText(verdict));
    readUpTo = best.end;
    // A reading that is not good is saved, marked, only when the user asked
    // for such files and the sweep saved none under its checksum.
    const bool save = verdict == ReadingVerdict::Good ||
                      (in.settings.IgnoreCRC != 0 && !SweepSavedChecksum(sweepSaved, best.record.checksum));
    if (!save) continue;
    SavedFile file = SaveReading(output, best, read.signal, FileVerdictOf(verdict));
    if (reentries[r] >= 0) file.reacquired.push_back(kRecordingFrame.At(reentries[r]));
    NoteFile(result.saved, std::move(file));
  }
}

}  // namespace

double GapGate(ChannelSet& source, std::int32_t first, std::int32_t end) {
  double sum = 0.0;
  std::vector<double> block(65536);
  for (std::int32_t at = first; at < end; at += static_cast<std::int32_t>(block.size())) {
    const std::span<double> part(block.data(), static_cast<std::size_t>(std::min<std::int32_t>(65536, end - at)));
    source[0].Produce(at, part);
    for (double x : part) sum += x * x;
  }
  return kGapBelowTuning * (end > first ? std::sqrt(sum / (end - first)) : 0.0);
}

DeepRecoveryResult RecoverStretch(const DeepRecoveryInputs& in, const RecoveryStretch& stretch,
                                  const Tally& sweepSaved) {
  DeepRecoveryResult result;
  in.report.SetStage(kRecoveryStage);
  const std::int32_t first = kRecordingFrame.IndexOf(stretch.first);
  const std::int32_t end = kRecordingFrame.IndexOf(stretch.end);
  try {
    std::vector<ToneRun> runs =
        JoinToneRuns(FindToneRuns(in.source, std::min(2, in.source.ChannelCount()), first, end, stretch.gateRms));
    in.report.AppendWorkLog(StretchText(first, end, runs.size()));
    ReadRuns(in, std::move(runs), first, end, sweepSaved, result);
  } catch (const StoppedReading&) {
    result.stopped = std::current_exception();
  }
  return result;
}

}  // namespace varnetta
