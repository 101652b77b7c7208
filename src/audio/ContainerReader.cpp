// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ContainerReader.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/RecentBlocks.h"
#include "audio/SampleFormat.h"
#include "audio/SampleSource.h"

namespace varnetta {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// The file as the library reads it, with a position of its own.
class VirtualFile {
 public:
  explicit VirtualFile(std::shared_ptr<const ByteSource> bytes) : bytes_(std::move(bytes)) {}

  Sndfile Open(SF_INFO& info) {
    static SF_VIRTUAL_IO callbacks{&Length, &Seek, &Read, nullptr, &Tell};
    return Sndfile(sf_open_virtual(&callbacks, SFM_READ, &info, this));
  }

 private:
  static VirtualFile& Self(void* user) { return *static_cast<VirtualFile*>(user); }

  static sf_count_t Length(void* user) { return Self(user).bytes_->size(); }

  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    VirtualFile& self = Self(user);
    const sf_count_t base = whence == SEEK_CUR ? self.position_ : whence == SEEK_END ? Length(user) : 0;
    if (offset < -base) return -1;
    self.position_ = base + offset;
    return self.position_;
  }

  static sf_count_t Read(void* destination, sf_count_t count, void* user) {
    VirtualFile& self = Self(user);
    const sf_count_t available = std::max<sf_count_t>(0, Length(user) - self.position_);
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken == 0) return 0;
    const std::span out(static_cast<std::uint8_t*>(destination), static_cast<std::size_t>(taken));
    if (!self.bytes_->ReadAt(self.position_, out)) return 0;
    self.position_ += taken;
    return taken;
  }

  static sf_count_t Tell(void* user) { return Self(user).position_; }

  std::shared_ptr<const ByteSource> bytes_;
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

// Whether samples are stored mu-law or A-law: the library expands them to 16
// bits, and its doubles are those values over 0x8000.
bool IsCompanded(int format) {
  const int encoding = format & SF_FORMAT_SUBMASK;
  return encoding == SF_FORMAT_ULAW || encoding == SF_FORMAT_ALAW;
}

// Whether every sample has a place in the file of its own, so that the
// library can tell the frames it holds from the file's size (and counts only
// those when the file is cut short), without decoding them. The compressed
// containers (FLAC, Ogg, MP3) name the sample width they decode to as if it
// were stored, so the container is asked first.
bool IsUncompressed(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF: break;
    default: return false;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return true;
    default: return false;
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

DecodeResult TooManySamples() { return Refusal(kTooManySamplesMessage, RefusalCause::TooManySamples); }

// Samples of all channels decoded at once.
constexpr std::size_t kBlockSamples = std::size_t{1} << 18;

// How a block keeps the frames the library gives: 16-bit and companded
// (mu-law, A-law) samples as shorts, other integers as ints, float and
// compressed samples as doubles.
enum class Storage { Signed16, Companded, Integer, Floating };

Storage StorageOf(int format) {
  if (IsCompanded(format)) return Storage::Companded;
  switch (IntegerBits(format)) {
    case 16: return Storage::Signed16;
    case 0: return Storage::Floating;
    default: return Storage::Integer;
  }
}

// Frames as the library gave them, interleaved, in the one vector of the
// clip's storage.
struct DecodedBlock {
  std::vector<short> shorts;
  std::vector<int> integers;
  std::vector<double> doubles;
};

sf_count_t ReadFrames(SNDFILE* file, short* out, sf_count_t frames) { return sf_readf_short(file, out, frames); }
sf_count_t ReadFrames(SNDFILE* file, int* out, sf_count_t frames) { return sf_readf_int(file, out, frames); }
sf_count_t ReadFrames(SNDFILE* file, double* out, sf_count_t frames) { return sf_readf_double(file, out, frames); }

// Decodes frames as the clip gives them: integers scaled as the built-in
// reader scales them, floats as they are. Integers are kept as such until a
// channel is asked for, which spares a pass over every sample.
class FrameDecoder {
 public:
  FrameDecoder(int format, int channels)
      : channels_(static_cast<std::size_t>(channels)),
        blockFrames_(std::max<std::size_t>(1, kBlockSamples / channels_)),
        bits_(IntegerBits(format)),
        storage_(StorageOf(format)) {}

  std::size_t BlockFrames() const { return blockFrames_; }

  // Up to `frames` (at most BlockFrames()) frames read on into block, which
  // then holds `frames` frames, zeros after those read; the number read, 0 at
  // the end, -1 on an error.
  sf_count_t Decode(SNDFILE* file, std::size_t frames, DecodedBlock& block) const {
    sf_count_t read = 0;
    WithSamples(block, [&](auto& samples) {
      samples.resize(frames * channels_);
      read = ReadFrames(file, samples.data(), static_cast<sf_count_t>(frames));
    });
    Blank(block, frames, static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
    return sf_error(file) != SF_ERR_NO_ERROR ? -1 : read;
  }

  // Makes block hold `frames` frames, zeros from frame `from` on.
  void Blank(DecodedBlock& block, std::size_t frames, std::size_t from) const {
    WithSamples(block, [&](auto& samples) {
      samples.resize(frames * channels_);
      std::fill(samples.begin() + static_cast<std::ptrdiff_t>(from * channels_), samples.end(), 0);
    });
  }

  // The samples of a channel from frame `first` of the block on.
  void Convert(const DecodedBlock& block, std::size_t first, std::size_t channel, std::span<double> out) const {
    const std::size_t at = first * channels_ + channel;
    switch (storage_) {
      case Storage::Signed16: {
        const std::array<double, 65536>& values = Signed16Values();
        Gather(block.shorts.data() + at, out, [&](short x) { return values[static_cast<std::uint16_t>(x)]; });
        return;
      }
      case Storage::Companded:
        // The doubles the library gives: its 16-bit values over 0x8000.
        Gather(block.shorts.data() + at, out, [](short x) { return x / kCompandedScale; });
        return;
      case Storage::Integer: {
        // The library gives integers aligned to the top of an int.
        const int shift = 32 - bits_;
        const double fullScale = FullScale(bits_);
        Gather(block.integers.data() + at, out, [&](int x) { return (x >> shift) / fullScale; });
        return;
      }
      case Storage::Floating:
        // Later stages average and compare samples: none may be other than finite.
        Gather(block.doubles.data() + at, out, [](double x) { return std::isfinite(x) ? x : 0.0; });
        return;
    }
  }

 private:
  static constexpr double kCompandedScale = 32768.0;

  template <typename Use>
  void WithSamples(DecodedBlock& block, Use use) const {
    switch (storage_) {
      case Storage::Signed16:
      case Storage::Companded: use(block.shorts); return;
      case Storage::Integer: use(block.integers); return;
      case Storage::Floating: use(block.doubles); return;
    }
  }

  // One channel's samples, every channels_-th from sample on, as values.
  template <typename Sample, typename Value>
  void Gather(const Sample* sample, std::span<double> out, Value value) const {
    for (double& x : out) {
      x = value(*sample);
      sample += channels_;
    }
  }

  std::size_t channels_;
  std::size_t blockFrames_;
  int bits_;
  Storage storage_;
};

// The frames of a block, decoded.
struct FrameBlock {
  DecodedBlock samples;  // zeros where the file could no longer be read
  std::int64_t frames = 0;
};

class LibraryReader final : public SampleReader {
 public:
  LibraryReader(std::shared_ptr<const ByteSource> bytes, const SF_INFO& info, std::int64_t frameCount)
      : bytes_(std::move(bytes)), decoder_(info.format, info.channels), frameCount_(frameCount) {
    Reopen();
  }

  void Read(std::int32_t channel, std::int64_t first, std::span<double> out) override {
    const auto load = [this](std::int64_t i, FrameBlock& b) { Load(i, b); };
    ReadThroughBlocks(blocks_, static_cast<std::int64_t>(decoder_.BlockFrames()), first, out, load,
                      [&](const FrameBlock& block, std::int64_t offset, std::span<double> part) {
                        decoder_.Convert(block.samples, static_cast<std::size_t>(offset),
                                         static_cast<std::size_t>(channel), part);
                      });
  }

 private:
  void Reopen() {
    sndfile_.reset();
    file_ = std::make_unique<VirtualFile>(bytes_);
    SF_INFO info{};
    sndfile_ = file_->Open(info);
    position_ = sndfile_ ? 0 : -1;
  }

  // Up to `frames` frames read on into block; false at the end or on an error.
  bool DecodeOn(std::int64_t frames, DecodedBlock& block) {
    const sf_count_t read = decoder_.Decode(sndfile_.get(), static_cast<std::size_t>(frames), block);
    if (read <= 0) {
      position_ = -1;
      return false;
    }
    position_ += read;
    return true;
  }

  // Makes the library give frame `first` next: by a seek, or where the
  // stream allows none, by reading on to it (from the start when it lies
  // behind).
  bool MoveTo(std::int64_t first) {
    if (position_ == first) return true;
    if (sndfile_ && sf_seek(sndfile_.get(), first, SEEK_SET) == first) {
      position_ = first;
      return true;
    }
    if (position_ < 0 || position_ > first) Reopen();
    const auto blockFrames = static_cast<std::int64_t>(decoder_.BlockFrames());
    while (position_ >= 0 && position_ < first) {
      if (!DecodeOn(std::min(first - position_, blockFrames), skipped_)) return false;
    }
    return position_ == first;
  }

  void Load(std::int64_t index, FrameBlock& block) {
    const auto blockFrames = static_cast<std::int64_t>(decoder_.BlockFrames());
    const std::int64_t first = index * blockFrames;
    block.frames = std::min(blockFrames, frameCount_ - first);
    if (!MoveTo(first) || !DecodeOn(block.frames, block.samples)) {
      decoder_.Blank(block.samples, static_cast<std::size_t>(block.frames), 0);
    }
  }

  std::shared_ptr<const ByteSource> bytes_;
  std::unique_ptr<VirtualFile> file_;  // where the library's callbacks find it
  Sndfile sndfile_;
  FrameDecoder decoder_;
  std::int64_t frameCount_;
  std::int64_t position_ = -1;  // the next frame the library gives; -1 when unknown
  DecodedBlock skipped_;        // frames read on to reach a position
  RecentBlocks<FrameBlock> blocks_;
};

class LibrarySource final : public SampleSource {
 public:
  LibrarySource(std::shared_ptr<const ByteSource> bytes, const SF_INFO& info, std::int64_t frameCount)
      : bytes_(std::move(bytes)), info_(info), frameCount_(frameCount) {}

  std::unique_ptr<SampleReader> OpenReader() const override {
    return std::make_unique<LibraryReader>(bytes_, info_, frameCount_);
  }

 private:
  std::shared_ptr<const ByteSource> bytes_;
  SF_INFO info_;
  std::int64_t frameCount_;
};

bool Stopped(const StopRequest* stop) { return stop != nullptr && stop->IsRequested(); }

// Reads the whole stream through, block by block, and counts its frames.
DecodeResult CountFrames(SNDFILE* file, const SF_INFO& info, const StopRequest* stop, std::int64_t& frames) {
  FrameDecoder decoder(info.format, info.channels);
  DecodedBlock block;
  frames = 0;
  while (true) {
    if (Stopped(stop)) return StoppedByRequest();
    const sf_count_t read = decoder.Decode(file, decoder.BlockFrames(), block);
    // Each read clears the error of the one before: a decoder that fails ends a short read.
    if (read < 0) return LibraryRefusal(RefusalCause::Damaged, file);
    if (read == 0) return DecodedWhole();
    frames += read;
    if (frames > kMaxSignalLength) return TooManySamples();
  }
}

}  // namespace

DecodeResult ReadContainer(std::shared_ptr<const ByteSource> bytes, AudioClip& clip, const StopRequest* stop) {
  VirtualFile file(bytes);
  SF_INFO info{};
  const Sndfile sndfile = file.Open(info);
  if (!sndfile) return LibraryRefusal(RefusalCause::Unreadable, nullptr);
  if (info.channels <= 0) return LibraryRefusal(RefusalCause::Damaged, sndfile.get());
  // SF_COUNT_MAX stands for a length the header does not tell.
  if (info.frames > kMaxSignalLength && info.frames != SF_COUNT_MAX) return TooManySamples();
  // A compressed stream is decoded through once now, so that one that
  // cannot be read to its end is refused at once.
  std::int64_t frames = info.frames;
  if (!IsUncompressed(info.format) || info.frames == SF_COUNT_MAX) {
    const DecodeResult read = CountFrames(sndfile.get(), info, stop, frames);
    if (!read.Read()) return read;
  }
  clip.sampleRate = static_cast<std::uint32_t>(info.samplerate);
  clip.bitDepth = StoredBits(info.format);
  clip.container = ContainerName(info.format);
  clip.SetSamples(std::make_shared<LibrarySource>(std::move(bytes), info, frames), info.channels,
                  static_cast<std::int32_t>(frames));
  return DecodedWhole();
}

namespace {

constexpr std::string_view kLibraryExtensions[] = {".flac", ".ogg", ".oga", ".opus", ".mp3",
                                                   ".w64",  ".rf64", ".caf", ".au",  ".snd"};

constexpr FormatTexts kLibraryFormats{
    "WAV, AIFF, FLAC, Ogg, MP3,\nW64, RF64 and the other formats of libsndfile",
    "Varnetta reads WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3, W64, RF64, CAF, AU and the other formats of "
    "libsndfile.",
    "Convert it to one of them first, for example: sox IN OUT.flac, or: ffmpeg -i IN OUT.flac"};

}  // namespace

std::span<const std::string_view> ContainerExtensions() { return kLibraryExtensions; }

const FormatTexts& ReadableFormats() { return kLibraryFormats; }

}  // namespace varnetta
