// SPDX-License-Identifier: GPL-3.0-or-later
// Varnetta's own WAV and AIFF reader alone, on arbitrary bytes as a whole file
// in memory: the header, every chunk and sample format it knows, then the
// samples of every channel read back. No library is reached: a WAV in a
// sample format the reader lacks is refused here, as the reader refuses it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AiffDecoder.h"
#include "audio/ByteSource.h"
#include "audio/FileBytes.h"
#include "audio/WaveDecoder.h"
#include "fuzz/ClipReadBack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnetta;
  const FileBytes file(std::make_shared<MemoryByteSource>(std::vector<std::uint8_t>(data, data + size)));
  AudioClip clip;
  const DecodeResult result = HasIdentifier(file, 0, "FORM") ? DecodeAiff(file, clip) : DecodeWave(file, clip);
  if (result.Read()) fuzzing::ReadBackChannels(clip);
  return 0;
}
