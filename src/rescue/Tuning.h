// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "tape/TapeFormat.h"

namespace varnetta {

// Deep recovery's tunables, each with its unit, and the ties between them.
// What the recovery benchmark reports was measured with these values; a
// change to any of them is measured again there (bench/recovery_bench.sh).

// --- Finding tones (ToneSearch) -------------------------------------------

// Impulse periods looked for, in samples.
inline constexpr double kMinTonePeriod = 4.0;
inline constexpr double kMaxTonePeriod = 48.0;
// Tone runs are judged and bounded in blocks of this many samples, so a
// run's ends are known to within a block.
inline constexpr std::int32_t kToneBlock = 2048;
// The lags of the autocorrelation, in samples: one either side of every
// period looked for, and the dip at half the shortest.
inline constexpr int kMinLag = 3;
inline constexpr int kMaxLag = 50;
static_assert(kMinLag <= static_cast<int>(kMinTonePeriod) - 1);
static_assert(kMaxLag >= static_cast<int>(kMaxTonePeriod) + 1);
// A tone's autocorrelation (normalised, 1 at lag 0) peaks at its period at
// least this high and dips at half of it at least this low; noise of any
// colour gives no such pair.
inline constexpr double kMinTonePeak = 0.25;
inline constexpr double kMaxHalfPeriodDip = -0.15;
// Samples in a block's middle that tell whether it is loud enough to read:
// a tone fills its blocks, and gaps between tape files are long.
inline constexpr std::int32_t kGateProbe = 256;
static_assert(kGateProbe <= kToneBlock);
// Blocks of one run agree on the period within this fraction of it.
inline constexpr double kPeriodAgreement = 0.15;
// Half the moving average that takes a block's baseline (DC, wander, hum)
// away, in samples: far longer than the longest period looked for.
inline constexpr std::size_t kBaselineHalfBox = 32;
static_assert(2 * kBaselineHalfBox > kMaxTonePeriod);

// Blocks quieter than this share of a piece's tuning (in RMS) are taken for
// a gap between tape files and passed over.
inline constexpr double kGapBelowTuning = 0.1;

// --- Reading a tone run (DeepRecovery, ToneClock, ChannelVariants) ---------

// A decoding gives up a block past the end of the run it entered at, when it
// is in no file: the run's end is known to within a block.
inline constexpr std::int32_t kGiveUpPastTone = kToneBlock;
// A run whose every clock was lost is entered again a block after the
// earliest loss, when at least two blocks of it are left.
inline constexpr std::int32_t kReentryAfterLoss = kToneBlock;
inline constexpr std::int32_t kLeastRunToReenter = 2 * kToneBlock;
// A run of two blocks or more is entered at its second block, as its first
// may hold the tone only in part.
inline constexpr std::int32_t kEntryBlock = kToneBlock;
// Samples over which a tone's phase is measured at the entry.
inline constexpr std::int32_t kPhaseSpan = 2048;
// Samples over which the lag between two channels is measured, and the
// largest lag looked for either way.
inline constexpr std::int32_t kAlignSpan = 2048;
inline constexpr std::int32_t kMaxChannelLag = 24;

// --- The signal read (SampleWindow) ----------------------------------------

// Samples conditioned at a time. Results depend on it in their last bits,
// through the running sums of a block.
inline constexpr std::int32_t kWindowBlock = 16384;
// The moving average that takes the baseline away spans the finish impulse,
// the longest of the format, in impulse periods: a whole number of periods
// of every tone it holds, so none of them is bent.
inline constexpr double kBaselineBoxPeriods = kFinishImpulse;

// --- The slot decoder (SlotDecoder, SlotModel) -----------------------------

// Points read per slot (one impulse period), wherever it falls between samples.
inline constexpr std::size_t kPointsPerSlot = 16;
// Slots between the newest slot and the one decided: some 25 bits.
inline constexpr int kDecisionDelay = 64;
// Clock loop gains per slot, of the phase and of the period; how far the
// period may wander from where it started, as a fraction of it.
inline constexpr double kPhaseGain = 0.12;
inline constexpr double kPeriodGain = 0.008;
inline constexpr double kPeriodRange = 0.3;
// Per slot, how fast the amplitude and the noise follow what is read.
inline constexpr double kAmplitudeGain = 0.03;
// A slot whose best shape holds less than this fraction of the amplitude
// does not steer the clock.
inline constexpr double kSteeringFloor = 0.3;
// The lock is lost when the running match of the best shapes (a clean
// signal gives 1, noise about 0.4) falls below this, smoothed over some 64
// slots, once the first slots have passed.
inline constexpr double kLockFloor = 0.5;
inline constexpr double kLockSmoothing = 1.0 / 64.0;
inline constexpr int kLockGrace = 128;
// The noise is taken at first as a signal 10 dB above it (a power ratio),
// until slots tell better.
inline constexpr double kStartNoiseShare = 0.1;
// Symbol ends either side of a slot that the model's clock is fitted to.
inline constexpr std::ptrdiff_t kFitSymbols = 64;

// --- The grammar of a tape file (TapeGrammar) ------------------------------

// A tuning shorter than this many 0-bits (twice as many impulses) is not
// taken for one; a sync run needs this many.
inline constexpr std::int32_t kMinTuneBits = 32;
inline constexpr std::int32_t kMinSyncBits = 3;
// Bits before the end of a header from which the marker of the sync run
// after it may be read: the decoder decides kDecisionDelay slots behind what
// it reads, so its newest slots may lie past the header's end while the
// grammar is still in it; the last bits of the header are then weighed
// against what truly follows them. A 0-bit is the shortest, two slots (its
// impulse and its reference), so no more bits than this fit in the delay.
inline constexpr std::size_t kHeaderEndInSight = 40;
inline constexpr int kSlotsOfZeroBit = static_cast<int>(2 * kZeroImpulse);
static_assert(kHeaderEndInSight * kSlotsOfZeroBit >= static_cast<std::size_t>(kDecisionDelay));

// --- How far a reading is trusted (TapeReading) ----------------------------
// Two units: a bit's confidence is the log-likelihood ratio of its reading
// over the next best; its doubt is the chance that it is wrong,
// 1 / (1 + e^confidence).

// Bits whose chance of being wrong is above this (a confidence of about
// 27.6), within kDoubtSpan bits of one another, are one doubt.
inline constexpr double kDoubtFloor = 1e-12;
inline constexpr std::size_t kDoubtSpan = 8;
// A reading is good only when its worst doubt was decided wrong with a
// chance of at most this (a confidence of about 1.4)...
inline constexpr double kMaxDoubt = 0.2;
// ...and the chance that it is wrong in a way its checksum and length cannot
// show is at most this.
inline constexpr double kMaxUnseenError = 1e-6;

// --- Doubtful bits decided again (BitRescoring, NoiseWhitening) ------------

// Bits read with a confidence below this (a chance of being wrong of about
// 4e-18) are decided again: every bit that the trust above counts in a doubt
// is among them (a test holds them to that).
inline constexpr float kRescoreBelow = 40.0f;
// A reading with more of its bits below kRescoreBelow than this share is
// beyond mending a few slots at a time; trying would only cost time.
inline constexpr double kMaxDoubtShare = 0.01;
// Bits in doubt this close together (in bits) are one stretch, decided with
// this many sure bits either side of it.
inline constexpr std::ptrdiff_t kJoinWithin = 3;
inline constexpr std::ptrdiff_t kSureEitherSide = 2;
// The slots tried at once: every filling of up to this many with bits; and
// how many times the stretches are gone over.
inline constexpr std::int64_t kTrySlots = 16;
inline constexpr int kMaxSweeps = 3;
// The bits in the last kTrySlots slots before the finish impulse's are left
// as read: the finish may be among them, read as bits.
inline constexpr std::int64_t kFinishSlots = static_cast<std::int64_t>(kFinishImpulse);
// A noise spectrum spans this many impulse periods: fine enough to tell
// apart the bands a lossy coder treats differently. Segments measured, at
// least and at most.
inline constexpr double kSpectrumPeriods = 32.0;
inline constexpr std::size_t kMinSegments = 8;
inline constexpr std::size_t kMaxSegments = 512;
// Frequencies where the model has less than this share of its loudest say
// nothing; those where the recording holds less than this share of the
// model were cut off.
inline constexpr double kModelFloor = 1e-4;
inline constexpr double kCutOff = 0.25;

}  // namespace varnetta
