// SPDX-License-Identifier: GPL-3.0-or-later
// Where libsndfile is not built in (Windows), the built-in WAV and AIFF
// reader is the only one: every other file is refused as unreadable.
#include "audio/ContainerReader.h"

namespace varnetta {

namespace {

constexpr FormatTexts kBuiltInFormats{
    "WAV and AIFF; this build\\nreads no other formats",
    "This build of Varnetta reads WAV and AIFF only.",
    "Convert it to WAV first, for example: sox IN OUT.wav, or: ffmpeg -i IN OUT.wav",
    "WAV and AIFF files are read up to 2 GiB. Cut it into shorter recordings first, for example: "
    "sox IN OUT.wav trim 0 3:00:00 : newfile : restart"};

DecodeResult NoReader() { return Refusal(kUnknownTypeMessage, RefusalCause::Unreadable); }

}  // namespace

DecodeResult ReadContainer(const std::string&, AudioClip&, const StopRequest*) { return NoReader(); }

DecodeResult ReadContainer(FileBytes, AudioClip&, const StopRequest*) { return NoReader(); }

std::span<const std::string_view> ContainerExtensions() { return {}; }

const FormatTexts& ReadableFormats() { return kBuiltInFormats; }

}  // namespace varnetta
