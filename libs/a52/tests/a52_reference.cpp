/*
 * Makes AC-3 test streams with ffmpeg, cuts them into frames, and turns the same frames into
 * 16-bit stereo by way of liba52, ffmpeg and this library, so that the results can be compared
 * sample by sample. The two outside decoders deliver separate channels, which pass through one
 * double-precision mixdown here that imitates the library's own gains and rounding. The header
 * reader supplies that mixdown with the channel mode and mix levels, and the flag rewriter with
 * the bit where the first audio block starts. Failures show as empty or shorter vectors.
 */
#include "a52_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

extern "C" {
#include <a52dec/a52.h>
}

#include "a52_frame.h"
#include "zarva52.h"
#include "zarvtest/tools.h"

// An unknown name gives 0, which both encoders answer with an empty stream before ffmpeg is run.
static int channels_of_layout(const std::string& layout) {
  static const std::pair<const char*, int> LAYOUTS[] = {{"mono", 1}, {"stereo", 2}, {"3.0", 3}, {"2.1", 3},
                                                        {"3.1", 4},  {"quad", 4},   {"5.0", 5}, {"5.1", 6}};
  for (const auto& [name, n] : LAYOUTS)
    if (layout == name) return n;
  return 0;
}

bytes encode_ac3(const std::string& dir, const std::string& layout, int rate, int kbps, double seconds,
                 const std::string& extra) {
  // Tones, a sweep and noise in different channels, so that a channel
  // mixed with the wrong gain or sign shows in the output.
  static const char* SIGNALS[] = {
      "0.5*sin(2*PI*440*t)+0.1*sin(2*PI*7000*t)", "0.4*sin(2*PI*(200+2000*t)*t)", "0.3*sin(2*PI*1000*t)*sin(2*PI*2*t)",
      "0.2*(random(0)-0.5)+0.2*sin(2*PI*300*t)",  "0.3*sin(2*PI*3500*t)",         "0.5*sin(2*PI*60*t)"};
  const int channels = channels_of_layout(layout);
  if (channels == 0) return {};
  const std::string path = dir + "/stream.ac3";
  // One expression per channel, joined by the "|" that aevalsrc expects: "stereo" takes the first
  // two signals, "5.1" all six.
  std::string exprs;
  for (int c = 0; c < channels; ++c) exprs += std::string(c ? "|" : "") + SIGNALS[c];
  const std::string args = "-f lavfi -i \"aevalsrc=exprs=" + exprs + ":s=" + std::to_string(rate) +
                           ":d=" + std::to_string(seconds) + ":c=" + layout + "\" -c:a ac3 -b:a " +
                           std::to_string(kbps) + "k " + extra + " -f ac3 " + path;
  if (!zarvtest::run_ffmpeg(args)) return {};
  return zarvtest::read_file(path);
}

// Each channel is a sine at its own multiple of 220 Hz plus pink noise with its own seed, so no
// two channels carry the same signal.
bytes encode_noisy_ac3(const std::string& dir, const std::string& layout, int rate, int kbps, double seconds) {
  const int channels = channels_of_layout(layout);
  if (channels == 0) return {};
  const std::string path = dir + "/noisy.ac3";
  const std::string r = std::to_string(rate), d = std::to_string(seconds);
  std::string inputs, graph, joined;
  // Channel c owns two ffmpeg inputs, 2c for the sine and 2c + 1 for the noise; their mix is
  // labelled [c0], [c1] and so on for the join. normalize=0 keeps amix from scaling the inputs
  // down.
  for (int c = 0; c < channels; ++c) {
    const std::string n = std::to_string(c);
    inputs += " -f lavfi -i \"sine=frequency=" + std::to_string(220 * (c + 1)) + ":sample_rate=" + r +
              ":duration=" + d + "\" -f lavfi -i \"anoisesrc=color=pink:amplitude=0.1:seed=" + std::to_string(7 + c) +
              ":sample_rate=" + r + ":duration=" + d + "\"";
    graph += "[" + std::to_string(2 * c) + "][" + std::to_string(2 * c + 1) + "]amix=inputs=2:normalize=0[c" + n + "];";
    joined += "[c" + n + "]";
  }
  graph += joined + "join=inputs=" + std::to_string(channels) + ":channel_layout=" + layout;
  // With one channel the labelled graph is replaced by a plain mix of the two inputs, with no
  // join.
  if (channels == 1) graph = "[0][1]amix=inputs=2:normalize=0";
  if (!zarvtest::run_ffmpeg(inputs + " -filter_complex \"" + graph + "\" -c:a ac3 -b:a " + std::to_string(kbps) +
                            "k -f ac3 " + path))
    return {};
  return zarvtest::read_file(path);
}

// Frame size in bytes, 0 for codes outside the table. At 44.1 kHz the size is rounded down to
// whole words and the odd code adds one: codes 30 and 31 (448 kbps) give 975 and 976 words, so
// 1950 and 1952 bytes; at 48 kHz both give 1792.
static int frame_bytes(int fscod, int frmsizecod) {
  static const int kbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
  if (frmsizecod > 37) return 0;
  const int k = kbps[frmsizecod / 2];
  if (fscod == 0) return k * 4;
  if (fscod == 2) return k * 6;
  if (fscod == 1) return (k * 1536 * 1000 / (44100 * 16) + (frmsizecod & 1)) * 2;
  return 0;
}

// Frames must follow each other without gaps. The walk ends at the first position without a sync
// word, with an unknown size or with a frame cut short, so an incomplete tail is dropped.
std::vector<bytes> split_frames(const bytes& s) {
  std::vector<bytes> frames;
  std::size_t pos = 0;
  // Six bytes must remain because the size codes sit in byte 4, behind the sync word and a CRC
  // word.
  while (pos + 6 <= s.size() && s[pos] == 0x0B && s[pos + 1] == 0x77) {
    const int size = frame_bytes(s[pos + 4] >> 6, s[pos + 4] & 63);
    if (size == 0 || pos + static_cast<std::size_t>(size) > s.size()) break;
    frames.emplace_back(s.begin() + static_cast<long>(pos), s.begin() + static_cast<long>(pos) + size);
    pos += static_cast<std::size_t>(size);
  }
  return frames;
}

namespace {
// Reads bits from the most significant end, independently of the library's bit_reader. It keeps
// only a reference, so the frame must outlive it.
struct test_bits {
  const bytes& b;
  int pos = 0;
  unsigned get(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i, ++pos) {
      const std::size_t byte = static_cast<std::size_t>(pos >> 3);
      // Past the end the bits read as 0 while pos still advances, so a short frame gives zero
      // fields instead of an access out of range.
      v = (v << 1) | (byte < b.size() ? (b[byte] >> (7 - (pos & 7))) & 1u : 0u);
    }
    return v;
  }
};
}  // namespace

frame_header read_header(const bytes& frame) {
  frame_header h;
  test_bits r{frame};
  // The 16-bit sync word and the first 16-bit CRC.
  r.get(32);
  h.fscod = static_cast<int>(r.get(2));
  h.frmsizecod = static_cast<int>(r.get(6));
  r.get(8);  // bsid, bsmod
  h.acmod = static_cast<int>(r.get(3));
  // The centre level is sent only in modes 3, 5 and 7, the surround level only in modes 4 to 7.
  // Other modes keep the initial values of frame_header, and mix_block still uses cmixlev in modes
  // 0 and 1.
  if ((h.acmod & 1) && h.acmod != 1) h.cmixlev = static_cast<int>(r.get(2));
  if (h.acmod & 4) h.surmixlev = static_cast<int>(r.get(2));
  if (h.acmod == 2) r.get(2);
  h.lfeon = static_cast<int>(r.get(1));
  // Mode 0 holds two independent mono programmes, so this group of a fixed field and three
  // optional ones comes twice.
  for (int p = 0; p < (h.acmod == 0 ? 2 : 1); ++p) {
    r.get(5);
    if (r.get(1)) r.get(8);
    if (r.get(1)) r.get(8);
    if (r.get(1)) r.get(7);
  }
  r.get(2);
  if (r.get(1)) r.get(14);
  if (r.get(1)) r.get(14);
  // The right side of += is evaluated first in C++17, so pos already includes the six length bits
  // when the skip is added. A length of 3 skips 4 bytes, 32 bits.
  if (r.get(1)) r.pos += (static_cast<int>(r.get(6)) + 1) * 8;
  h.first_block_bit = r.pos;
  return h;
}

// The full-bandwidth channels of each audio coding mode.
static int front_channels(int acmod) {
  static const int channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
  return channels[acmod];
}

// The library's mixdown, in double precision, from one block of channels
// (in the stream's order, LFE last).
static void mix_block(const frame_header& h, const float* const* ch, std::vector<std::int16_t>& out) {
  static const double clevs[4] = {0.7071068, 0.5956621, 0.5, 0.5956621};
  static const double slevs[4] = {0.7071068, 0.5, 0.0, 1.0};
  const double front = 32000, centre = clevs[h.cmixlev] * 32000, sur = slevs[h.surmixlev] * 32000;
  const double lfe_gain = 71554.17, mono = clevs[h.cmixlev] * 0.7071068 * 32000;
  const int nf = front_channels(h.acmod);
  // Each product is truncated toward zero before the sums, so two terms of 0.9 add up to 0, not 1.
  // Summing first and truncating once would give different samples.
  auto t = [](double g, double x) { return static_cast<long>(std::trunc(g * x)); };
  auto sat = [](long v) { return static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L)); };
  for (int i = 0; i < 256; ++i) {
    const long e = h.lfeon ? t(lfe_gain, ch[nf][i]) : 0;
    long l = 0, r = 0, terms = 1;
    switch (h.acmod) {
      case 0:
        l = t(centre, ch[0][i]);
        r = t(centre, ch[1][i]);
        break;
      case 1: l = r = t(mono, ch[0][i]); break;
      case 2:
        l = t(front, ch[0][i]);
        r = t(front, ch[1][i]);
        break;
      case 3:
        l = t(front, ch[0][i]) + t(centre, ch[1][i]);
        r = t(front, ch[2][i]) + t(centre, ch[1][i]);
        terms = 2;
        break;
      case 4:
        // Surround enters left and right with opposite signs; a single surround channel is first
        // scaled by 0.7071068.
        l = t(front, ch[0][i]) - t(sur, ch[2][i] * 0.7071068);
        r = t(front, ch[1][i]) + t(sur, ch[2][i] * 0.7071068);
        terms = 2;
        break;
      case 5:
        l = t(front, ch[0][i]) + t(centre, ch[1][i]) - t(sur, ch[3][i] * 0.7071068);
        r = t(front, ch[2][i]) + t(centre, ch[1][i]) + t(sur, ch[3][i] * 0.7071068);
        terms = 2;
        break;
      case 6:
        l = t(front, ch[0][i]) - t(sur, ch[2][i] + ch[3][i]);
        r = t(front, ch[1][i]) + t(sur, ch[2][i] + ch[3][i]);
        terms = 2;
        break;
      default:
        l = t(front, ch[0][i]) + t(centre, ch[1][i]) - t(sur, ch[3][i] + ch[4][i]);
        r = t(front, ch[2][i]) + t(centre, ch[1][i]) + t(sur, ch[3][i] + ch[4][i]);
        terms = 2;
        break;
    }
    // Sums of several channels, and any mode with an LFE channel, are divided by 4 with halves
    // rounded up: 10 becomes 3 and -10 becomes -2. Modes 0 to 2 without LFE keep their full level.
    if (terms > 1 || h.lfeon) {
      l = (l + e + 2) >> 2;
      r = (r + e + 2) >> 2;
    }
    out.push_back(sat(l));
    out.push_back(sat(r));
  }
}

// liba52's current block mixed down: liba52 puts LFE first, the mixdown
// takes it last.
static void mix_liba52_block(a52_state_t* state, const frame_header& h, std::vector<std::int16_t>& out) {
  // The samples lie channel after channel, 256 each. The pointers below compile only when liba52's
  // sample_t is float.
  const sample_t* s = a52_samples(state);
  const int nf = front_channels(h.acmod);
  const int first = h.lfeon ? 1 : 0;
  const float* ch[6];
  for (int c = 0; c < nf; ++c) ch[c] = s + 256 * (first + c);
  if (h.lfeon) ch[nf] = s;
  mix_block(h, ch, out);
}

// One state serves all frames, so the overlap of each frame's last block carries into the next
// frame.
std::vector<std::int16_t> liba52_downmix(const std::vector<bytes>& frames) {
  std::vector<std::int16_t> out;
  a52_state_t* state = a52_init(0);
  // Null arguments turn off dynamic range compression, which the mixdown does not model.
  a52_dynrng(state, nullptr, nullptr);
  for (const bytes& f : frames) {
    bytes copy = f;
    int flags = 0, rate = 0, bitrate = 0;
    if (a52_syncinfo(copy.data(), &flags, &rate, &bitrate) <= 0) continue;
    const frame_header h = read_header(f);
    flags &= A52_CHANNEL_MASK | A52_LFE;  // the stream's own channels
    sample_t level = 1;
    if (a52_frame(state, copy.data(), &flags, &level, 0) != 0) continue;
    for (int blk = 0; blk < 6; ++blk) {
      // A failing block ends its frame: the blocks before it stay in the output and decoding goes
      // on with the next frame.
      if (a52_block(state) != 0) break;
      mix_liba52_block(state, h, out);
    }
  }
  a52_free(state);
  return out;
}

// Where ffmpeg puts each channel of the stream (in the stream's order, LFE
// last): its output is ordered by the channels' speaker positions, front
// left, front right, centre, LFE, back centre, side left, side right.
static std::vector<int> ffmpeg_positions(const frame_header& h) {
  // The values are ranks in ffmpeg's output order, so their sequence matters.
  enum { FL, FR, FC, LFE, BC, SL, SR };
  static const std::vector<int> SPEAKERS[8] = {
      {FL, FR}, {FC}, {FL, FR}, {FL, FC, FR}, {FL, FR, BC}, {FL, FC, FR, BC}, {FL, FR, SL, SR}, {FL, FC, FR, SL, SR}};
  std::vector<int> speakers = SPEAKERS[h.acmod];
  if (h.lfeon) speakers.push_back(LFE);
  std::vector<int> positions;
  // A channel's position is the number of present speakers with a lower rank. For mode 7 with LFE,
  // the stream order FL, FC, FR, SL, SR, LFE gives 0, 2, 1, 4, 5, 3.
  for (int s : speakers)
    positions.push_back(
        static_cast<int>(std::count_if(speakers.begin(), speakers.end(), [s](int o) { return o < s; })));
  return positions;
}

std::vector<std::int16_t> ffmpeg_downmix(const std::string& dir, const std::vector<bytes>& frames) {
  std::vector<std::int16_t> out;
  if (frames.empty()) return out;
  bytes stream;
  for (const bytes& f : frames) stream.insert(stream.end(), f.begin(), f.end());
  const std::string in = dir + "/ffmpeg_in.ac3", decoded = dir + "/ffmpeg_out.f32";
  zarvtest::write_file(in, stream);
  if (!zarvtest::run_ffmpeg("-drc_scale 0 -i " + in + " -f f32le -c:a pcm_f32le " + decoded)) return out;
  const bytes raw = zarvtest::read_file(decoded);
  // The first frame's header governs the whole output, so all frames must share its mode, LFE
  // setting and mix levels.
  const frame_header h = read_header(frames[0]);
  const std::vector<int> position = ffmpeg_positions(h);
  const std::size_t channels = position.size();
  std::vector<float> samples(raw.size() / sizeof(float));
  std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
  std::vector<float> block(channels * 256);
  const float* ch[6];
  // Sorts ffmpeg's interleaved samples into separate channels, 256 at a time; an incomplete last
  // block is left out.
  for (std::size_t first = 0; first + 256 * channels <= samples.size(); first += 256 * channels) {
    for (std::size_t c = 0; c < channels; ++c) {
      for (std::size_t i = 0; i < 256; ++i) block[256 * c + i] = samples[first + i * channels + position[c]];
      ch[c] = &block[256 * c];
    }
    mix_block(h, ch, out);
  }
  return out;
}

std::vector<std::int16_t> liba52_first_block(const bytes& frame) {
  std::vector<std::int16_t> out;
  bytes copy = frame;
  // Zeros pad a short frame beyond 3840 bytes, the largest size in the table (640 kbps at 32 kHz),
  // so liba52 does not read past the buffer when the frame is truncated.
  copy.resize(std::max<std::size_t>(copy.size(), 4096), 0);
  int flags = 0, rate = 0, bitrate = 0;
  if (a52_syncinfo(copy.data(), &flags, &rate, &bitrate) <= 0) return out;
  a52_state_t* state = a52_init(0);
  a52_dynrng(state, nullptr, nullptr);
  const frame_header h = read_header(frame);
  flags &= A52_CHANNEL_MASK | A52_LFE;
  sample_t level = 1;
  if (a52_frame(state, copy.data(), &flags, &level, 0) == 0 && a52_block(state) == 0) mix_liba52_block(state, h, out);
  a52_free(state);
  return out;
}

// A new decoder means no overlap from earlier data, matching the new state in liba52_first_block.
// The result is empty when no sync word is found or the block is stopped.
std::vector<std::int16_t> zarva52_first_block(const bytes& frame) {
  a52::bit_reader bits;
  a52::frame_decoder decoder;
  bits.load(frame.data(), static_cast<int>(frame.size()));
  std::vector<std::int16_t> out(512);
  if (!decoder.start_frame(bits) || !decoder.decode_block(bits, out.data())) out.clear();
  return out;
}

// Clears the dither flags of each block, so that the output does not depend on a decoder's own
// random sequence, and on request sets some block switch flags. Bits are replaced in place, so
// frame sizes stay the same.
void rewrite_block_flags(std::vector<bytes>& frames, bool switch_blocks) {
  auto set_bit = [](bytes& f, long bit, bool on) {
    const auto mask = static_cast<std::uint8_t>(0x80 >> (bit & 7));
    if (on)
      f[static_cast<std::size_t>(bit >> 3)] |= mask;
    else
      f[static_cast<std::size_t>(bit >> 3)] &= static_cast<std::uint8_t>(~mask);
  };
  for (bytes& f : frames) {
    const frame_header h = read_header(f);
    const int nf = front_channels(h.acmod);
    a52::bit_reader bits;
    a52::frame_decoder decoder;
    bits.load(f.data(), static_cast<int>(f.size()));
    if (!decoder.start_frame(bits)) continue;
    long block_start = h.first_block_bit;
    std::int16_t stereo[512];
    for (int b = 0; b < 6; ++b) {
      for (int c = 0; c < nf; ++c) {
        // A block opens with one switch flag per full-bandwidth channel, followed by one dither
        // flag per channel.
        set_bit(f, block_start + nf + c, false);
        // The pattern moves with the block: block 0 switches channels 0 and 3, block 1 channel 2,
        // block 2 channels 1 and 4. Switch flags the encoder set elsewhere remain.
        if (switch_blocks && (b + c) % 3 == 0) set_bit(f, block_start + c, true);
      }
      // The length of a block is known only by parsing it, so the library decodes it to find where
      // the next one starts. A stopped block leaves the later ones unchanged.
      if (!decoder.decode_block(bits, stereo)) break;
      block_start = bits.consumed();
    }
  }
}

std::vector<std::int16_t> zarva52_decode(const std::vector<bytes>& frames) {
  std::vector<std::int16_t> out;
  ac3buf_init(0, 1);
  // Larger than one 32768-byte piece of the output stage.
  std::vector<unsigned char> pcm(50000);
  for (const bytes& f : frames) {
    int len = 0;
    ac3buf_readdata(f.data(), static_cast<int>(f.size()), pcm.data(), 50000, &len);
    for (int i = 0; i + 1 < len; i += 2) out.push_back(static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8)));
  }
  ac3buf_close();
  return out;
}

// Only the length common to both is compared, so the caller should look at compared as well as at
// the differences.
comparison compare(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& ref) {
  comparison c;
  c.compared = std::min(ours.size(), ref.size());
  double err = 0, sig = 0;
  for (std::size_t i = 0; i < c.compared; ++i) {
    const int d = ours[i] - ref[i];
    c.max_diff = std::max(c.max_diff, std::abs(d));
    // Squared as double: a difference of 65535 would overflow int.
    err += double(d) * d;
    sig += double(ref[i]) * ref[i];
  }
  // The floors avoid a division by zero and the logarithm of zero. Two empty or silent inputs
  // therefore give 90 dB, not infinity.
  c.snr_db = 10 * std::log10(std::max(sig, 1.0) / std::max(err, 1e-9));
  return c;
}
