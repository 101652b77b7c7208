// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ContainerReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "audio/SampleFormat.h"
#include "common/LargeBuffers.h"

namespace varnetta {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// A file in memory, read through the library's virtual I/O.
class MemoryFile {
 public:
  explicit MemoryFile(FileBytes bytes) : bytes_(bytes) {}

  Sndfile Open(SF_INFO& info) {
    static SF_VIRTUAL_IO callbacks{&Length, &Seek, &Read, nullptr, &Tell};
    return Sndfile(sf_open_virtual(&callbacks, SFM_READ, &info, this));
  }

 private:
  static MemoryFile& Self(void* user) { return *static_cast<MemoryFile*>(user); }

  static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Self(user).bytes_.size()); }

  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    MemoryFile& self = Self(user);
    const sf_count_t base = whence == SEEK_CUR ? self.position_ : whence == SEEK_END ? Length(user) : 0;
    if (offset < -base) return -1;
    self.position_ = base + offset;
    return self.position_;
  }

  static sf_count_t Read(void* destination, sf_count_t count, void* user) {
    MemoryFile& self = Self(user);
    const sf_count_t available = std::max<sf_count_t>(0, Length(user) - self.position_);
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken == 0) return 0;
    std::copy_n(self.bytes_.data() + self.position_, taken, static_cast<std::uint8_t*>(destination));
    self.position_ += taken;
    return taken;
  }

  static sf_count_t Tell(void* user) { return Self(user).position_; }

  FileBytes bytes_;
  sf_count_t position_ = 0;
};

// The width of integer samples, which are scaled as the built-in reader
// scales them; 0 for encodings the library turns into floats.
int IntegerBits(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ALAC_16: return 16;
    case SF_FORMAT_ALAC_20: return 20;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_ALAC_24: return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ALAC_32: return 32;
    default: return 0;
  }
}

// Bits per stored sample, as the clip reports them; 0 for compressed encodings.
std::int32_t StoredBits(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT: return 32;
    case SF_FORMAT_DOUBLE: return 64;
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return 8;
    default: return IntegerBits(format);
  }
}

// The first word of the library's name for the container, such as "FLAC" or "OGG".
std::string ContainerName(int format) {
  SF_FORMAT_INFO described{};
  described.format = format & SF_FORMAT_TYPEMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &described, sizeof(described)) != 0 || described.name == nullptr) {
    return "audio";
  }
  const std::string_view name = described.name;
  return std::string(name.substr(0, name.find(' ')));
}

// The library's reason, without the "Error : " it may start with and the full stop it may end with.
std::string LibraryReason(SNDFILE* file) {
  std::string_view reason = sf_strerror(file);
  constexpr std::string_view kPrefix = "Error : ";
  if (reason.starts_with(kPrefix)) reason.remove_prefix(kPrefix.size());
  if (reason.ends_with('.')) reason.remove_suffix(1);
  return std::string(reason);
}

DecodeResult LibraryRefusal(RefusalCause cause, SNDFILE* file) {
  DecodeResult result = Refusal({}, cause);
  result.libraryReason = LibraryReason(file);
  return result;
}

DecodeResult TooManySamples() {
  return Refusal("ERROR: this recording holds more than 2147483647 samples per channel, more than can be read",
                 RefusalCause::TooManySamples);
}

// The claim of a compressed stream's header costs memory only up to this many
// samples per byte of file: a lying header must not reserve gigabytes. An
// Opus stream at its lowest rate has about 64.
constexpr std::int64_t kMostSamplesPerByte = 64;

void ReserveChannels(std::vector<Signal>& channels, sf_count_t claimedFrames, std::int64_t fileBytes) {
  const auto channelCount = static_cast<std::int64_t>(channels.size());
  const std::int64_t plausible = fileBytes / channelCount * kMostSamplesPerByte;
  const std::int64_t frames = std::clamp<std::int64_t>(claimedFrames, 0, std::min(plausible, kMaxSignalLength));
  for (Signal& channel : channels) ReserveSignal(channel, static_cast<std::size_t>(frames));
}

sf_count_t ReadBlock(SNDFILE* file, int* samples, sf_count_t frames) { return sf_readf_int(file, samples, frames); }
sf_count_t ReadBlock(SNDFILE* file, double* samples, sf_count_t frames) {
  return sf_readf_double(file, samples, frames);
}

// Samples of all channels read between two tests of the stop request.
constexpr std::size_t kBlockSamples = std::size_t{1} << 18;

bool Stopped(const StopRequest* stop) { return stop != nullptr && stop->IsRequested(); }

// Reads the frames in blocks and appends each sample, converted, to its channel.
template <class Sample, class Convert>
DecodeResult ReadFrames(SNDFILE* file, std::vector<Signal>& channels, Convert convert, const StopRequest* stop) {
  const std::size_t channelCount = channels.size();
  const std::size_t blockFrames = std::max<std::size_t>(1, kBlockSamples / channelCount);
  std::vector<Sample> block(blockFrames * channelCount);
  std::int64_t framesRead = 0;
  while (true) {
    if (Stopped(stop)) return StoppedByRequest();
    const sf_count_t frames = ReadBlock(file, block.data(), static_cast<sf_count_t>(blockFrames));
    // Each read clears the error of the one before: a decoder that fails ends a short read.
    if (sf_error(file) != SF_ERR_NO_ERROR) return LibraryRefusal(RefusalCause::Damaged, file);
    if (frames <= 0) return DecodedWhole();
    framesRead += frames;
    if (framesRead > kMaxSignalLength) return TooManySamples();
    for (std::size_t c = 0; c < channelCount; ++c) {
      Signal& channel = channels[c];
      const Sample* sample = block.data() + c;
      for (sf_count_t i = 0; i < frames; ++i, sample += channelCount) channel.push_back(convert(*sample));
    }
  }
}

DecodeResult ReadOpened(SNDFILE* file, const SF_INFO& info, std::int64_t fileBytes, AudioClip& clip,
                        const StopRequest* stop) {
  if (file == nullptr) return LibraryRefusal(RefusalCause::Unreadable, nullptr);
  if (info.channels <= 0) return LibraryRefusal(RefusalCause::Damaged, file);
  // SF_COUNT_MAX stands for a length the header does not tell.
  if (info.frames > kMaxSignalLength && info.frames != SF_COUNT_MAX) return TooManySamples();
  clip.sampleRate = static_cast<std::uint32_t>(info.samplerate);
  clip.bitDepth = StoredBits(info.format);
  clip.container = ContainerName(info.format);
  clip.channels.assign(static_cast<std::size_t>(info.channels), Signal());
  ReserveChannels(clip.channels, info.frames, fileBytes);

  if (const int bits = IntegerBits(info.format); bits > 0) {
    // The library gives integers aligned to the top of an int.
    const int shift = 32 - bits;
    const double fullScale = FullScale(bits);
    return ReadFrames<int>(file, clip.channels, [shift, fullScale](int sample) { return (sample >> shift) / fullScale; },
                           stop);
  }
  // Later stages average and compare samples and must only ever see finite values.
  return ReadFrames<double>(file, clip.channels,
                            [](double sample) { return std::isfinite(sample) ? sample : 0.0; }, stop);
}

}  // namespace

DecodeResult ReadContainer(const std::string& path, AudioClip& clip, const StopRequest* stop) {
  SF_INFO info{};
  const Sndfile file(sf_open(path.c_str(), SFM_READ, &info));
  std::error_code error;
  const std::uintmax_t fileBytes = std::filesystem::file_size(path, error);
  return ReadOpened(file.get(), info, error ? 0 : static_cast<std::int64_t>(fileBytes), clip, stop);
}

DecodeResult ReadContainer(FileBytes buffer, AudioClip& clip, const StopRequest* stop) {
  SF_INFO info{};
  MemoryFile memory(buffer);
  const Sndfile file = memory.Open(info);
  return ReadOpened(file.get(), info, static_cast<std::int64_t>(buffer.size()), clip, stop);
}

namespace {

constexpr std::string_view kLibraryExtensions[] = {".flac", ".ogg", ".oga", ".opus", ".mp3",
                                                   ".w64",  ".rf64", ".caf", ".au",  ".snd"};

constexpr FormatTexts kLibraryFormats{
    "WAV, AIFF, FLAC, Ogg, MP3,\nW64, RF64 and the other formats of libsndfile",
    "Varnetta reads WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3, W64, RF64, CAF, AU and the other formats of "
    "libsndfile.",
    "Convert it to one of them first, for example: sox IN OUT.flac, or: ffmpeg -i IN OUT.flac",
    "WAV and AIFF files are read up to 2 GiB. Convert it to FLAC, W64 or RF64 first, for example: sox IN OUT.flac"};

}  // namespace

std::span<const std::string_view> ContainerExtensions() { return kLibraryExtensions; }

const FormatTexts& ReadableFormats() { return kLibraryFormats; }

}  // namespace varnetta
