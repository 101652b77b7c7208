// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WorkChannels.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "tape/ChannelAlignment.h"

namespace varnetta {

namespace {

// Opens channel `channel` of the clip's samples [first, first + length).
ChannelOpener PartOpener(const AudioClip& clip, std::int32_t channel, std::int32_t first, std::int32_t length,
                         const StopRequest& stop) {
  return [&clip, channel, first, length, &stop] {
    return std::make_unique<ChannelPart>(clip.OpenChannel(channel, &stop), first, length);
  };
}

// Opens the mix of the first two channels of the clip's samples
// [first, first + length), the left one read ahead by shift.
ChannelOpener MixOpener(const AudioClip& clip, std::int32_t first, std::int32_t length, std::int32_t shift,
                        const StopRequest& stop) {
  return [&clip, first, length, shift, &stop] {
    constexpr std::int32_t kBoth[] = {0, 1};
    std::vector<std::unique_ptr<ChannelProducer>> both = clip.OpenChannels(kBoth, &stop);
    return std::make_unique<MixedChannel>(std::make_unique<ChannelPart>(std::move(both[0]), first, length),
                                          std::make_unique<ChannelPart>(std::move(both[1]), first, length), shift);
  };
}

}  // namespace

void AssignWorkChannels(WorkClip& work, const AudioClip& clip, const RecordingPiece& piece, const StopRequest& stop,
                        CWaveParserAmp& parser, StageReport& report) {
  // The piece is cut from the recording's own channels.
  const std::int32_t first = kRecordingFrame.IndexOf(piece.first);
  const std::int32_t length = piece.Length();
  std::vector<ChannelOpener> channels;
  for (std::int32_t c = 0; c < std::min(clip.ChannelCount(), WorkClip::kFirstDerived); ++c) {
    channels.push_back(PartOpener(clip, c, first, length, stop));
  }
  work.Assign(std::move(channels), length);
  if (clip.ChannelCount() != 2) return;
  ChannelWindow left = work.Open(0);
  ChannelWindow right = work.Open(1);
  const std::int32_t shift = AlignChannels(parser, left, right, ChannelLevels{work.Level(0), work.Level(1)}, report, report);
  work.Append(MixOpener(clip, first, length, shift, stop));
}

}  // namespace varnetta
