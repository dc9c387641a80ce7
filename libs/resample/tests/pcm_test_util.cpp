/*
 * Turns integer samples into little-endian 16-bit PCM bytes and back, makes sines, drives a
 * conversion stream over a whole input, and measures the strongest tone in the result. A signal
 * test chains these steps: sine16, to_bytes16, convert_all, from_bytes16, analyse_tone. Samples
 * travel between the steps as plain int, so a test can add signals before packing them. The
 * helpers keep no state of their own, but the stream given to convert_all does and must be
 * initialised first.
 */
#include "pcm_test_util.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavutil/tx.h>
}

namespace pcmtest {

std::vector<unsigned char> to_bytes16(const std::vector<int>& samples) {
  std::vector<unsigned char> b(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The casts keep the low 16 bits, so a value outside -32768..32767 wraps. -2 becomes 0xFFFE
    // and is stored as FE FF.
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(samples[i]));
    b[2 * i] = static_cast<unsigned char>(u & 0xFF);
    b[2 * i + 1] = static_cast<unsigned char>(u >> 8);
  }
  return b;
}

std::vector<int> from_bytes16(const std::vector<unsigned char>& bytes) {
  // The division drops an odd last byte.
  std::vector<int> s(bytes.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return s;
}

std::vector<int> sine16(double freq, double rate, double amplitude, int frames, int channels,
                        const std::vector<double>& phase) {
  std::vector<int> s(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < channels; ++ch) {
      const double ph = ch < static_cast<int>(phase.size()) ? phase[ch] : 0.0;
      s[static_cast<std::size_t>(i) * channels + ch] =
          static_cast<int>(std::lround(amplitude * std::sin(2 * std::numbers::pi * freq * i / rate + ph)));
    }
  }
  return s;
}

std::vector<unsigned char> convert_all(Czarvpcmchange& s, const std::vector<unsigned char>& input, int init_result,
                                       int chunk_bytes) {
  std::vector<unsigned char> out;
  std::vector<unsigned char> buf(static_cast<std::size_t>(8) * init_result);
  // Each chunk is offered to the stream once, so a chunk that does not fit its FIFO loses the
  // rest. This matters most with chunk_bytes 0, where the whole input is one chunk.
  const std::size_t chunk = chunk_bytes > 0 ? static_cast<std::size_t>(chunk_bytes) : input.size();
  for (std::size_t pos = 0; pos < input.size(); pos += chunk) {
    const std::size_t len = std::min(chunk, input.size() - pos);
    auto* in = const_cast<unsigned char*>(input.data() + pos);
    int in_len = static_cast<int>(len);
    // Keep converting while blocks come out: a chunk may hold more blocks
    // than one out buffer.
    for (;;) {
      const int got = s.pcm_change(in, in_len, buf.data(), static_cast<int>(buf.size()), true);
      out.insert(out.end(), buf.begin(), buf.begin() + got);
      if (got == 0) break;
      // The chunk is already in the stream; further rounds only drain it. Input short of a full
      // block stays inside and is not returned.
      in_len = 0;
    }
  }
  return out;
}

tone_report analyse_tone(const std::vector<int>& samples, int channels, int channel, int first, int length,
                         double rate) {
  if (static_cast<std::size_t>(first + length) * channels > samples.size())
    throw std::runtime_error("too few samples for the analysis");
  std::vector<AVComplexDouble> in(length), out(length);
  double wsum2 = 0.0;
  for (int i = 0; i < length; ++i) {
    const double a = 2 * std::numbers::pi * i / length;
    const double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
    wsum2 += w * w;
    in[i].re = w * samples[static_cast<std::size_t>(first + i) * channels + channel];
    in[i].im = 0.0;
  }
  AVTXContext* ctx = nullptr;
  av_tx_fn fft = nullptr;
  double scale = 1.0;
  if (av_tx_init(&ctx, &fft, AV_TX_DOUBLE_FFT, 0, length, &scale, 0) < 0) throw std::runtime_error("av_tx_init");
  fft(ctx, out.data(), in.data(), sizeof(AVComplexDouble));
  av_tx_uninit(&ctx);

  const int half = length / 2;
  std::vector<double> power(half + 1);
  for (int k = 0; k <= half; ++k) power[k] = out[k].re * out[k].re + out[k].im * out[k].im;
  // The search starts at bin 1 so that a DC offset cannot be taken for the tone.
  const int peak = static_cast<int>(std::max_element(power.begin() + 1, power.end()) - power.begin());
  // Parabolic interpolation of the log magnitudes around the peak.
  double offset = 0.0;
  if (peak > 0 && peak < half) {
    const double l = std::log(power[peak - 1]), c = std::log(power[peak]), r = std::log(power[peak + 1]);
    // The vertex of the parabola through three points, in bins: logs 1, 3, 2 give 0.5 * -1 / -3,
    // about 0.17 towards the higher neighbour.
    offset = 0.5 * (l - r) / (l - 2 * c + r);
  }
  // The window spreads a tone over about 4 bins to each side; 6 keeps that skirt out of the spur
  // search.
  constexpr int lobe = 6;
  double lobe_power = 0.0;
  double spur = 0.0;
  for (int k = 0; k <= half; ++k) {
    if (std::abs(k - peak) <= lobe)
      lobe_power += power[k];
    else
      spur = std::max(spur, power[k]);
  }
  tone_report r;
  r.freq = (peak + offset) * rate / length;
  // By Parseval a windowed sine of amplitude A has power A * A * length * wsum2 / 4 in this half
  // of the spectrum; solved for A.
  r.amplitude = std::sqrt(4.0 * lobe_power / (static_cast<double>(length) * wsum2));
  // The floor keeps the logarithm finite when the other bins are all zero.
  r.spur_db = 10.0 * std::log10(std::max(spur, 1e-300) / power[peak]);
  return r;
}

}  // namespace pcmtest
