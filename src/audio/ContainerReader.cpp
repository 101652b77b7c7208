// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ContainerReader.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "audio/FileCursor.h"
#include "audio/MpegReader.h"
#include "audio/StreamSource.h"
#include "common/Signal.h"

namespace varnetta {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// The file as the library reads it through its callbacks.
class VirtualFile {
 public:
  explicit VirtualFile(std::shared_ptr<const ByteSource> bytes) : cursor_(std::move(bytes)) {}

  Sndfile Open(SF_INFO& info) {
    static SF_VIRTUAL_IO callbacks{&Length, &Seek, &Read, nullptr, &Tell};
    return Sndfile(sf_open_virtual(&callbacks, SFM_READ, &info, this));
  }

  const FileCursor& Cursor() const { return cursor_; }

 private:
  static FileCursor& Of(void* user) { return static_cast<VirtualFile*>(user)->cursor_; }
  static sf_count_t Length(void* user) { return Of(user).Length(); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) { return Of(user).Seek(offset, whence); }
  static sf_count_t Read(void* destination, sf_count_t count, void* user) { return Of(user).Read(destination, count); }
  static sf_count_t Tell(void* user) { return Of(user).Tell(); }

  FileCursor cursor_;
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

DecodedFormat FormatOf(const SF_INFO& info) {
  const int bits = IntegerBits(info.format);
  const Storage storage = IsCompanded(info.format) ? Storage::Companded
                          : bits == 16             ? Storage::Signed16
                          : bits == 0              ? Storage::Floating
                                                   : Storage::Integer;
  return DecodedFormat(storage, bits, info.channels);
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

// The containers that only the library reads, known by the identifier
// their files start with: what names a file it knows but cannot open.
struct ContainerIdentifier {
  std::string_view identifier;
  int format;
};
constexpr ContainerIdentifier kContainerIdentifiers[] = {
    {"riff", SF_FORMAT_W64}, {"RF64", SF_FORMAT_RF64}, {"caff", SF_FORMAT_CAF}, {".snd", SF_FORMAT_AU},
    {"dns.", SF_FORMAT_AU},  {"fLaC", SF_FORMAT_FLAC}, {"OggS", SF_FORMAT_OGG},
};

// The name of the container the file starts as; empty when it is none of those.
std::string ContainerNamedByStart(const ByteSource& bytes) {
  std::array<std::uint8_t, 4> start{};
  if (!bytes.ReadAt(0, start)) return {};
  const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
  for (const ContainerIdentifier& known : kContainerIdentifiers) {
    if (text == known.identifier) return ContainerName(known.format);
  }
  return {};
}

// The library's reason, with its name, without the "Error : " it may start
// with and the full stop it may end with.
std::string LibraryReason(SNDFILE* file) {
  std::string_view reason = sf_strerror(file);
  constexpr std::string_view kPrefix = "Error : ";
  if (reason.starts_with(kPrefix)) reason.remove_prefix(kPrefix.size());
  if (reason.ends_with('.')) reason.remove_suffix(1);
  return "libsndfile: " + std::string(reason);
}

// The frames of a file as the library decodes them.
class SndfileStream final : public FrameStream {
 public:
  // Opens the file, and tells what the library finds it holds in info.
  SndfileStream(std::shared_ptr<const ByteSource> bytes, SF_INFO& info) : file_(std::move(bytes)) {
    sndfile_ = file_.Open(info);
    info_ = info;
    // The library counts the frames from where the header puts the data, but
    // leaves the file after the header when it puts them inside it: reading
    // from there would end before the frames counted.
    if (sndfile_) sf_seek(sndfile_.get(), 0, SEEK_SET);
  }
  // The library's callbacks hold the file's address.
  SndfileStream(const SndfileStream&) = delete;
  SndfileStream& operator=(const SndfileStream&) = delete;

  // Opens the file again, as the clip found it: one that the library now
  // finds to hold another format is not read.
  static std::unique_ptr<FrameStream> Reopen(std::shared_ptr<const ByteSource> bytes, const SF_INFO& found) {
    SF_INFO info{};
    auto stream = std::make_unique<SndfileStream>(std::move(bytes), info);
    if (stream->sndfile_ && (info.format != found.format || info.channels != found.channels)) {
      stream->sndfile_.reset();
      stream->changed_ = true;
    }
    return stream;
  }

  bool IsOpen() const { return sndfile_ != nullptr; }

  std::int64_t ReadOn(std::size_t frames, DecodedBlock& block) override {
    if (!sndfile_) return -1;
    sf_count_t read = 0;
    // The library may give fewer frames than asked before the end (its ALAC
    // decoder gives a packet at a time): it is asked on until it gives none.
    // Each read clears the error of the one before, and a decoder that fails
    // ends a short read: the error is taken from that read.
    FormatOf(info_).Fill(block, frames, [&](auto& samples) {
      const auto channels = static_cast<std::size_t>(info_.channels);
      do {
        const auto done = static_cast<std::size_t>(read);
        const sf_count_t more = ReadFrames(samples.data() + done * channels, frames - done);
        if (more <= 0) break;
        read += more;
      } while (static_cast<std::size_t>(read) < frames && !Failed());
    });
    return Failed() ? -1 : read;
  }

  bool Seek(std::int64_t frame) override { return sndfile_ && sf_seek(sndfile_.get(), frame, SEEK_SET) == frame; }

  std::string Failure() const override {
    if (changed_) return kChangedReason;
    if (file_.Cursor().EndedEarly()) return file_.Cursor().Failure();
    return LibraryReason(sndfile_.get());
  }

 private:
  sf_count_t ReadFrames(short* out, std::size_t frames) { return sf_readf_short(sndfile_.get(), out, Count(frames)); }
  sf_count_t ReadFrames(int* out, std::size_t frames) { return sf_readf_int(sndfile_.get(), out, Count(frames)); }
  sf_count_t ReadFrames(double* out, std::size_t frames) { return sf_readf_double(sndfile_.get(), out, Count(frames)); }
  static sf_count_t Count(std::size_t frames) { return static_cast<sf_count_t>(frames); }
  bool Failed() const { return sf_error(sndfile_.get()) != SF_ERR_NO_ERROR; }

  VirtualFile file_;  // where the library's callbacks find the file
  Sndfile sndfile_;
  SF_INFO info_{};
  bool changed_ = false;
};

DecodeResult LibraryRefusal(RefusalCause cause, std::string reason) {
  DecodeResult result = Refusal({}, cause);
  result.libraryReason = std::move(reason);
  return result;
}

DecodeResult TooManySamples() { return Refusal(kTooManySamplesMessage, RefusalCause::TooManySamples); }

// A file the library cannot open: one in a container that only the library
// reads, which it knows but cannot open, is Damaged (and the clip's
// container is named); one in an encoding it does not decode is in a
// SampleFormat it lacks; anything else is Unreadable.
DecodeResult OpenRefusal(const SndfileStream& stream, const ByteSource& bytes, AudioClip& clip) {
  const int error = sf_error(nullptr);
  std::string container = error != SF_ERR_UNRECOGNISED_FORMAT ? ContainerNamedByStart(bytes) : std::string();
  if (!container.empty()) {
    clip.container = std::move(container);
    return LibraryRefusal(RefusalCause::Damaged, stream.Failure());
  }
  const RefusalCause cause =
      error == SF_ERR_UNSUPPORTED_ENCODING ? RefusalCause::SampleFormat : RefusalCause::Unreadable;
  return LibraryRefusal(cause, stream.Failure());
}

}  // namespace

DecodeResult ReadContainer(std::shared_ptr<const ByteSource> bytes, AudioClip& clip, const StopRequest* stop) {
  if (IsMpegAudio(*bytes)) return ReadMpeg(std::move(bytes), clip, stop);
  SF_INFO info{};
  SndfileStream stream(bytes, info);
  if (!stream.IsOpen()) return OpenRefusal(stream, *bytes, clip);
  clip.container = ContainerName(info.format);
  if (info.channels <= 0) return LibraryRefusal(RefusalCause::Damaged, stream.Failure());
  // SF_COUNT_MAX stands for a length the header does not tell.
  if (info.frames > kMaxSignalLength && info.frames != SF_COUNT_MAX) return TooManySamples();
  // A compressed stream is decoded through once now, so that one that
  // cannot be read to its end is refused at once.
  std::int64_t frames = info.frames;
  if (!IsUncompressed(info.format) || info.frames == SF_COUNT_MAX) {
    const DecodeResult read = CountFrames(stream, FormatOf(info), stop, frames);
    if (!read.Read()) return read;
  }
  clip.sampleRate = static_cast<std::uint32_t>(info.samplerate);
  clip.bitDepth = StoredBits(info.format);
  const StreamOpener reopen = [bytes, info] { return SndfileStream::Reopen(bytes, info); };
  clip.SetSamples(MakeStreamSource(reopen, FormatOf(info), frames), info.channels, static_cast<std::int32_t>(frames));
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
