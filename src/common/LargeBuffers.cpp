// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LargeBuffers.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace varnetta {

namespace {

// 2 << 20 bytes, that is 2 MiB; a power of two, as the masks below need.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// Samples zeroed between two tests of the stop request.
constexpr std::size_t kZeroBlockSamples = std::size_t{1} << 22;

}  // namespace

void AdviseHugePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  // Only whole huge pages inside the buffer can be backed by one.
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Rounds the start up and the end down to a huge-page boundary: data at 0x1ff000 with 6 MiB
  // gives 0x200000 to 0x600000, so 4 MiB are advised.
  const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePageBytes - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void ReserveSignal(Signal& signal, std::size_t samples) {
  if (samples <= signal.capacity()) return;
  Signal larger;
  larger.reserve(samples);
  // Advised before insert copies the old samples in, while no page of the new storage has been
  // touched.
  AdviseHugePages(larger.data(), samples * sizeof(double));
  larger.insert(larger.end(), signal.begin(), signal.end());
  signal.swap(larger);
}

bool ZeroSignal(Signal& signal, std::size_t samples, const StopRequest& stop) {
  ReserveSignal(signal, samples);
  signal.clear();
  while (signal.size() < samples) {
    if (stop.IsRequested()) return false;
    // Blocks of 4,194,304 samples, 32 MiB of doubles, between two tests of stop.
    signal.resize(std::min(samples, signal.size() + kZeroBlockSamples), 0.0);
  }
  return true;
}

}  // namespace varnetta
