// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace varnetta {

// How a block keeps the frames a decoder gives: 16-bit and companded
// (mu-law, A-law) samples as shorts, other integers as ints aligned to the
// top of an int, float and compressed samples as doubles. Integers are kept
// as such until a channel is asked for, which spares a pass over every sample.
enum class Storage { Signed16, Companded, Integer, Floating };

// Frames as a decoder gave them, interleaved, in the one vector of their storage.
struct DecodedBlock {
  std::vector<short> shorts;
  std::vector<int> integers;
  std::vector<double> doubles;
};

// The samples of channels channels kept as storage (integers of
// integerBits bits), and how a channel of them becomes the clip's samples:
// integers scaled as the built-in reader scales them, floats as they are.
class DecodedFormat {
 public:
  DecodedFormat(Storage storage, int integerBits, int channels);

  std::size_t Channels() const { return channels_; }
  // Frames decoded at once.
  std::size_t BlockFrames() const { return blockFrames_; }

  // Makes block hold `frames` frames and hands use() the vector that holds them.
  template <typename Use>
  void Fill(DecodedBlock& block, std::size_t frames, Use use) const {
    const auto fill = [&](auto& samples) {
      samples.resize(frames * channels_);
      use(samples);
    };
    switch (storage_) {
      case Storage::Signed16:
      case Storage::Companded: fill(block.shorts); return;
      case Storage::Integer: fill(block.integers); return;
      case Storage::Floating: fill(block.doubles); return;
    }
  }

  // The samples of a channel from frame `first` of the block on.
  void Convert(const DecodedBlock& block, std::size_t first, std::size_t channel, std::span<double> out) const;

 private:
  std::size_t channels_;
  std::size_t blockFrames_;
  int bits_;
  Storage storage_;
};

}  // namespace varnetta
