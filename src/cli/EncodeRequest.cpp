// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/EncodeRequest.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "cli/Usage.h"
#include "common/Signal.h"
#include "common/TextFormat.h"

namespace varnetta {

namespace {

using EncodeOption = CommandOption<EncodeRequest>;
using Value = std::optional<std::string_view>;
using Outcome = std::optional<std::string>;  // an error text

// The text of each entry starts this far in, beside its synopsis.
constexpr std::size_t kHelpColumn = 22;

// The whole text must be consumed: "12abc", " 12" and "" are all refused, and so is a value
// outside Number's range. For floating types from_chars also accepts "inf" and "nan", which the
// callers reject where they must.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "invalid sample rate 'fast'", then what was expected, if anything is said.
std::string Invalid(const char* what, std::string_view value, const char* expected = "") {
  // The view is printed with %.*s because it need not end in a null. For example, Invalid("bit
  // depth", "12", ": expected ...") gives "invalid bit depth '12': expected ...".
  return FormatText("invalid %s '%.*s'%s", what, static_cast<int>(value.size()), value.data(), expected);
}

// Kept as given. A file that already exists is refused only when the WAV is written.
Outcome Output(EncodeRequest& request, const OptionSyntax&, Value file) {
  request.output = *file;
  return std::nullopt;
}

// Zero is refused: it is the WAV's sample rate, and the default period of rate / 3675 would become
// 0.
Outcome Rate(EncodeRequest& request, const OptionSyntax&, Value rate) {
  if (!ParseNumber(*rate, request.rate) || request.rate == 0) return Invalid("sample rate", *rate);
  return std::nullopt;
}

// Only these exact texts are accepted, so "Float" or "16bit" gives none.
std::optional<WavSampleFormat> FormatOfBits(std::string_view text) {
  if (text == "8") return WavSampleFormat::Pcm8;
  if (text == "16") return WavSampleFormat::Pcm16;
  if (text == "24") return WavSampleFormat::Pcm24;
  if (text == "32") return WavSampleFormat::Pcm32;
  if (text == "float") return WavSampleFormat::Float32;
  return std::nullopt;
}

Outcome Bits(EncodeRequest& request, const OptionSyntax&, Value bits) {
  const std::optional<WavSampleFormat> format = FormatOfBits(*bits);
  if (!format) return Invalid("bit depth", *bits, ": expected 8, 16, 24, 32 or float");
  request.format = *format;
  return std::nullopt;
}

// Only non-finite numbers are refused here, such as "inf" or "nan", which from_chars accepts.
Outcome Period(EncodeRequest& request, const OptionSyntax&, Value samples) {
  double period = 0.0;
  if (!ParseNumber(*samples, period) || !std::isfinite(period)) return Invalid("impulse period", *samples);
  request.period = period;
  return std::nullopt;
}

// The check is written as a negated range, so NaN fails it too, since every comparison with NaN is
// false.
Outcome Amplitude(EncodeRequest& request, const OptionSyntax&, Value level) {
  if (!ParseNumber(*level, request.amplitude) || !(request.amplitude > 0.0 && request.amplitude <= 1.0)) {
    return Invalid("amplitude", *level, ": expected a number above 0 and at most 1");
  }
  return std::nullopt;
}

// The value is bounded by kMaxSignalLength either way, the same limit that WriteRecording checks
// the shifted length against. Giving an offset also turns on stereo, so --offset alone writes two
// channels.
Outcome Offset(EncodeRequest& request, const OptionSyntax&, Value samples) {
  if (!ParseNumber(*samples, request.offset) || request.offset < -kMaxSignalLength ||
      request.offset > kMaxSignalLength) {
    return Invalid("offset", *samples);
  }
  request.stereo = true;
  return std::nullopt;
}

// The gap must be in [0, 3600) seconds, and NaN fails the negated check. It becomes llround(gap *
// rate) samples of silence.
Outcome Gap(EncodeRequest& request, const OptionSyntax&, Value seconds) {
  if (!ParseNumber(*seconds, request.gapSeconds) || !(request.gapSeconds >= 0.0 && request.gapSeconds < 3600.0)) {
    return Invalid("gap", *seconds);
  }
  return std::nullopt;
}

// The number is parsed into a local, so a refused text never sets tuneImpulses, and an unset one
// leaves the signal writer's default in place. Zero is accepted.
Outcome Tune(EncodeRequest& request, const OptionSyntax&, Value count) {
  std::int32_t impulses = 0;
  if (!ParseNumber(*count, impulses) || impulses < 0) return Invalid("tuning length", *count);
  request.tuneImpulses = impulses;
  return std::nullopt;
}

// Only negative values and NaN are refused here. The help's bound of an eighth of the period is
// not checked in this function.
Outcome Jitter(EncodeRequest& request, const OptionSyntax&, Value samples) {
  if (!ParseNumber(*samples, request.jitter) || !(request.jitter >= 0.0)) return Invalid("jitter", *samples);
  return std::nullopt;
}

Outcome JitterSeed(EncodeRequest& request, const OptionSyntax&, Value seed) {
  if (!ParseNumber(*seed, request.jitterSeed)) return Invalid("jitter seed", *seed);
  return std::nullopt;
}

// Stored raw and turned into a tape name when the .bin is read. Incomplete refuses it when more
// than one .bin is given.
Outcome Name(EncodeRequest& request, const OptionSyntax&, Value name) {
  request.name = *name;
  return std::nullopt;
}

// Table order is help order. --help has no handler: it is found by AsksForEncodeHelp before the
// arguments are parsed.
constexpr EncodeOption kEncodeOptions[] = {
    {{.name = "--output", .letter = 'o', .value = OptionValue::Required, .valueName = "FILE", .help = "the WAV file to write"},
     Output},
    {{.name = "--rate", .value = OptionValue::Required, .valueName = "HZ", .help = "sample rate, default 44100"}, Rate},
    {{.name = "--bits", .value = OptionValue::Required, .valueName = "B", .help = "8, 16, 24, 32 or float, default 16"}, Bits},
    {{.name = "--period",
      .value = OptionValue::Required,
      .valueName = "T",
      .help = "impulse period in samples (fractions allowed), default rate / 3675"},
     Period},
    {{.name = "--amplitude",
      .value = OptionValue::Required,
      .valueName = "A",
      .help = "peak level, above 0 and at most 1, default 0.5"},
     Amplitude},
    {{.name = "--stereo", .help = "write two channels carrying the same signal"},
     Sets<EncodeRequest, &EncodeRequest::stereo, true>},
    {{.name = "--offset",
      .value = OptionValue::Required,
      .valueName = "N",
      .help = "stereo, with the right channel N samples later (earlier when negative)"},
     Offset},
    {{.name = "--inverse", .help = "negate every sample"}, Sets<EncodeRequest, &EncodeRequest::inverted, true>},
    {{.name = "--gap", .value = OptionValue::Required, .valueName = "SECONDS", .help = "silence between two tape files, default 1"},
     Gap},
    {{.name = "--tune", .value = OptionValue::Required, .valueName = "N", .help = "tuning impulses before each file, default 4096"},
     Tune},
    {{.name = "--jitter",
      .value = OptionValue::Required,
      .valueName = "J",
      .help = "move each edge (zero crossing) up to J samples early or late\n"
              "(uniformly distributed), at most an eighth of the period; default 0"},
     Jitter},
    {{.name = "--jitter-seed", .value = OptionValue::Required, .valueName = "N", .help = "seed of that jitter, default 1"},
     JitterSeed},
    {{.name = "--name",
      .value = OptionValue::Required,
      .valueName = "NAME",
      .help = "the tape name (one BIN only); otherwise the name in a long .bin,\n"
              "else the file name without its extension"},
     Name},
    {{.name = "--help", .letter = 'h', .help = "print this help and exit"}},
};

// Flags are read with ValueOnFlag::TakesNoValue, unlike the decode arguments, which use
// ValueOnFlag::Unknown.
std::vector<ReadArgument> ReadEncodeArguments(int argc, char** argv) {
  return ReadArguments(argc, argv, SyntaxOf(kEncodeOptions), ValueOnFlag::TakesNoValue);
}

// Why a request cannot be written as it stands; none when it can.
std::optional<std::string> Incomplete(const EncodeRequest& request) {
  // The checks run in this order, and only the first failure is reported.
  if (request.bins.empty()) return "encode: no .bin file given";
  if (request.output.empty()) return "encode: no output file given (-o OUT.wav)";
  if (request.name && request.bins.size() > 1) return "encode: --name goes with one .bin file only";
  return std::nullopt;
}

}  // namespace

std::span<const EncodeOption> EncodeOptions() { return kEncodeOptions; }

std::string EncodeHelp() {
  return "Usage: varnetta-cli encode [options] BIN... -o OUT.wav\n"
         "\n"
         "Writes a tape recording of the .bin files (short or long layout), one tape file\n"
         "after another, that varnetta-cli decodes back to the same files (decode a\n"
         "recording of several files with --multi-file). OUT.wav must not exist yet.\n"
         "\n"
         "Options:\n" +
         OptionsHelp(SyntaxOf(kEncodeOptions), kHelpColumn);
}

// The caller asks this before parsing, so "encode --help" prints the help even with no .bin or
// output file given.
bool AsksForEncodeHelp(int argc, char** argv) {
  return FirstGiven(EncodeOptions(), ReadEncodeArguments(argc, argv), {"--help"}).has_value();
}

// Arguments that are not options become the .bin list. Completeness is checked only when every
// option applied. A usage error goes to standard error, and the caller then exits with the usage
// status.
std::optional<EncodeRequest> ParseEncodeArguments(int argc, char** argv) {
  EncodeRequest request;
  std::optional<std::string> error =
      ApplyArguments(request, EncodeOptions(), ReadEncodeArguments(argc, argv), request.bins);
  if (!error) error = Incomplete(request);
  if (error) {
    ReportUsageError(*error);
    return std::nullopt;
  }
  return request;
}

}  // namespace varnetta
