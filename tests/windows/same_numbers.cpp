// SPDX-License-Identifier: GPL-3.0-or-later
// Writes, one per line as the bits of the double in hex, the numbers the
// decoding computes with functions that C libraries round differently: the
// sine kernels and the portable functions over arguments like the
// decoder's. The Linux and the Windows build must write the same file.
//   same_numbers OUTPUT
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/PortableMath.h"
#include "dsp/Kernel.h"

namespace {

class IgnoredProgress : public varnetta::ProgressSink {
 public:
  void SetStage(std::string_view) override {}
  void ResetProgress(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
};

void Write(std::FILE* out, double value) {
  std::fprintf(out, "%016" PRIx64 "\n", std::bit_cast<std::uint64_t>(value));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: same_numbers OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  IgnoredProgress progress;
  std::vector<double> kernel;
  for (std::int32_t length = 1; length <= 600; ++length) {
    for (varnetta::KernelKind kind : {varnetta::KernelKind::SinePeriod, varnetta::KernelKind::HalfSine}) {
      varnetta::BuildKernel(kernel, length, kind, progress);
      for (double tap : kernel) Write(out, tap);
    }
  }
  // Phases of tones of 5 to 60 samples a period, as the tone clock forms them.
  for (int period = 5; period <= 60; ++period) {
    const double w = 2.0 * 3.141592653589793 / (period + 0.37);
    for (int i = 0; i < 2048; i += 3) {
      Write(out, varnetta::Sine(w * i));
      Write(out, varnetta::Cosine(w * i));
    }
  }
  for (int i = -4000; i <= 4000; ++i) Write(out, varnetta::Exponential(i / 97.0));
  for (int y = -60; y <= 60; ++y) {
    for (int x = -60; x <= 60; ++x) {
      Write(out, varnetta::ArcTangent2(y * 0.731, x * 1.177));
      Write(out, varnetta::Hypotenuse(y * 0.731, x * 1.177));
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
