// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/VectorUnits.h"

namespace varnetta {

namespace {

// On Win64 GCC does not align the stack for 32- and 64-byte spills, so the
// wide variants could fault there: Windows takes the baseline, which gives
// the same results.
VectorUnit DetectVectorUnit() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return VectorUnit::Avx512;
  if (__builtin_cpu_supports("avx2")) return VectorUnit::Avx2;
#endif
  return VectorUnit::Baseline;
}

}  // namespace

VectorUnit AvailableVectorUnit() {
  static const VectorUnit unit = DetectVectorUnit();
  return unit;
}

}  // namespace varnetta
