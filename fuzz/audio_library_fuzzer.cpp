// SPDX-License-Identifier: GPL-3.0-or-later
// The library path of the reader (libsndfile behind our virtual file), on
// arbitrary bytes as a whole file in memory: every container and encoding
// the library knows, WAV and AIFF included, then the samples of every
// channel read back as the passes read them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/ByteSource.h"
#include "audio/ContainerReader.h"
#include "fuzz/ClipReadBack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnetta;
  AudioClip clip;
  const DecodeResult result =
      ReadContainer(std::make_shared<MemoryByteSource>(std::vector<std::uint8_t>(data, data + size)), clip, nullptr);
  if (result.Read()) fuzzing::ReadBackChannels(clip);
  return 0;
}
