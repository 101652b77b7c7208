// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/SignalPicture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "common/PathText.h"
#include "common/TextFormat.h"
#include "common/Utf8.h"
#include "results/RecordTexts.h"

namespace varnetta {

namespace {

// SVG user units. The bands are stacked top to bottom, each derived from the one above: impulses
// at 424, axis at 446, legend at 490, and a total height of 514. The plot is 1310 units wide.
constexpr double kWidth = 1400.0;
constexpr double kLeft = 70.0;  // room for the axis labels
constexpr double kPlotWidth = kWidth - kLeft - 20.0;
constexpr double kStripTop = 56.0;
constexpr double kStripHeight = 60.0;
constexpr double kSignalLabelY = 146.0;
constexpr double kBytesY = 170.0;
constexpr double kBitsY = 188.0;
constexpr double kSignalTop = 196.0;
constexpr double kSignalHeight = 220.0;
constexpr double kImpulsesTop = kSignalTop + kSignalHeight + 8.0;
constexpr double kImpulsesHeight = 16.0;
constexpr double kAxisY = kImpulsesTop + kImpulsesHeight + 6.0;
constexpr double kLegendY = kAxisY + 44.0;
constexpr double kHeight = kLegendY + 24.0;

// Pairs an impulse kind with its fill. The order of kKinds fixes the legend's order and the order
// of Words::kinds.
struct KindStyle {
  ImpulseKind kind;
  const char* colour;
};
constexpr KindStyle kKinds[] = {
    {ImpulseKind::Regular, "#9e9e9e"}, {ImpulseKind::Irregular, "#d62728"}, {ImpulseKind::TooShort, "#e377c2"},
    {ImpulseKind::Zero, "#1f77b4"},    {ImpulseKind::One, "#2ca02c"},       {ImpulseKind::Reference, "#c7c7c7"},
    {ImpulseKind::Marker, "#ff7f0e"},  {ImpulseKind::Finish, "#9467bd"},
};

// The picture's words in one language; the kinds in the order of kKinds.
struct Words {
  // Sized by kKinds, so each language gives exactly one word per kind, in the same order.
  const char* kinds[std::size(kKinds)];
  const char* wholeRecording;
  const char* signal;
  // These are format strings: piece takes the piece number and file takes the trimmed tape name,
  // both through FormatText.
  const char* piece;  // %d
  const char* file;   // %s
  const char* readWhole;
  const char* checksumMatches;
  const char* stopped;
  const char* end;
  const char* stop;
};
constexpr Words kEnglish = {
    {"tuning/sync", "irregular", "too short", "0-bit", "1-bit", "reference", "marker", "finish"},
    "the whole recording",
    "the signal as the analysis read it; above, the bits and bytes (octal) it read; below, its impulses",
    ", piece %d",
    ", file \"%s\"",
    ": read whole, ",
    "its checksum matches",
    ": stopped, ",
    "end",
    "stop",
};
constexpr Words kRussian = {
    {"настройка/синхро", "нерегулярный", "слишком короткий", "бит 0", "бит 1", "опорный", "маркер", "финиш"},
    "вся запись",
    "сигнал, как его прочёл анализ; над ним прочитанные биты и байты (восьмеричные), под ним его импульсы",
    ", часть %d",
    ", файл «%s»",
    ": прочитан целиком, ",
    "КС совпала",
    ": остановка, ",
    "конец",
    "остановка",
};

// A linear search of kKinds; a kind not listed there is drawn black.
const char* ColourOf(ImpulseKind kind) {
  for (const KindStyle& style : kKinds) {
    if (style.kind == kind) return style.colour;
  }
  return "#000000";
}

// Both failing verdicts share the red that the strip also uses for pieces that gave nothing.
const char* VerdictColour(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::Good: return "#2ca02c";
    case FileVerdict::Unsure: return "#e6a700";
    case FileVerdict::BadChecksum:
    case FileVerdict::BadRecognition: return "#d62728";
  }
  return "#000000";
}

// Text for an SVG text node or attribute, well-formed XML whatever its
// bytes (a recording's name may hold any): what is not UTF-8 shows as
// U+FFFD, as do the two non-characters XML forbids, and a control character,
// which XML forbids or a reader would not show, as a space.
std::string Escaped(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size();) {
    // When decoding fails, one byte is consumed and one U+FFFD is written, so each bad byte gives
    // one replacement and the loop always advances.
    const std::optional<Utf8CodePoint> decoded = DecodeUtf8(text.substr(i));
    const char32_t c = decoded ? decoded->value : char32_t{0xFFFD};
    i += decoded ? decoded->length : 1;
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      // The double quote is escaped as well, so the same text can sit inside a double-quoted
      // attribute.
      case '"': escaped += "&quot;"; break;
      case 0xFFFE:
      case 0xFFFF: AppendUtf8(escaped, 0xFFFD); break;
      default: AppendUtf8(escaped, IsControlCharacter(c) ? char32_t{' '} : c);
    }
  }
  return escaped;
}

// The characters of a UTF-8 text, for the width it takes.
std::size_t CharacterCount(std::string_view text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one per character. For
  // example, "бит 0" is 8 bytes but 5 characters.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Maps samples of a stretch onto the columns of the plot.
struct Scale {
  double first;
  double samples;
  // Maps linearly onto the plot. With first 1000 and samples 2000, sample 2000 maps to 70 + 0.5 ×
  // 1310 = 725.
  double X(double sample) const { return kLeft + (sample - first) / samples * kPlotWidth; }
  double X(RecordingPosition position) const { return X(static_cast<double>(position.Sample())); }
};

std::string Text(double x, double y, std::string_view text, const char* extra = "") {
  // The extra text goes into the tag unescaped, so callers pass ready attribute text; only the
  // content is escaped.
  return FormatText("<text x=\"%.1f\" y=\"%.1f\"%s>%s</text>\n", x, y, extra, Escaped(text).c_str());
}

std::string Strip(const RecordingAccount& account, const Scale& shown, const Words& words) {
  std::string svg = Text(kLeft, kStripTop - 6.0, words.wholeRecording, " class=\"label\"");
  svg += FormatText("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f4f4f4\"/>\n", kLeft, kStripTop,
                    kPlotWidth, kStripHeight);
  // At least one sample, so an account with no samples does not divide by zero.
  const Scale whole{0.0, static_cast<double>(std::max(1, account.samples))};
  for (const PieceAccount& piece : account.pieces) {
    // A piece that gave nothing shows where it was read.
    if (piece.saved.empty() && piece.end > piece.first) {
      // The red bar sits just under the strip and is at least one unit wide.
      svg += FormatText("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"4\" fill=\"#d62728\"/>\n",
                        whole.X(piece.first), kStripTop + kStripHeight, std::max(1.0, whole.X(piece.end) - whole.X(piece.first)));
    }
    for (const SavedFile& file : piece.saved) {
      // A file with no tuning start is drawn from sample 0. Its end is pushed at least one sample
      // past its start, so the rectangle always has width.
      const RecordingPosition start = file.tuningStart.value_or(RecordingPosition(0));
      const double from = whole.X(start);
      const double to = whole.X(std::max(start + 1, file.end));
      svg += FormatText(
          "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" fill-opacity=\"0.35\">"
          "<title>%s</title></rect>\n",
          from, kStripTop, std::max(1.0, to - from), kStripHeight, VerdictColour(file.verdict),
          Escaped(Utf8FromPath(file.path.filename())).c_str());
    }
  }
  if (account.envelope) {
    const Envelope& envelope = *account.envelope;
    // The larger of the highest high and the negated lowest low, floored at 1e-9 so a silent
    // recording does not divide by zero.
    const float peak = std::max(1e-9f, std::max(*std::max_element(envelope.high.begin(), envelope.high.end()),
                                                -*std::min_element(envelope.low.begin(), envelope.low.end())));
    std::string path;
    const double middle = kStripTop + kStripHeight / 2.0;
    for (std::size_t i = 0; i < envelope.high.size(); ++i) {
      // Column i begins at sample i × samplesPerColumn. Each column is one vertical stroke from
      // high to low, scaled so the peak reaches half the strip height.
      const double x = whole.X(static_cast<double>(i) * envelope.samplesPerColumn);
      path += FormatText("M%.1f %.1fV%.1f", x, middle - envelope.high[i] / peak * kStripHeight / 2.0,
                         middle - envelope.low[i] / peak * kStripHeight / 2.0);
    }
    svg += "<path d=\"" + path + "\" stroke=\"#444\" stroke-width=\"0.8\" fill=\"none\"/>\n";
  }
  // Frames the stretch shown in the plot below, at least two units wide so a tiny stretch stays
  // visible.
  const double from = whole.X(shown.first);
  const double to = whole.X(shown.first + shown.samples);
  svg += FormatText(
      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#d62728\" "
      "stroke-width=\"1.5\"/>\n",
      from, kStripTop - 2.0, std::max(2.0, to - from), kStripHeight + 4.0);
  return svg;
}

// The samples as a line, or as each column's lowest and highest sample when
// a column holds more than one.
std::string Waveform(const AnalysisTrace& trace, const Scale& scale) {
  // Skips the trace samples that lie before the shown stretch, clamped to the trace. The span is
  // then capped at the stretch's length.
  const auto skip = static_cast<std::size_t>(
      std::clamp(scale.first - trace.first.Sample(), 0.0, static_cast<double>(trace.samples.size())));
  const std::span<const float> samples =
      std::span(trace.samples).subspan(skip, std::min(trace.samples.size() - skip, static_cast<std::size_t>(scale.samples)));
  if (samples.empty()) return {};
  float peak = 1e-9f;
  for (float x : samples) peak = std::max(peak, std::fabs(x));
  const double middle = kSignalTop + kSignalHeight / 2.0;
  // Leaves four units of margin at the top and bottom of the signal band.
  const auto y = [&](double value) { return middle - value / peak * (kSignalHeight / 2.0 - 4.0); };
  std::string path;
  // For example, 5000 samples give about 3.8 per column and so min/max strokes, while 1310 or
  // fewer give a polyline through each sample. Sample i is placed at scale.first + i.
  const double perColumn = static_cast<double>(samples.size()) / kPlotWidth;
  if (perColumn <= 1.0) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      path += FormatText("%s%.1f %.1f", i == 0 ? "M" : "L", scale.X(scale.first + static_cast<double>(i)), y(samples[i]));
    }
  } else {
    for (int column = 0; column < static_cast<int>(kPlotWidth); ++column) {
      const auto from = static_cast<std::size_t>(column * perColumn);
      // The +1 reaches one sample into the next column, so neighbouring strokes overlap and the
      // outline has no gaps.
      const auto to = std::min(samples.size(), static_cast<std::size_t>((column + 1) * perColumn) + 1);
      if (from >= to) continue;
      const auto [low, high] = std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                                   samples.begin() + static_cast<std::ptrdiff_t>(to));
      path += FormatText("M%.1f %.1fV%.1f", kLeft + column + 0.5, y(*high), y(*low));
    }
  }
  // A light zero line is drawn under the waveform.
  std::string svg = FormatText("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>\n", kLeft, middle,
                               kLeft + kPlotWidth, middle);
  return svg + "<path d=\"" + path + "\" stroke=\"#222\" stroke-width=\"1\" fill=\"none\"/>\n";
}

// The stretch includes both of its ends.
bool Inside(double sample, const Scale& scale) { return sample >= scale.first && sample <= scale.first + scale.samples; }
bool Inside(RecordingPosition position, const Scale& scale) { return Inside(position.Sample(), scale); }

std::string Impulses(const AnalysisTrace& trace, const Scale& scale) {
  std::string svg;
  for (const TraceImpulse& impulse : trace.impulses) {
    // Each impulse is clipped to the shown stretch; those wholly outside it are skipped. Drawn
    // ones are at least half a unit wide and carry their kind as a number in data-kind.
    const double start = std::max<double>(impulse.start.Sample(), scale.first);
    const double end = std::min<double>((impulse.start + impulse.length).Sample(), scale.first + scale.samples);
    if (end <= start) continue;
    svg += FormatText(
        "<rect class=\"impulse\" data-kind=\"%d\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" "
        "stroke=\"#fff\" stroke-width=\"0.5\"/>\n",
        static_cast<int>(impulse.kind), scale.X(start), kImpulsesTop, std::max(0.5, scale.X(end) - scale.X(start)),
        kImpulsesHeight, ColourOf(impulse.kind));
  }
  return svg;
}

// Each bit's value over it, and above each whole byte its value in octal;
// bytes are counted from the start of the header or of the data, whichever
// the bits follow.
std::string Bits(const AnalysisTrace& trace, const FileMarks& marks, const Scale& scale) {
  std::string svg;
  std::int32_t index = 0;
  std::int32_t byte = 0;
  RecordingPosition byteStart;
  std::optional<RecordingPosition> section;
  for (const TraceBit& bit : trace.bits) {
    // A bit at or after the data start belongs to the data; any other bit is measured against the
    // header start, which may be absent.
    const std::optional<RecordingPosition> start =
        marks.dataStart && bit.start >= *marks.dataStart ? marks.dataStart : marks.headerStart;
    // Changing section restarts the count at 0, so data bytes are numbered from the data start
    // even if a header byte was left unfinished.
    if (start != section) {
      section = start;
      index = 0;
    }
    // Bits before the header (a marker's 1-bit) belong to no byte.
    const bool counted = start && bit.start >= *start;
    if (Inside(bit.start, scale) && Inside(bit.end, scale)) {
      // Any nonzero value is shown as "1". A bit is labelled only when both of its ends are in the
      // stretch.
      svg += Text((scale.X(bit.start) + scale.X(bit.end)) / 2.0, kBitsY, bit.value != 0 ? "1" : "0", " class=\"bit\"");
    }
    if (!counted) continue;
    if (index % 8 == 0) {
      byte = 0;
      byteStart = bit.start;
    }
    // The first bit of a byte is its lowest. Bits 0,0,0,1,0,0,0,0 give 8, written "010".
    byte |= bit.value << (index % 8);
    // A byte is labelled only when it is whole and lies wholly in the stretch. A grey line after
    // its last bit runs from the bytes row down through the impulses.
    if (index % 8 == 7 && Inside(byteStart, scale) && Inside(bit.end, scale)) {
      svg += Text((scale.X(byteStart) + scale.X(bit.end)) / 2.0, kBytesY, FormatText("%03o", byte), " class=\"byte\"");
      svg += FormatText("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#bbb\"/>\n", scale.X(bit.end),
                        kBytesY - 12.0, scale.X(bit.end), kImpulsesTop + kImpulsesHeight);
    }
    ++index;
  }
  return svg;
}

// Ticks at a round number of milliseconds, some ten across.
std::string Axis(const Scale& scale, std::uint32_t rate) {
  std::string svg = FormatText("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#222\"/>\n", kLeft, kAxisY,
                               kLeft + kPlotWidth, kAxisY);
  // The step is the first candidate giving at most 12 ticks; past 5 s the last candidate is kept.
  // For 3000 samples at 44 100 Hz (0.068 s), 1, 2 and 5 ms give too many ticks and 10 ms gives
  // about 7.
  const double seconds = scale.samples / std::max(1u, rate);
  double step = 1e-3;
  for (const double candidate : {1e-3, 2e-3, 5e-3, 1e-2, 2e-2, 5e-2, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0}) {
    step = candidate;
    if (seconds / candidate <= 12.0) break;
  }
  const double firstSecond = scale.first / std::max(1u, rate);
  // The first tick falls on the first multiple of the step at or after the stretch's start.
  for (double t = std::ceil(firstSecond / step) * step; t <= firstSecond + seconds; t += step) {
    const double sample = t * rate;
    const double x = scale.X(sample);
    svg += FormatText("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#222\"/>\n", x, kAxisY, x,
                      kAxisY + 5.0);
    svg += Text(x, kAxisY + 18.0, FormatText("%.0f ms", t * 1000.0), " class=\"tick\"");
    // The sample number under each tick is t × rate, rounded for display.
    svg += Text(x, kAxisY + 32.0, FormatText("%.0f", sample), " class=\"tick sample\"");
  }
  return svg;
}

std::string Legend(const Words& words) {
  std::string svg;
  double x = kLeft;
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    svg += FormatText("<rect x=\"%.1f\" y=\"%.1f\" width=\"12\" height=\"12\" fill=\"%s\"/>\n", x, kLegendY - 10.0,
                      kKinds[i].colour);
    svg += Text(x + 16.0, kLegendY, words.kinds[i], " class=\"label\"");
    // Advances by 40 units plus an estimated 7 per character, so "irregular" moves the next entry
    // 103 units right.
    x += 40.0 + 7.0 * static_cast<double>(CharacterCount(words.kinds[i]));
  }
  return svg;
}

std::string Title(const RecordingAccount& account, const PieceAccount& piece, const AnalysisAttempt& attempt,
                  Language language) {
  // Any language but Russian gets the English words.
  const Words& words = language == Language::Russian ? kRussian : kEnglish;
  std::string title = Utf8FromPath(account.path.filename());
  if (account.multiFile) title += FormatText(words.piece, piece.number);
  title += ", " + AnalysisText(attempt.signal, language);
  if (attempt.fields.HeaderRead()) {
    std::string name = TapeNameToText(attempt.fields.name);
    // Trims trailing spaces from the tape name. A name of only spaces becomes empty, because npos
    // + 1 wraps to 0.
    name.erase(name.find_last_not_of(' ') + 1);
    title += FormatText(words.file, name.c_str());
  }
  const std::string reason(StopReasonText(attempt.reason, language));
  // A complete reading says the checksum matches when the attempt is good, or else gives its stop
  // reason; an incomplete reading gives the stop reason after "stopped".
  if (attempt.stage == RecognitionStage::Complete) {
    title += words.readWhole + (attempt.Good() ? std::string(words.checksumMatches) : reason);
  } else {
    title += words.stopped + reason;
  }
  return Text(kLeft, 24.0, title, " class=\"title\"");
}

// The bits before a stop that a picture shows, so that each stays readable
// whatever the tape's period.
constexpr std::size_t kBitsShown = 40;

// The stretch of the trace shown: the last bits read before the stop (or
// the whole trace when it holds none), and a third as much after it.
Scale Shown(const AnalysisTrace& trace, RecordingPosition stopPosition) {
  const double traceEnd = trace.first.Sample() + static_cast<double>(trace.samples.size());
  double from = trace.first.Sample();
  if (!trace.bits.empty()) {
    // Starts at the 40th-last bit, or the first bit when there are fewer, and never before the
    // trace itself.
    const std::size_t first = trace.bits.size() > kBitsShown ? trace.bits.size() - kBitsShown : 0;
    from = std::max<double>(from, trace.bits[first].start.Sample());
  }
  const double stop = stopPosition.Sample();
  // Extends past the stop by a third of the span before it, at least 100 samples, and never past
  // the trace's end. With from at 10 000 and the stop at 13 000, the stretch ends at 14 000.
  const double to = std::min(traceEnd, stop + std::max(100.0, (stop - from) / 3.0));
  return {from, std::max(1.0, to - from)};
}

}  // namespace

std::string SignalPicture(const RecordingAccount& account, const PieceAccount& piece, const AnalysisAttempt& attempt,
                          Language language) {
  const Words& words = language == Language::Russian ? kRussian : kEnglish;
  // Dereferenced without a check, so the caller must pass an attempt that kept a trace.
  const AnalysisTrace& trace = *attempt.trace;
  // An analysis that kept a trace always knows where it stopped.
  const RecordingPosition stop = attempt.stop.value_or(trace.first);
  const Scale scale = Shown(trace, stop);
  // The %% pairs produce a literal percent sign through FormatText. The white background rectangle
  // comes first, so everything else paints over it.
  std::string svg = FormatText(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
      "font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
      "<style>.title{font-size:15px;font-weight:bold}.label{fill:#444}.bit{text-anchor:middle;font-size:11px}"
      ".byte{text-anchor:middle;font-size:11px;fill:#1f4e79;font-weight:bold}.tick{text-anchor:middle;font-size:10px}"
      ".sample{fill:#777}</style>\n"
      "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n",
      kWidth, kHeight, kWidth, kHeight);
  // The order is the painting order: the impulses, bits and stop line are drawn over the waveform.
  svg += Title(account, piece, attempt, language);
  svg += Strip(account, scale, words);
  svg += Text(kLeft, kSignalLabelY, words.signal, " class=\"label\"");
  svg += Waveform(trace, scale);
  svg += Impulses(trace, scale);
  svg += Bits(trace, attempt.marks, scale);
  // The stop is marked only when it lies in the stretch. Its label flips to the left within 60
  // units of the plot's right edge, and it reads "end" for a good attempt.
  if (Inside(stop, scale)) {
    const double x = scale.X(stop);
    svg += FormatText("<line id=\"stop\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#d62728\" "
                      "stroke-width=\"2\"/>\n",
                      x, kBytesY - 14.0, x, kImpulsesTop + kImpulsesHeight);
    const bool nearRight = x > kLeft + kPlotWidth - 60.0;
    svg += Text(nearRight ? x - 6.0 : x + 6.0, kSignalTop + 12.0, attempt.Good() ? words.end : words.stop,
                nearRight ? " fill=\"#d62728\" text-anchor=\"end\"" : " fill=\"#d62728\"");
  }
  svg += Axis(scale, account.sampleRate);
  svg += Legend(words);
  // Closes the root element opened in the header.
  return svg + "</svg>\n";
}

}  // namespace varnetta
