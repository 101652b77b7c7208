// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace varnetta {

// The two blocks of a recording that a reader loaded last. Two, because a
// reader of a mix asks for the same stretch of both channels in turn, and a
// stretch may end in the block after the one it begins in.
template <class Block>
class RecentBlocks {
 public:
  bool Holds(std::int64_t index) const { return indices_[0] == index || indices_[1] == index; }

  // Block number `index`, loaded by load(index, block) into the slot of the
  // block used least recently unless it is held.
  template <class Load>
  const Block& Get(std::int64_t index, Load load) {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      if (indices_[slot] == index) {
        latest_ = slot;
        return slots_[slot];
      }
    }
    latest_ = 1 - latest_;
    indices_[latest_] = -1;
    load(index, slots_[latest_]);
    indices_[latest_] = index;
    return slots_[latest_];
  }

 private:
  std::array<Block, 2> slots_{};
  std::array<std::int64_t, 2> indices_{-1, -1};
  std::size_t latest_ = 0;
};

// Fills out with frames from `first` on, from the blocks of blockFrames
// frames each that hold them: take(block, offset, part) fills part from the
// block's frame `offset` on. A Block tells its frames in `frames`.
template <class Block, class Load, class Take>
void ReadThroughBlocks(RecentBlocks<Block>& blocks, std::int64_t blockFrames, std::int64_t first,
                       std::span<double> out, Load load, Take take) {
  while (!out.empty()) {
    const std::int64_t index = first / blockFrames;
    const Block& block = blocks.Get(index, load);
    const std::int64_t offset = first - index * blockFrames;
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), block.frames - offset));
    take(block, offset, out.first(count));
    first += static_cast<std::int64_t>(count);
    out = out.subspan(count);
  }
}

}  // namespace varnetta
