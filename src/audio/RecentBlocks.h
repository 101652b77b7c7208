// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace varnetta {

// The two blocks of a recording that a reader loaded last. Two, because a
// reader of a mix asks for the same stretch of both channels in turn, and a
// stretch may end in the block after the one it begins in.
template <class Block>
class RecentBlocks {
 public:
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

}  // namespace varnetta
