// SPDX-License-Identifier: GPL-3.0-or-later
#include "tape/ChannelAlignment.h"

#include <cmath>
#include <cstdlib>

#include "common/TextFormat.h"
#include "tape/TapeFormat.h"
#include "tape/WaveParserAmp.h"

namespace varnetta {

namespace {

// A first marker (with its bit) must end this many periods after the tuning sequence.
constexpr double kMarkerReachPeriods = 12.0;
// Markers of the two channels further apart than this are not aligned.
constexpr double kAlignReachPeriods = 10.0;

std::int32_t Length(const ChannelWindow& signal) { return static_cast<std::int32_t>(signal.size()); }

// Picks the work-log line by outcome and side; any outcome but NoDataMarker gets the
// tuning-sequence message.
const char* FailureMessage(const ChannelCheck& check, bool left) {
  if (check.outcome == ChannelCheck::Outcome::NoDataMarker) {
    return left ? "Маркер данных в левом канале не найден.\r\n" : "Маркер данных в правом канале не найден.\r\n";
  }
  return left ? "Настроечная последовательность в левом канале не найдена.\r\n"
              : "Настроечная последовательность в правом канале не найдена.\r\n";
}

}  // namespace

ChannelCheck CheckChannel(CWaveParserAmp& parser, ChannelWindow& signal, std::int32_t from, double level) {
  // The parser is reset to `from` with this channel's level, so checks of different channels do
  // not share a position.
  parser.SearchFrom(from, level);
  bool sawTuning = false;
  while (parser.State().position < Length(signal)) {
    std::int32_t start = 0;
    std::int32_t length = 0;
    // A false return means no tuning sequence is left in the channel, and the search ends.
    if (!parser.FindSequence(signal, kTuneRunLength, false, start, length)) break;
    sawTuning = true;
    const std::int32_t markerPos = parser.State().position;
    // If no marker is found, the loop goes on from wherever the marker search left the parser,
    // while that is still inside the signal.
    if (!parser.FindFirstMarker(signal)) continue;
    const DecodingState& found = parser.State();
    // The reach is truncated. With a period of 20.5, trunc(246.0) = 246, so the marker must end
    // less than 246 samples after markerPos.
    if (static_cast<double>(found.position - markerPos) < std::trunc(kMarkerReachPeriods * found.period)) {
      return {ChannelCheck::Outcome::Found, start, length, markerPos};
    }
    // The marker was too far away. Going back to just after this sequence lets the next
    // FindSequence find a later one instead of skipping everything the marker search passed.
    parser.ReturnTo(markerPos);
  }
  ChannelCheck failed;
  // A failed check keeps start, length and markerPos at 0.
  failed.outcome = sawTuning ? ChannelCheck::Outcome::NoDataMarker : ChannelCheck::Outcome::NoTuningSequence;
  return failed;
}

bool FindTapeStart(CWaveParserAmp& parser, ChannelWindow& left, ChannelWindow& right, std::int32_t channelCount,
                   const ChannelLevels& levels, std::int32_t from, std::int32_t& start, std::int32_t& length) {
  const ChannelCheck leftCheck = CheckChannel(parser, left, from, levels.left);
  ChannelCheck chosen = leftCheck;
  if (channelCount > 1) {
    const ChannelCheck rightCheck = CheckChannel(parser, right, from, levels.right);
    const bool leftFound = leftCheck.outcome == ChannelCheck::Outcome::Found;
    // The right channel wins only when it is found and either the left one is not or the right one
    // starts strictly earlier.
    if (rightCheck.outcome == ChannelCheck::Outcome::Found && (!leftFound || rightCheck.start < leftCheck.start)) {
      chosen = rightCheck;
    }
  }
  // On failure start and length are left untouched.
  if (chosen.outcome != ChannelCheck::Outcome::Found) return false;
  start = chosen.start;
  length = chosen.length;
  return true;
}

std::int32_t AlignChannels(CWaveParserAmp& parser, ChannelWindow& left, ChannelWindow& right,
                           const ChannelLevels& levels, ProgressSink& progress, WorkLogSink& log) {
  progress.SetStage("Микширование");
  log.AppendWorkLog("Микширование\r\n");
  // Both channels are searched from sample 0. The parser's period afterwards is the one the right
  // channel's check ended with.
  const ChannelCheck leftCheck = CheckChannel(parser, left, 0, levels.left);
  const ChannelCheck rightCheck = CheckChannel(parser, right, 0, levels.right);
  const bool bothFound =
      leftCheck.outcome == ChannelCheck::Outcome::Found && rightCheck.outcome == ChannelCheck::Outcome::Found;
  if (!bothFound) {
    if (leftCheck.outcome != ChannelCheck::Outcome::Found) log.AppendWorkLog(FailureMessage(leftCheck, true));
    if (rightCheck.outcome != ChannelCheck::Outcome::Found) log.AppendWorkLog(FailureMessage(rightCheck, false));
  }
  // Worked out even when a check failed (its markerPos is then 0), but used only when both were
  // found.
  const std::int32_t delta = leftCheck.markerPos - rightCheck.markerPos;
  // With a period of 20, the reach is 200: a delta of 150 is aligned, while -250 gives 0 and an
  // unshifted average.
  const bool aligned = bothFound && std::abs(static_cast<double>(delta)) < kAlignReachPeriods * parser.State().period;
  if (aligned) {
    log.AppendWorkLog(FormatText("ОК. Дельта (l-r): %d.\r\n", delta));
  } else {
    log.AppendWorkLog("Хороший результат автоматического микширования не гарантируется.\r\n");
  }
  // A positive delta means the left marker comes later, so the left channel is read that many
  // samples ahead.
  return aligned ? delta : 0;
}

// The sign only picks which channel is ahead. A shift of -7 reads the right channel at k + 7
// against the left at k.
MixedChannel::MixedChannel(std::unique_ptr<ChannelProducer> left, std::unique_ptr<ChannelProducer> right,
                           std::int32_t shift)
    : ahead_(shift >= 0 ? std::move(left) : std::move(right)),
      other_(shift >= 0 ? std::move(right) : std::move(left)),
      shift_(shift >= 0 ? shift : -shift) {}

// The length is that of the channel that is not read ahead.
std::int32_t MixedChannel::Length() const { return other_->Length(); }

void MixedChannel::ProduceInside(std::int32_t first, std::span<double> out) {
  // The buffers are kept between calls and only resized, so blocks of the same size reuse them.
  aheadSamples_.resize(out.size());
  otherSamples_.resize(out.size());
  // The sum is taken in 64 bits, so a first near the int32 limit plus the shift cannot overflow.
  ahead_->Produce(std::int64_t{first} + shift_, aheadSamples_);
  other_->Produce(first, otherSamples_);
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = (aheadSamples_[k] + otherSamples_[k]) * 0.5;
}

}  // namespace varnetta
