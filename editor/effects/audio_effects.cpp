/*
 * Processes a block of samples in place, with aeffect_apply choosing the arithmetic by the
 * record's kind. A long sound can be fed in successive blocks: pos and range_len place a block
 * within a fade, and the FIR kinds carry their past in the caller's histories. The voice filter
 * instead keeps its past in process-wide memories behind a lock, so voice_filter_reset is needed
 * before an unrelated sound. Computed samples go through saturate, which brings them back into 16
 * bits.
 */
#include "effects/audio_effects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// Atomic so that the hook can be installed while another thread is applying effects.
std::atomic<aeffect_zarvmix_change_fn> g_zarvmix_change{nullptr};

// The voice filter's memories, shared by every caller of the process; the
// lock keeps concurrent previews and renders from tearing them.
struct voice_memory {
  // x holds inputs and y outputs; 0 is the current frame, 1 and 2 the frames before it. g_voice[0]
  // is the left channel, g_voice[1] the right.
  float x0, x1, x2, y0, y1, y2;
};
std::mutex g_voice_lock;
voice_memory g_voice[2] = {};

// Drops the fraction toward zero, then clamps: -1.9 becomes -1 and 40000 becomes 32767. NaN is
// caught first because converting it to short is undefined.
short saturate(double v) {
  if (!(v == v)) return 0;  // NaN
  v = std::trunc(v);
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return static_cast<short>(v);
}

// 10^((p - 20) / 20), snapped to exactly 1 near unity.
double level_gain(double db) {
  // -20 dB gives 0.1 and 20 dB gives 10. One dB either way gives about 1.122 or 0.891, both
  // outside the band, so among whole decibels only 0 snaps to 1.
  const double g = std::pow(10.0, db * 0.05);
  return (g > 0.95 && g < 1.05) ? 1.0 : g;
}

void scale(short& s, double g) {
  if (g != 1.0) s = saturate(g * s);
}

void fade(short* pcm, int frames, int step, unsigned start_frame, double (*gain)(unsigned, const void*),
          const void* ctx) {
  for (int i = 0; i < frames; ++i) {
    // The gain depends on the frame's place in the whole range, not in the block, so a fade
    // continues smoothly across blocks. A negative gain means leave the frame untouched.
    const double g = gain(start_frame + static_cast<unsigned>(i), ctx);
    if (g < 0) continue;
    for (int c = 0; c < step; ++c) pcm[i * step + c] = saturate(g * pcm[i * step + c]);
  }
}

struct fade_in_ctx {
  unsigned F;
};
struct fade_out_ctx {
  long long L, D, F;
};

void fir(short* pcm, int count, int step, const double* taps, int n, double* hist) {
  for (int i = 0; i < count; ++i) {
    short& s = pcm[i * step];
    // hist[0] is the newest sample. The ranges overlap, so the shift must copy from the back.
    std::copy_backward(hist, hist + n - 1, hist + n);
    hist[0] = s;
    double sum = 0;
    // The running sum is cut to a whole number after every tap, so the tap order affects the
    // result.
    for (int k = 0; k < n; ++k) sum = std::trunc(taps[k] * hist[k] + sum);
    s = saturate(sum);
  }
}

void voice_filter(short* pcm, int frames, int rate, int corner, int strength) {
  if (rate <= 0 || corner <= 0) return;
  float a[3], b[2];
  voice_filter_design(static_cast<float>(rate), static_cast<float>(corner), static_cast<float>(strength), a, b);
  const float g = static_cast<float>(std::pow(10.0, -0.05 * strength));
  std::lock_guard<std::mutex> lock(g_voice_lock);
  for (int i = 0; i < frames; ++i) {
    float low[2], in[2];
    for (int c = 0; c < 2; ++c) {
      voice_memory& m = g_voice[c];
      in[c] = pcm[2 * i + c];
      m.x0 = in[c];
      m.y0 = a[0] * m.x0 + a[1] * m.x1 + a[2] * m.x2 - b[0] * m.y1 - b[1] * m.y2;
      low[c] = g * m.y0;
    }
    // What lies above the low band is subtracted crosswise, so sound equal in both channels
    // cancels there: inputs of 1000 with lows of 200 leave 200 on each side.
    const float high_l = in[0] - low[0], high_r = in[1] - low[1];
    pcm[2 * i] = saturate(high_l - high_r + low[0]);
    pcm[2 * i + 1] = saturate(high_r - high_l + low[1]);
    for (voice_memory& m : g_voice) {
      m.x2 = m.x1, m.x1 = m.x0;
      m.y2 = m.y1, m.y1 = m.y0;
    }
  }
}

}  // namespace

void aeffect_set_zarvmix_change(aeffect_zarvmix_change_fn fn) { g_zarvmix_change = fn; }

void voice_filter_reset() {
  std::lock_guard<std::mutex> lock(g_voice_lock);
  g_voice[0] = g_voice[1] = voice_memory{};
}

void voice_filter_design(float rate, float f, float s, float* a, float* b) {
  // Second-order low-pass by the bilinear transform. The coefficients give a constant input a gain
  // of 1; rate and f must be positive, which voice_filter checks.
  const float c = static_cast<float>(1.0 / std::tan(3.141592654 * f / rate));
  const float d = static_cast<float>(c * std::sqrt(2.0) * std::pow(10.0, -0.1 * s));
  const float a0 = 1.0f / (1.0f + d + c * c);
  a[0] = a0;
  a[1] = 2 * a0;
  a[2] = a0;
  b[0] = 2 * a0 * (1 - c * c);
  b[1] = a0 * (1 - d + c * c);
}

int aeffect_apply(aeffect_rec e, short* pcm, int bytes, int pos, int range_len, const double* taps, int tap_count,
                  double* hist_left, double* hist_right, int sample_rate, int channels) {
  if (!pcm || bytes <= 0) return 0;
  const bool stereo = channels == 2;
  const int step = stereo ? 2 : 1;
  const int frames = bytes / (2 * step);
  // Bytes to frames: 176400 bytes of stereo are 44100 frames.
  const unsigned pos_f = static_cast<unsigned>(pos) / static_cast<unsigned>(2 * step);
  switch (e.kind) {
    case AEFFECT_VOLUME: {
      const double gl = level_gain(e.p1 - 20), gr = level_gain(e.p2 - 20);
      for (int i = 0; i < frames; ++i) {
        scale(pcm[i * step], gl);
        if (stereo) scale(pcm[i * step + 1], gr);
      }
      return bytes;
    }
    case AEFFECT_INVERT:
      // -32768 stays as it is because 32768 does not fit in a short.
      for (int i = 0; i < bytes / 2; ++i)
        if (pcm[i] != -32768) pcm[i] = static_cast<short>(-pcm[i]);
      return bytes;
    case AEFFECT_FADE_IN: {
      const fade_in_ctx ctx{static_cast<unsigned>(e.p1) / static_cast<unsigned>(2 * step)};
      if (ctx.F >= 1)
        fade(
            pcm, frames, step, pos_f,
            [](unsigned t, const void* c) {
              // With F = 4 the gains are 0, 0.25, 0.5 and 0.75; later frames stay unchanged.
              const unsigned F = static_cast<const fade_in_ctx*>(c)->F;
              return t < F ? static_cast<double>(t) / F : -1.0;
            },
            &ctx);
      return bytes;
    }
    case AEFFECT_FADE_OUT: {
      const unsigned div = static_cast<unsigned>(2 * step);
      // In stereo, a range of 1000000 with p1 118000 gives L 250000, D 220500 and F 29500; frame
      // 139750 then gets a gain of 0.5.
      const fade_out_ctx ctx{static_cast<unsigned>(range_len) / div, static_cast<unsigned>(range_len - e.p1) / div,
                             static_cast<unsigned>(e.p1) / div};
      if (ctx.D >= 1)
        fade(
            pcm, frames, step, pos_f,
            [](unsigned t, const void* c) {
              const auto* x = static_cast<const fade_out_ctx*>(c);
              if (static_cast<long long>(t) <= x->F) return -1.0;
              // Past the end of the range the sound stays silent.
              if (static_cast<long long>(t) >= x->L) return 0.0;
              return static_cast<double>(x->L - t) / static_cast<double>(x->D);
            },
            &ctx);
      return bytes;
    }
    case AEFFECT_SWAP:
      if (stereo)
        for (int i = 0; i < frames; ++i) std::swap(pcm[2 * i], pcm[2 * i + 1]);
      return bytes;
    case AEFFECT_MIX:
    case AEFFECT_BALANCE: {
      if (!stereo) return bytes;
      const double gl = level_gain(e.p1 - 20), gr = level_gain(-(e.p1 - 20));
      // Level 20 must leave the sound alone; for the mix, unit gains would otherwise add the two
      // channels together.
      if (gl == 1.0) return bytes;
      for (int i = 0; i < frames; ++i) {
        // Both originals are taken first, since the mix needs them after the left sample is
        // overwritten.
        const double l = pcm[2 * i], r = pcm[2 * i + 1];
        if (e.kind == AEFFECT_MIX) {
          pcm[2 * i] = saturate(gl * l + gr * r);
          pcm[2 * i + 1] = saturate(gr * l + gl * r);
        } else {
          pcm[2 * i] = saturate(gl * l);
          pcm[2 * i + 1] = saturate(gr * r);
        }
      }
      return bytes;
    }
    case AEFFECT_VOICE_FILTER:
      if (stereo) voice_filter(pcm, frames, sample_rate, e.p1, e.p2);
      return 0;
    case AEFFECT_SOUND_FX:
      // Loaded once, so the pointer tested is the pointer called.
      if (const aeffect_zarvmix_change_fn change = g_zarvmix_change.load()) change(pcm, bytes);
      return 0;
    default:
      if (e.kind >= 20 && e.kind <= 29) {
        if (!taps || !hist_left || tap_count < 1 || tap_count > AEFFECT_MAX_TAPS) return 0;
        if (stereo && !hist_right) return 0;
        fir(pcm, frames, step, taps, tap_count, hist_left);
        if (stereo) fir(pcm + 1, frames, step, taps, tap_count, hist_right);
      }
      return 0;
  }
}
