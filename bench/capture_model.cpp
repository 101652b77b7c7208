// SPDX-License-Identifier: GPL-3.0-or-later
// A physical model of how a tape file reaches a WAV: the computer's port
// writes a square wave with RC edges; a recording deck pre-emphasises it,
// saturates the tape, loses treble in the head gap and the spacing at
// 4.76 cm/s, lays two tracks whose azimuth weaves; the tape adds hiss,
// dropouts and what an older recording left; the decks' motors run up at
// each file and wobble (wow, flutter, random); the playback deck
// de-emphasises; mains hum and buzz come in; the sound card couples through
// a capacitor, filters before sampling and quantises. Every stage is a
// parameter with a physical unit; one seed draws a whole chain from
// realistic ranges, and the chain is printed as a readable line.
//
// usage: capture_model OUT.wav --seed N [--chain random|clean] [--rate HZ] [--period T]
//                      [--gap SECONDS] [--set NAME=VALUE]... BIN...
// The BIN files (short layout) are written one after another, each with its
// own motor start; --set overrides one drawn parameter (names as printed).
// Randomness is mt19937's raw draws, scaled here, so a seed gives the same
// chain on every platform.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audio/WavWriter.h"
#include "tape/TapeSignalWriter.h"

namespace {

using varnetta::Signal;
constexpr double kPi = std::numbers::pi;

// Uniform draws from the seed's own stream.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : engine_(seed) {}
  double Unit() { return static_cast<double>(engine_()) / 4294967296.0; }
  double Between(double low, double high) { return low + (high - low) * Unit(); }
  bool Chance(double probability) { return Unit() < probability; }
  double Gaussian() {
    const double u = std::max(Unit(), 1e-12);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * Unit());
  }

 private:
  std::mt19937 engine_;
};

// The chain, every stage in its physical unit.
using Chain = std::map<std::string, double>;

Chain CleanChain() {
  return {{"port_rise_us", 0},   {"record_eq_us", 0},  {"saturation", 0},   {"gap_um", 0},
          {"spacing_um", 0},     {"azimuth_us", 0},    {"azimuth_weave_hz", 0}, {"hiss_snr_db", 200},
          {"dropouts_per_min", 0}, {"dropout_depth_db", 0}, {"remains_db", -200}, {"wow_pct", 0},
          {"flutter_pct", 0},    {"random_speed_pct", 0}, {"runup_s", 0},      {"runup_from", 1},
          {"hum_db", -200},      {"mains_hz", 50},     {"buzz_db", -200},   {"coupling_hz", 0},
          {"antialias", 0},      {"bits", 16},         {"mono_deck", 0},    {"inverted", 0},
          {"level_db", -6}};
}

// One realistic chain: the ranges of worn consumer equipment.
Chain RandomChain(Draws& draw) {
  Chain chain = CleanChain();
  chain["port_rise_us"] = draw.Between(5, 80);
  chain["record_eq_us"] = draw.Chance(0.5) ? 120 : 70;
  chain["saturation"] = draw.Between(0, 0.8);
  chain["gap_um"] = draw.Between(1, 4);
  chain["spacing_um"] = draw.Between(0, 3);
  chain["azimuth_us"] = draw.Between(0, 20);
  chain["azimuth_weave_hz"] = draw.Between(0.05, 0.5);
  chain["hiss_snr_db"] = draw.Between(15, 35);
  chain["dropouts_per_min"] = draw.Between(0, 10);
  chain["dropout_depth_db"] = draw.Between(6, 30);
  chain["remains_db"] = draw.Chance(0.3) ? draw.Between(-40, -20) : -200;
  const bool badTransport = draw.Chance(0.1);
  const double wobble = badTransport ? 12.0 : draw.Between(0.1, 2.0);
  chain["wow_pct"] = wobble * 0.7;
  chain["flutter_pct"] = wobble * 0.3;
  chain["random_speed_pct"] = wobble * draw.Between(0.05, 0.2);
  chain["runup_s"] = draw.Between(0, 0.5);
  chain["runup_from"] = draw.Between(0.5, 0.95);
  chain["hum_db"] = draw.Between(-30, -12);
  chain["mains_hz"] = draw.Chance(0.5) ? 50 : 60;
  chain["buzz_db"] = draw.Chance(0.3) ? draw.Between(-35, -20) : -200;
  chain["coupling_hz"] = draw.Between(5, 300);
  chain["antialias"] = 1;
  chain["bits"] = draw.Chance(0.3) ? 8 : 16;
  chain["mono_deck"] = draw.Chance(0.4) ? 1 : 0;
  chain["inverted"] = draw.Chance(0.5) ? 1 : 0;
  chain["level_db"] = draw.Between(-20, -1);
  return chain;
}

std::string Describe(const Chain& chain) {
  std::string text;
  for (const auto& [name, value] : chain) {
    char part[64];
    std::snprintf(part, sizeof part, "%s%s=%.3g", text.empty() ? "" : " ", name.c_str(), value);
    text += part;
  }
  return text;
}

// First-order sections, in the bilinear form.
struct FirstOrder {
  double b0 = 1, b1 = 0, a1 = 0;
  double x1 = 0, y1 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 - a1 * y1;
    x1 = x;
    y1 = y;
    return y;
  }
};

FirstOrder LowPass(double cornerHz, double rate) {
  const double k = std::tan(kPi * std::min(cornerHz, 0.49 * rate) / rate);
  return {k / (1 + k), k / (1 + k), (k - 1) / (1 + k)};
}

FirstOrder HighPass(double cornerHz, double rate) {
  const double k = std::tan(kPi * std::max(cornerHz, 0.01) / rate);
  return {1 / (1 + k), -1 / (1 + k), (k - 1) / (1 + k)};
}

// A shelf with a zero at zeroHz and a pole at poleHz: the record deck's
// treble boost (zero below pole) or the playback's cut (the other way).
FirstOrder Shelf(double zeroHz, double poleHz, double rate) {
  // H(s) = (1 + s/wz) / (1 + s/wp), prewarped; 1 at DC.
  const double iz = 1 / std::tan(kPi * std::min(zeroHz, 0.49 * rate) / rate);
  const double ip = 1 / std::tan(kPi * std::min(poleHz, 0.49 * rate) / rate);
  const double d = 1 + ip;
  return {(1 + iz) / d, (1 - iz) / d, (1 - ip) / d};
}

void Apply(Signal& signal, FirstOrder filter) {
  for (double& x : signal) x = filter(x);
}

// A linear-phase FIR with the magnitude response given on [0, rate/2].
std::vector<double> DesignFir(const std::vector<double>& magnitude, int taps) {
  const int half = taps / 2;
  const auto bins = static_cast<int>(magnitude.size());
  std::vector<double> h(static_cast<std::size_t>(taps));
  for (int n = -half; n <= half; ++n) {
    double sum = magnitude[0];
    for (int k = 1; k < bins; ++k) sum += 2 * magnitude[static_cast<std::size_t>(k)] * std::cos(kPi * k * n / (bins - 1));
    const double window = 0.54 + 0.46 * std::cos(kPi * n / (half + 1));
    h[static_cast<std::size_t>(n + half)] = sum / (2.0 * (bins - 1)) * window;
  }
  return h;
}

Signal Convolve(const Signal& signal, const std::vector<double>& h) {
  const auto half = static_cast<std::ptrdiff_t>(h.size() / 2);
  const auto length = static_cast<std::ptrdiff_t>(signal.size());
  Signal out(signal.size(), 0.0);
  for (std::ptrdiff_t i = 0; i < length; ++i) {
    double sum = 0;
    for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(h.size()); ++k) {
      const std::ptrdiff_t j = i + half - k;
      if (j >= 0 && j < length) sum += h[static_cast<std::size_t>(k)] * signal[static_cast<std::size_t>(j)];
    }
    out[static_cast<std::size_t>(i)] = sum;
  }
  return out;
}

// Head-gap (sinc) and spacing (exponential) losses at 4.76 cm/s.
Signal TapeLosses(const Signal& signal, double gapUm, double spacingUm, double rate) {
  constexpr double kSpeed = 0.0476;  // m/s
  constexpr int kBins = 257;
  std::vector<double> magnitude(kBins);
  for (int k = 0; k < kBins; ++k) {
    const double f = 0.5 * rate * k / (kBins - 1);
    const double wavelength = f > 0 ? kSpeed / f : 1e9;
    const double gap = gapUm * 1e-6;
    const double x = kPi * gap / wavelength;
    const double gapLoss = x < 1e-9 ? 1.0 : std::abs(std::sin(x) / x);
    const double spacingLoss = std::exp(-2 * kPi * spacingUm * 1e-6 / wavelength);
    magnitude[static_cast<std::size_t>(k)] = gapLoss * spacingLoss;
  }
  return Convolve(signal, DesignFir(magnitude, 63));
}

double Rms(const Signal& signal) {
  double sum = 0;
  std::size_t count = 0;
  for (double x : signal) {
    if (x == 0.0) continue;
    sum += x * x;
    ++count;
  }
  return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

// Reads the signal at a time-varying position (cubic interpolation).
double At(const Signal& signal, double position) {
  const auto i = static_cast<std::ptrdiff_t>(std::floor(position));
  const double f = position - static_cast<double>(i);
  auto s = [&](std::ptrdiff_t j) {
    j = std::clamp<std::ptrdiff_t>(j, 0, static_cast<std::ptrdiff_t>(signal.size()) - 1);
    return signal[static_cast<std::size_t>(j)];
  };
  const double p0 = s(i - 1), p1 = s(i), p2 = s(i + 1), p3 = s(i + 2);
  return p1 + 0.5 * f * (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
}

// The speed of the transport over time: wow, flutter, a random wobble and
// the motor's run-up after each file start.
Signal SpeedCurve(std::size_t length, const Chain& c, const std::vector<std::int64_t>& starts, double rate,
                  Draws& draw) {
  Signal speed(length, 1.0);
  const double wowPhase = draw.Between(0, 2 * kPi);
  const double flutterPhase = draw.Between(0, 2 * kPi);
  const double wowHz = draw.Between(0.5, 1.0);
  const double flutterHz = draw.Between(8, 16);
  FirstOrder randomShape = LowPass(40, rate);
  double randomScale = c.at("random_speed_pct") / 100.0 * std::sqrt(rate / 80.0);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    speed[i] = 1.0 + c.at("wow_pct") / 100.0 * std::sin(2 * kPi * wowHz * t + wowPhase) +
               c.at("flutter_pct") / 100.0 * std::sin(2 * kPi * flutterHz * t + flutterPhase) +
               randomShape(draw.Gaussian()) * randomScale;
  }
  const double runup = c.at("runup_s");
  if (runup > 0) {
    for (std::int64_t start : starts) {
      const auto first = static_cast<std::size_t>(std::max<std::int64_t>(0, start - static_cast<std::int64_t>(0.2 * rate)));
      const auto span = static_cast<std::size_t>(runup * rate);
      for (std::size_t i = 0; i < span && first + i < length; ++i) {
        const double progress = static_cast<double>(i) / static_cast<double>(span);
        speed[first + i] *= c.at("runup_from") + (1 - c.at("runup_from")) * (1 - std::pow(1 - progress, 2));
      }
    }
  }
  return speed;
}

Signal Resample(const Signal& signal, const Signal& speed) {
  Signal out;
  out.reserve(signal.size());
  double position = 0;
  for (std::size_t i = 0; position < static_cast<double>(signal.size()) - 1; ++i) {
    out.push_back(At(signal, position));
    position += speed[std::min(i, speed.size() - 1)];
  }
  return out;
}

struct Captured {
  std::vector<Signal> channels;
  std::uint32_t rate;
  int bits;
};

Captured Capture(const varnetta::TapeSignal& tape, const Chain& c, double rate, Draws& draw) {
  // The port: a square wave where the writer's half-waves are, with RC edges.
  Signal port(tape.samples.size());
  for (std::size_t i = 0; i < port.size(); ++i) {
    const double x = tape.samples[i];
    port[i] = x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
  }
  if (c.at("port_rise_us") > 0) Apply(port, LowPass(2.2 / (2 * kPi * c.at("port_rise_us") * 1e-6), rate));

  // Recording: treble boost, then the tape's saturation.
  Signal track = port;
  if (c.at("record_eq_us") > 0) {
    const double zero = 1 / (2 * kPi * c.at("record_eq_us") * 1e-6);
    Apply(track, Shelf(zero, zero * 4, rate));
  }
  const double drive = c.at("saturation");
  if (drive > 0) {
    const double peak = *std::max_element(track.begin(), track.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    const double scale = (1 + 4 * drive) / std::max(std::abs(peak), 1e-9);
    for (double& x : track) x = std::tanh(x * scale) / std::tanh(scale * std::abs(peak));
  }
  track = TapeLosses(track, c.at("gap_um"), c.at("spacing_um"), rate);

  // What an older recording left under it: a weak tone sweep.
  if (c.at("remains_db") > -150) {
    const double level = Rms(track) * std::pow(10, c.at("remains_db") / 20);
    double phase = 0;
    for (std::size_t i = 0; i < track.size(); ++i) {
      phase += 2 * kPi * (800 + 600 * std::sin(static_cast<double>(i) / rate * 0.7)) / rate;
      track[i] += level * std::sqrt(2.0) * std::sin(phase);
    }
  }

  // Dropouts: the tape leaves the head for a few milliseconds.
  const double minutes = static_cast<double>(track.size()) / rate / 60;
  const auto dropouts = static_cast<int>(std::lround(c.at("dropouts_per_min") * minutes));
  for (int d = 0; d < dropouts; ++d) {
    const auto at = static_cast<std::size_t>(draw.Unit() * static_cast<double>(track.size()));
    const auto length = static_cast<std::size_t>(draw.Between(0.005, 0.04) * rate);
    const double floor = std::pow(10, -c.at("dropout_depth_db") / 20);
    for (std::size_t i = 0; i < length && at + i < track.size(); ++i) {
      const double edge = std::min({1.0, static_cast<double>(i) / (0.25 * static_cast<double>(length)),
                                    static_cast<double>(length - i) / (0.25 * static_cast<double>(length))});
      track[at + i] *= 1 - (1 - floor) * edge;
    }
  }

  // Two tracks, the azimuth between them weaving; the transport's speed.
  const Signal speed = SpeedCurve(track.size(), c, tape.fileStarts, rate, draw);
  Signal left = Resample(track, speed);
  Signal delayed(track.size());
  const double weavePhase = draw.Between(0, 2 * kPi);
  for (std::size_t i = 0; i < track.size(); ++i) {
    const double offset = c.at("azimuth_us") * 1e-6 * rate * (0.5 + 0.5 * std::sin(2 * kPi * c.at("azimuth_weave_hz") * static_cast<double>(i) / rate + weavePhase));
    delayed[i] = At(track, static_cast<double>(i) - offset);
  }
  Signal right = Resample(delayed, speed);
  right.resize(left.size(), 0.0);
  std::vector<Signal> channels = {left, right};
  if (c.at("mono_deck") != 0) {
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = 0.5 * (left[i] + right[i]);
    channels = {left};
  }

  // Playback: the treble cut that matches the boost, hiss after the heads.
  const double signalRms = Rms(channels[0]);
  for (Signal& channel : channels) {
    if (c.at("record_eq_us") > 0) {
      const double zero = 1 / (2 * kPi * c.at("record_eq_us") * 1e-6);
      Apply(channel, Shelf(zero * 4, zero, rate));
    }
    const double hiss = signalRms * std::pow(10, -c.at("hiss_snr_db") / 20);
    FirstOrder tilt = LowPass(6000, rate);
    for (double& x : channel) x += tilt(draw.Gaussian()) * hiss * 1.6;
    // Mains: hum with harmonics, and buzz (a rectifier's narrow pulses).
    const double humLevel = signalRms * std::pow(10, c.at("hum_db") / 20);
    const double buzzLevel = signalRms * std::pow(10, c.at("buzz_db") / 20);
    const double mains = c.at("mains_hz");
    for (std::size_t i = 0; i < channel.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      double hum = 0;
      for (int h = 1; h <= 9; h += 2) hum += std::sin(2 * kPi * mains * h * t + h) / h;
      const double cycle = std::fmod(2 * mains * t, 1.0);
      channel[i] += humLevel * hum + buzzLevel * (cycle < 0.03 ? 3.0 : -0.1);
    }
    // The sound card: coupling capacitor, anti-alias filter.
    if (c.at("coupling_hz") > 0) Apply(channel, HighPass(c.at("coupling_hz"), rate));
    if (c.at("antialias") != 0) {
      Apply(channel, LowPass(0.42 * rate, rate));
      Apply(channel, LowPass(0.45 * rate, rate));
    }
    if (c.at("inverted") != 0) {
      for (double& x : channel) x = -x;
    }
  }
  double peak = 1e-9;
  for (const Signal& channel : channels) {
    for (double x : channel) peak = std::max(peak, std::abs(x));
  }
  const double gain = std::pow(10, c.at("level_db") / 20) / peak;
  for (Signal& channel : channels) {
    for (double& x : channel) x *= gain;
  }
  return {channels, static_cast<std::uint32_t>(rate), static_cast<int>(c.at("bits"))};
}

std::optional<std::vector<std::uint8_t>> ReadBin(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT.wav --seed N [--chain random|clean] [--rate HZ] [--period T] "
                         "[--gap SECONDS] [--set NAME=VALUE]... BIN...\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  std::uint32_t seed = 1;
  std::string chainKind = "random";
  double rate = 44100;
  double period = 16;
  double gap = 1.0;
  std::vector<std::pair<std::string, double>> overrides;
  std::vector<std::string> bins;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seed" && hasValue) {
      seed = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (arg == "--chain" && hasValue) {
      chainKind = argv[++i];
    } else if (arg == "--rate" && hasValue) {
      rate = std::stod(argv[++i]);
    } else if (arg == "--period" && hasValue) {
      period = std::stod(argv[++i]);
    } else if (arg == "--gap" && hasValue) {
      gap = std::stod(argv[++i]);
    } else if (arg == "--set" && hasValue) {
      const std::string setting = argv[++i];
      const std::size_t equals = setting.find('=');
      if (equals == std::string::npos) return 2;
      overrides.emplace_back(setting.substr(0, equals), std::stod(setting.substr(equals + 1)));
    } else {
      bins.emplace_back(arg);
    }
  }
  std::vector<varnetta::TapeRecord> records;
  for (const std::string& path : bins) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadBin(path);
    if (!bytes || bytes->size() < 4) {
      std::fprintf(stderr, "capture_model: %s: not a short-layout .bin\n", path.c_str());
      return 1;
    }
    varnetta::TapeRecord record;
    record.address = static_cast<std::uint16_t>((*bytes)[0] | ((*bytes)[1] << 8));
    record.data.assign(bytes->begin() + 4, bytes->end());
    const std::string stem = path.substr(path.find_last_of('/') + 1, path.rfind('.') - path.find_last_of('/') - 1);
    record.name.fill(' ');
    std::copy_n(stem.begin(), std::min(stem.size(), record.name.size()), record.name.begin());
    records.push_back(std::move(record));
  }
  Draws draw(seed);
  Chain chain = chainKind == "clean" ? CleanChain() : RandomChain(draw);
  for (const auto& [name, value] : overrides) {
    if (!chain.contains(name)) {
      std::fprintf(stderr, "capture_model: no stage %s\n", name.c_str());
      return 2;
    }
    chain[name] = value;
  }
  varnetta::TapeSignalOptions options;
  options.period = period;
  options.leadingSilence = static_cast<std::int64_t>(0.5 * rate);
  options.trailingSilence = static_cast<std::int64_t>(0.5 * rate);
  options.gapSilence = static_cast<std::int64_t>(gap * rate);
  const std::optional<varnetta::TapeSignal> tape = varnetta::WriteTapeSignal(records, options);
  if (!tape) return 1;
  const Captured captured = Capture(*tape, chain, rate, draw);
  std::string error;
  const auto format = captured.bits == 8 ? varnetta::WavSampleFormat::Pcm8 : varnetta::WavSampleFormat::Pcm16;
  if (!varnetta::WriteWavFile(output, captured.channels, captured.rate, format, error)) {
    std::fprintf(stderr, "capture_model: %s\n", error.c_str());
    return 1;
  }
  std::printf("seed %u: %s\n", seed, Describe(chain).c_str());
  return 0;
}
