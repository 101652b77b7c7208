// SPDX-License-Identifier: GPL-3.0-or-later
// A loaded recording's samples are read back a block at a time, by readers
// that jump about: every stretch holds the samples the file holds there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/WavWriter.h"
#include "support/AudioFixtures.h"
#include "support/Tools.h"

namespace varnetta::test {
namespace {

using varnetta::testing::RunTool;
using varnetta::testing::ToolIsInstalled;

// Frames enough for several of a reader's blocks.
constexpr std::size_t kFrames = 600'000;

// Random values; each sample format holds them as near as it can.
std::vector<Signal> KnownChannels(std::size_t count) {
  std::mt19937 random(11);
  std::vector<Signal> channels(count, Signal(kFrames));
  for (Signal& channel : channels) {
    for (double& sample : channel) sample = static_cast<int>(random() % 255 - 127) / 127.0;
  }
  return channels;
}

// Stretches anywhere, on and back, of one channel or of several read in
// turn through one reader, as the passes and a mix read them, long ones and
// short ones that jump about as a search probes, hold what the channels read
// through from the start hold.
void ExpectStretchesMatch(const AudioClip& clip, const std::vector<Signal>& expected) {
  std::mt19937 random(5);
  std::vector<std::int32_t> all;
  for (std::int32_t c = 0; c < clip.ChannelCount(); ++c) all.push_back(c);
  auto channels = clip.OpenChannels(all);
  ASSERT_EQ(expected.size(), channels.size());
  ASSERT_EQ(expected.front().size(), kFrames);
  for (int stretch = 0; stretch < 300; ++stretch) {
    const auto first = static_cast<std::int64_t>(random() % (kFrames + 10)) - 5;
    Signal out(random() % (stretch % 2 == 0 ? 70'000 : 300));
    for (std::size_t c = 0; c < channels.size(); ++c) {
      channels[c]->Produce(first, out);
      for (std::size_t j = 0; j < out.size(); ++j) {
        const std::int64_t i = first + static_cast<std::int64_t>(j);
        const double want = i >= 0 && i < static_cast<std::int64_t>(kFrames) ? expected[c][static_cast<std::size_t>(i)] : 0.0;
        ASSERT_EQ(out[j], want) << "channel " << c << ", sample " << i;
      }
    }
  }
}

TEST(SampleReaders, ReadEveryBuiltInFormatAnywhere) {
  const WavSampleFormat formats[] = {WavSampleFormat::Pcm8, WavSampleFormat::Pcm16, WavSampleFormat::Pcm24,
                                     WavSampleFormat::Pcm32, WavSampleFormat::Float32};
  TempDir dir;
  for (const WavSampleFormat format : formats) {
    for (const std::size_t count : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << BitsPerSample(format) << " bits, " << count << " channels");
      const std::vector<Signal> written = KnownChannels(count);
      const auto path =
          dir.path() / (std::to_string(static_cast<int>(format)) + "-" + std::to_string(count) + ".wav");
      std::string error;
      ASSERT_TRUE(WriteWavFile(path, written, 8000, format, error)) << error;
      AudioClip clip;
      ASSERT_TRUE(clip.Load(path.string()));
      ExpectStretchesMatch(clip, ReadChannels(clip));
    }
  }
}

// The library decodes a stretch after a seek as it decodes it reading on
// from the start, for lossless and lossy streams alike.
TEST(SampleReaders, ReadLibraryStreamsAnywhereAsReadFromTheStart) {
  ASSERT_TRUE(ToolIsInstalled("sox")) << "sox must be on PATH (scripts/install-deps.sh test)";
  ASSERT_TRUE(ToolIsInstalled("lame")) << "lame must be on PATH (scripts/install-deps.sh test)";
  TempDir dir;
  const auto wav = dir.path() / "known.wav";
  std::string error;
  ASSERT_TRUE(WriteWavFile(wav, KnownChannels(2), 44100, WavSampleFormat::Pcm16, error)) << error;
  const std::vector<std::string> conversions = {"sox known.wav known.flac", "sox known.wav -C 3 known.ogg",
                                                "lame --quiet -b 128 known.wav known.mp3"};
  for (const std::string& conversion : conversions) {
    SCOPED_TRACE(conversion);
    RunTool("cd " + dir.path().string() + " && " + conversion, dir.path() / "tool.log");
    const std::string output = conversion.substr(conversion.rfind(' ') + 1);
    AudioClip clip;
    ASSERT_TRUE(clip.Load((dir.path() / output).string()));
    ASSERT_EQ(clip.SampleCount(), static_cast<std::int32_t>(kFrames));
    ExpectStretchesMatch(clip, ReadChannels(clip));
  }
}

// Every stage stops the same way: a channel opened with a stop request
// throws once it is requested, at its next read, and one opened without
// reads on.
TEST(SampleReaders, AChannelOpenedWithAStopEndsAtItsNextRead) {
  TempDir dir;
  const auto wav = dir.path() / "known.wav";
  std::string error;
  ASSERT_TRUE(WriteWavFile(wav, KnownChannels(2), 8000, WavSampleFormat::Pcm16, error)) << error;
  AudioClip clip;
  ASSERT_TRUE(clip.Load(wav.string()));
  StopRequest stop;
  constexpr std::int32_t kBoth[] = {0, 1};
  auto stopping = clip.OpenChannels(kBoth, &stop);
  auto running = clip.OpenChannel(1);
  Signal out(1000);
  stopping[1]->Produce(0, out);
  stop.Request();
  for (auto& channel : stopping) EXPECT_THROW(channel->Produce(1000, out), StoppedReading);
  EXPECT_THROW(clip.OpenChannel(0, &stop)->Produce(0, out), StoppedReading);
  running->Produce(1000, out);
  const Signal right = ReadChannels(clip)[1];
  EXPECT_EQ(out, Signal(right.begin() + 1000, right.begin() + 2000));
}

// A file cut short after it was loaded: a read that reaches past the cut
// throws ReadingFailed at the first frame that is gone, and reads before the
// cut (in the same block of the file too) give what they gave before.
TEST(SampleReaders, AReadPastACutAfterLoadingThrowsAtTheFirstFrameGone) {
  ASSERT_TRUE(ToolIsInstalled("sox")) << "sox must be on PATH (scripts/install-deps.sh test)";
  constexpr std::int64_t kCut = 300'007;  // in the middle of a block of every reader
  struct Row {
    const char* name;
    const char* conversion;  // of known.wav, in the folder
    std::int64_t frameBytes;  // of a stereo frame as stored; 0 where the file is compressed
  };
  const std::vector<Row> cases = {
      {"built-in.wav", "cp known.wav built-in.wav", 4},
      {"known.w64", "sox known.wav known.w64", 4},
      {"known.au", "sox known.wav known.au", 4},
      {"known.flac", "sox known.wav known.flac", 0},
  };
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteWavFile(dir.path() / "known.wav", KnownChannels(2), 8000, WavSampleFormat::Pcm16, error)) << error;
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    const auto path = dir.path() / row.name;
    RunTool("cd " + dir.path().string() + " && " + row.conversion, dir.path() / "tool.log");
    AudioClip clip;
    ASSERT_TRUE(clip.Load(path.string()));
    const std::vector<Signal> before = ReadChannels(clip);
    // An uncompressed file loses its frames from kCut on and half of the one
    // before; a compressed one is cut in the middle.
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    const std::int64_t framesGone = static_cast<std::int64_t>(kFrames) - kCut;
    const std::int64_t cutAt = row.frameBytes > 0 ? size - framesGone * row.frameBytes - row.frameBytes / 2 : size / 2;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(cutAt));

    auto channel = clip.OpenChannel(1);
    Signal all(kFrames);
    std::int64_t gone = 0;
    try {
      channel->Produce(0, all);
      FAIL() << "the whole channel read after the cut";
    } catch (const ReadingFailed& failed) {
      gone = failed.Frame();
      EXPECT_EQ(failed.Reason(), "the file was cut short after it was opened");
    }
    if (row.frameBytes > 0) {
      EXPECT_EQ(gone, kCut - 1);
    } else {
      EXPECT_GT(gone, 0);
      EXPECT_LT(gone, static_cast<std::int64_t>(kFrames) / 2 + 1);
    }
    Signal kept(static_cast<std::size_t>(gone));
    clip.OpenChannel(1)->Produce(0, kept);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), before[1].begin()));
    Signal across(20);
    EXPECT_THROW(clip.OpenChannel(0)->Produce(gone - 10, across), ReadingFailed);
  }
}

}  // namespace
}  // namespace varnetta::test
