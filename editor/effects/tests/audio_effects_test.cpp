/*
 * Checks the audio effects by running short blocks of 16-bit samples through aeffect_apply and
 * comparing the results with values worked out by hand. Filters are tested further: the low-pass
 * through the spectrum of its impulse response, and the voice filter against a separate model in
 * this file. Stereo blocks interleave left and right, and lengths and positions are in bytes. The
 * voice filter's memories and the bound sound library persist between calls, so the tests reset
 * them around their use.
 */
#include "effects/audio_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fft/fft.h"

namespace {

aeffect_rec aeffect(int kind, int p1 = 0, int p2 = 0) {
  aeffect_rec e{};
  e.kind = kind;
  e.p1 = p1;
  e.p2 = p2;
  return e;
}

// Converts the sample count to bytes and passes no filter taps or histories, so the tests of the
// tapped filters call aeffect_apply directly.
int apply(const aeffect_rec& e, std::vector<short>& pcm, int channels, int pos = 0, int range_len = 0) {
  return aeffect_apply(e, pcm.data(), static_cast<int>(pcm.size() * 2), pos, range_len, nullptr, 0, nullptr, nullptr,
                       44100, channels);
}

std::vector<short> stereo_frames(int frames, short l, short r) {
  std::vector<short> v;
  for (int i = 0; i < frames; ++i) v.push_back(l), v.push_back(r);
  return v;
}

}  // namespace

TEST(AudioEffects, Volume) {
  std::vector<short> pcm{1000, 1000, 20000, 20000, -20000, -20000};
  // The expected values fit decibel steps around 20: level 26 is +6 dB, a factor of 1.995, so 1000
  // becomes 1995 and 20000 is clamped to 32767. The left level of 20 changes nothing. The return
  // value is the block's length, six samples of two bytes.
  EXPECT_EQ(apply(aeffect(AEFFECT_VOLUME, 20, 26), pcm, 2), 12);
  EXPECT_EQ(pcm, (std::vector<short>{1000, 1995, 20000, 32767, -20000, -32768}));
  std::vector<short> mono{1000, 1000};
  apply(aeffect(AEFFECT_VOLUME, 14, 20), mono, 1);
  EXPECT_EQ(mono, (std::vector<short>{501, 501})) << "mono takes the left level";
  std::vector<short> near_unity{1000, 1000};
  apply(aeffect(AEFFECT_VOLUME, 20, 20), near_unity, 2);  // gain 1.0 leaves samples untouched
  EXPECT_EQ(near_unity, (std::vector<short>{1000, 1000}));
}

TEST(AudioEffects, InvertSwapMixBalance) {
  std::vector<short> inv{1000, -32768, 32767, 0};
  apply(aeffect(AEFFECT_INVERT), inv, 1);
  // The negative of -32768 does not fit in 16 bits; that sample is expected to stay as it is.
  EXPECT_EQ(inv, (std::vector<short>{-1000, -32768, -32767, 0}));
  std::vector<short> sw{1, 2, 3, 4};
  apply(aeffect(AEFFECT_SWAP), sw, 2);
  EXPECT_EQ(sw, (std::vector<short>{2, 1, 4, 3}));
  std::vector<short> mono{1, 2, 3, 4};
  apply(aeffect(AEFFECT_SWAP), mono, 1);
  apply(aeffect(AEFFECT_MIX, 26), mono, 1);
  apply(aeffect(AEFFECT_BALANCE, 26), mono, 1);
  EXPECT_EQ(mono, (std::vector<short>{1, 2, 3, 4})) << "stereo kinds leave one channel alone";
  std::vector<short> mix{1000, 0};
  apply(aeffect(AEFFECT_MIX, 26), mix, 2);
  // The right input is silent, so the 501 on the right comes from the left channel: 1000 * 0.501,
  // or -6 dB, beside 1000 * 1.995 on the left.
  EXPECT_EQ(mix, (std::vector<short>{1995, 501}));
  std::vector<short> bal{1000, 1000};
  apply(aeffect(AEFFECT_BALANCE, 26), bal, 2);
  // Above the centre of 20, the left gains 6 dB and the right loses 6 dB.
  EXPECT_EQ(bal, (std::vector<short>{1995, 501}));
  std::vector<short> centre{1000, 1000};
  apply(aeffect(AEFFECT_BALANCE, 20), centre, 2);
  EXPECT_EQ(centre, (std::vector<short>{1000, 1000}));
}

TEST(AudioEffects, FadeIn) {
  std::vector<short> pcm = stereo_frames(1200, 1000, -1000);
  // The fade length of 4000 bytes is 1000 stereo frames, so frame 500 has a gain of 500 / 1000 and
  // frame 999 one of 999 / 1000.
  apply(aeffect(AEFFECT_FADE_IN, 4000), pcm, 2, 0, 100000);
  EXPECT_EQ(pcm[0], 0);
  EXPECT_EQ(pcm[1], 0);
  EXPECT_EQ(pcm[2 * 500], 500);
  EXPECT_EQ(pcm[2 * 500 + 1], -500);
  EXPECT_EQ(pcm[2 * 999], 999);
  EXPECT_EQ(pcm[2 * 1000], 1000);
  EXPECT_EQ(pcm[2 * 1199 + 1], -1000);
  std::vector<short> later = stereo_frames(10, 1000, 1000);
  // This block starts exactly where the fade ends and must pass unchanged.
  apply(aeffect(AEFFECT_FADE_IN, 4000), later, 2, 4000, 100000);
  EXPECT_EQ(later, stereo_frames(10, 1000, 1000));
  std::vector<short> mono(3000, 1000);
  apply(aeffect(AEFFECT_FADE_IN, 4000), mono, 1, 0, 100000);  // F = 2000 samples
  // One channel has two bytes per frame, so the same 4000 bytes last 2000 samples and sample 1000
  // is at half level.
  EXPECT_EQ(mono[1000], 500);
}

TEST(AudioEffects, FadeOut) {
  // Range 40000 bytes (10000 frames); the fade starts at 36000 bytes (9000).
  std::vector<short> pcm = stereo_frames(1000, 10000, 10000);
  // The gain falls as (10000 - frame) / 1000: frame 9500 gives 0.5 and frame 9999 gives 0.001,
  // which turns 10000 into 10.
  apply(aeffect(AEFFECT_FADE_OUT, 36000), pcm, 2, 9000 * 4, 40000);
  EXPECT_EQ(pcm[0], 10000) << "frame 9000 is untouched";
  EXPECT_EQ(pcm[2 * 500], 5000) << "frame 9500 is halved";
  EXPECT_EQ(pcm[2 * 999 + 1], 10) << "the last frame at 1/1000";
  std::vector<short> before = stereo_frames(10, 10000, 10000);
  apply(aeffect(AEFFECT_FADE_OUT, 36000), before, 2, 0, 40000);
  EXPECT_EQ(before, stereo_frames(10, 10000, 10000));
  std::vector<short> past = stereo_frames(10, 10000, 10000);
  apply(aeffect(AEFFECT_FADE_OUT, 36000), past, 2, 40000, 40000);
  EXPECT_EQ(past, stereo_frames(10, 0, 0)) << "past the range the sound stays silent";
}

TEST(AudioEffects, FirTruncatesTheRunningSum) {
  const double one[1] = {1.0};
  std::vector<double> hl(1), hr(1);
  std::vector<short> pcm{5, -7, 32767, -32768};
  aeffect_apply(aeffect(AEFFECT_LOW_PASS), pcm.data(), 8, 0, 8, one, 1, hl.data(), hr.data(), 44100, 2);
  EXPECT_EQ(pcm, (std::vector<short>{5, -7, 32767, -32768})) << "a one-tap 1.0 filter copies";
  // Two taps of a half show where the truncation happens: cutting just the finished sum would give
  // 3 for the second sample, not 2.
  const double halves[2] = {0.5, 0.5};
  std::vector<double> h(2, 0.0);
  std::vector<short> mono{3, 3, 3};
  aeffect_apply(aeffect(AEFFECT_BAND_PASS), mono.data(), 6, 0, 6, halves, 2, h.data(), nullptr, 44100, 1);
  // trunc(0.5 * 3) = 1, then trunc(0.5 * 3 + 1) = 2.
  EXPECT_EQ(mono, (std::vector<short>{1, 2, 2}));
}

TEST(AudioEffects, FirLongerThanTheProcessorHoldsIsRefused) {
  // With every tap at 0, a filter that ran would silence the block, so unchanged samples show that
  // the call was refused.
  std::vector<double> taps(AEFFECT_MAX_TAPS + 1, 0.0), hl(taps.size()), hr(taps.size());
  std::vector<short> pcm{100, 200, 300, 400};
  aeffect_apply(aeffect(AEFFECT_HIGH_PASS), pcm.data(), 8, 0, 8, taps.data(), static_cast<int>(taps.size()), hl.data(),
                hr.data(), 44100, 2);
  EXPECT_EQ(pcm, (std::vector<short>{100, 200, 300, 400}));
  aeffect_apply(aeffect(AEFFECT_HIGH_PASS), pcm.data(), 8, 0, 8, taps.data(), 512, hl.data(), nullptr, 44100, 2);
  EXPECT_EQ(pcm, (std::vector<short>{100, 200, 300, 400})) << "stereo without a right history";
}

// A windowed-sinc low-pass through the processor: its impulse response,
// measured by FFT, passes the band and stops above it.
TEST(AudioEffects, FirLowPassResponseMatchesTheDesign) {
  // An odd length puts the centre on a whole tap, number 50, where m is 0.
  const int n = 101;
  const double rate = 44100, cutoff = 3000;
  std::vector<double> taps(n);
  for (int k = 0; k < n; ++k) {
    const double m = k - (n - 1) / 2.0;
    // At the centre the quotient would be 0 / 0; its limit, 2 * 3000 / 44100 or about 0.136, is
    // used instead.
    const double sinc = m == 0 ? 2 * cutoff / rate : std::sin(2 * M_PI * cutoff / rate * m) / (M_PI * m);
    // The Hamming window falls from 1 at the centre to 0.08 at both ends, which keeps the ripple
    // beyond the cutoff low.
    taps[k] = sinc * (0.54 - 0.46 * std::cos(2 * M_PI * k / (n - 1)));
  }
  std::vector<double> hist(n, 0.0);
  std::vector<short> pcm(1024, 0);
  // A single large sample stands for the unit impulse, because the output is cut to whole numbers.
  // Dividing by 30000 later restores the scale. The 101 output values fit easily into the 1024
  // samples.
  pcm[0] = 30000;
  aeffect_apply(aeffect(AEFFECT_LOW_PASS), pcm.data(), 2048, 0, 2048, taps.data(), n, hist.data(), nullptr, 44100, 1);
  std::vector<fft_complex> spectrum(1024);
  for (int i = 0; i < 1024; ++i) spectrum[i] = {pcm[i] / 30000.0, 0};
  ASSERT_EQ(fft_radix2(spectrum.data(), 1024), 0);
  auto db_at = [&](double hz) {
    // Bins are about 43 Hz apart and the index is cut down: 500 Hz gives 11.6 and so bin 11.
    const fft_complex c = spectrum[static_cast<int>(hz / rate * 1024)];
    return 10 * std::log10(c.re * c.re + c.im * c.im);
  };
  EXPECT_NEAR(db_at(500), 0.0, 0.5);
  EXPECT_NEAR(db_at(2000), 0.0, 0.5);
  EXPECT_LT(db_at(6000), -40.0);
  EXPECT_LT(db_at(12000), -40.0);
}

TEST(AudioEffects, VoiceFilterDesignHasUnityDcGain) {
  float a[3], b[2];
  voice_filter_design(44100, 1000, 0, a, b);
  EXPECT_FLOAT_EQ(a[1], 2 * a[0]);
  EXPECT_FLOAT_EQ(a[2], a[0]);
  // At zero frequency the response is the sum of the a terms over 1 plus the sum of the b terms.
  EXPECT_NEAR((a[0] + a[1] + a[2]) / (1 + b[0] + b[1]), 1.0, 1e-4);
}

// The design from the corner and the strength: c = 1 / tan(pi f / rate),
// d = c sqrt(2) 10^(-s / 10), a bilinear low-pass of c and d.
TEST(AudioEffects, VoiceFilterDesignFollowsCornerAndStrength) {
  struct design_case {
    float rate, corner, strength;
  };
  for (const design_case k : {design_case{44100, 1000, 6}, design_case{22050, 300, 12}, design_case{48000, 4000, -3}}) {
    SCOPED_TRACE(std::to_string(k.corner) + " Hz, " + std::to_string(k.strength) + " dB");
    float a[3], b[2];
    voice_filter_design(k.rate, k.corner, k.strength, a, b);
    // The cast brings the reference to single precision at this step, matching the float
    // parameters and results.
    const double c = static_cast<float>(1 / std::tan(3.141592654 * k.corner / k.rate));
    const double d = c * std::sqrt(2.0) * std::pow(10.0, -0.1 * k.strength);
    const double a0 = 1 / (1 + d + c * c);
    // The first three terms add up to 4 * a0, and so does 1 plus the last two. The gain at zero
    // frequency is therefore 1 for any strength.
    const double want[5] = {a0, 2 * a0, a0, 2 * a0 * (1 - c * c), a0 * (1 - d + c * c)};
    const float got[5] = {a[0], a[1], a[2], b[0], b[1]};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], want[i], 1e-6 * std::abs(want[i])) << i;
  }
}

TEST(AudioEffects, VoiceFilterRemovesTheCentreAndKeepsTheSides) {
  // Memories left by an earlier test would leak into the first samples.
  voice_filter_reset();
  // A centred 8 kHz tone (the same in both channels) is removed; only the
  // tone's small low-passed part is left.
  std::vector<short> centre;
  for (int i = 0; i < 4410; ++i) {
    const short v = static_cast<short>(10000 * std::sin(2 * M_PI * 8000 * i / 44100.0));
    centre.push_back(v), centre.push_back(v);
  }
  aeffect_apply(aeffect(AEFFECT_VOICE_FILTER, 300, 0), centre.data(), static_cast<int>(centre.size() * 2), 0, 0,
                nullptr, 0, nullptr, nullptr, 44100, 2);
  double energy = 0;
  for (std::size_t i = 2000; i < centre.size(); ++i) energy += double(centre[i]) * centre[i];
  // The sum skips the first 1000 frames, where the filter is still settling. A second-order
  // low-pass at 300 Hz lets about 11 of the 10000 amplitude through at 8 kHz, well under the
  // limit.
  EXPECT_LT(std::sqrt(energy / (centre.size() - 2000)), 100.0);
  // A tone in the left channel alone comes out unchanged on the left.
  voice_filter_reset();
  std::vector<short> left;
  for (int i = 0; i < 441; ++i) left.push_back(static_cast<short>(8000 * std::sin(i * 0.7))), left.push_back(0);
  const std::vector<short> before = left;
  aeffect_apply(aeffect(AEFFECT_VOICE_FILTER, 300, 0), left.data(), static_cast<int>(left.size() * 2), 0, 0, nullptr, 0,
                nullptr, nullptr, 44100, 2);
  // With a silent right channel the left output is (in - low) + low, which is the input again. The
  // right channel receives the negated high part and is not compared.
  for (std::size_t i = 0; i < left.size(); i += 2) EXPECT_NEAR(left[i], before[i], 1.0) << i;
  std::vector<short> mono{100, 200};
  aeffect_apply(aeffect(AEFFECT_VOICE_FILTER, 300, 0), mono.data(), 4, 0, 0, nullptr, 0, nullptr, nullptr, 44100, 1);
  EXPECT_EQ(mono, (std::vector<short>{100, 200}));
}

namespace {

// The voice filter as the effect describes it, in single precision: the
// designed low-pass per channel with memories that run on from call to
// call, its output weakened by the strength; the centre is cancelled.
class voice_reference {
public:
  voice_reference(int rate, int corner, int strength) {
    voice_filter_design(static_cast<float>(rate), static_cast<float>(corner), static_cast<float>(strength), a_, b_);
    // An amplitude factor: strength 6 gives about 0.501 and strength 0 gives 1.
    g_ = static_cast<float>(std::pow(10.0, -0.05 * strength));
  }
  void run(std::vector<short>& pcm) {
    // Works on whole left and right pairs; an odd last sample would be left alone.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
      float in[2], low[2];
      for (int ch = 0; ch < 2; ++ch) {
        in[ch] = pcm[i + ch];
        // The next value comes from this input, the two before it and the last two outputs, with
        // the b terms subtracted as voice_filter_design defines them.
        const float y0 = a_[0] * in[ch] + a_[1] * x_[ch][0] + a_[2] * x_[ch][1] - b_[0] * y_[ch][0] - b_[1] * y_[ch][1];
        // The weakening applies to the output alone. The memory below keeps y0 itself, so the
        // strength does not feed back into the recursion.
        low[ch] = g_ * y0;
        // The older value must be moved first, or both places would hold the newest one.
        x_[ch][1] = x_[ch][0], x_[ch][0] = in[ch];
        y_[ch][1] = y_[ch][0], y_[ch][0] = y0;
      }
      const float high_l = in[0] - low[0], high_r = in[1] - low[1];
      // Equal channels have equal high parts, which cancel and leave the low part. Both inputs
      // were copied to in[] beforehand, so writing the left sample does not disturb the right.
      pcm[i] = clamp16(high_l - high_r + low[0]);
      pcm[i + 1] = clamp16(high_r - high_l + low[1]);
    }
  }

private:
  // Cuts towards zero and limits the value before the conversion, since converting a float outside
  // the range of short is undefined.
  static short clamp16(float v) { return static_cast<short>(std::clamp(std::trunc(v), -32768.0f, 32767.0f)); }
  float a_[3], b_[2], g_;
  float x_[2][2] = {}, y_[2][2] = {};  // [channel][n-1, n-2]
};

}  // namespace

// A mix of tones, different in the two channels, through the filter in two
// blocks: sample for sample what the description gives, at strengths that
// weaken the low part.
TEST(AudioEffects, VoiceFilterFollowsItsDescriptionAcrossBlocks) {
  struct voice_case {
    int corner, strength;
  };
  for (const voice_case v : {voice_case{1000, 6}, voice_case{300, 12}, voice_case{2500, 0}}) {
    SCOPED_TRACE(std::to_string(v.corner) + " Hz, " + std::to_string(v.strength) + " dB");
    std::vector<short> pcm;
    for (int i = 0; i < 3000; ++i) {
      const double t = i / 44100.0;
      pcm.push_back(static_cast<short>(9000 * std::sin(2 * M_PI * 250 * t) + 4000 * std::sin(2 * M_PI * 5000 * t)));
      pcm.push_back(static_cast<short>(7000 * std::sin(2 * M_PI * 700 * t + 1) + 3000 * std::sin(2 * M_PI * 90 * t)));
    }
    // The model filters a copy, because both sides work in place.
    std::vector<short> expected = pcm;
    voice_reference(44100, v.corner, v.strength).run(expected);
    voice_filter_reset();
    // Half the samples at two bytes each is the same number as the full sample count: 6000 samples
    // give 3000 per block, or 6000 bytes.
    const int half = static_cast<int>(pcm.size());  // bytes of half the block
    // No reset between the two calls: the second block matches the model just when the memories
    // carry over.
    for (short* block : {pcm.data(), pcm.data() + pcm.size() / 2})
      aeffect_apply(aeffect(AEFFECT_VOICE_FILTER, v.corner, v.strength), block, half, 0, 0, nullptr, 0, nullptr,
                    nullptr, 44100, 2);
    int off = 0;
    // A difference of 1 is allowed for rounding, and counting the misses gives one message instead
    // of thousands.
    for (std::size_t i = 0; i < pcm.size(); ++i) off += std::abs(pcm[i] - expected[i]) > 1;
    EXPECT_EQ(off, 0) << "samples more than 1 away from the description";
  }
  voice_filter_reset();
}

namespace {
int g_fx_bytes = 0;
// Stands in for the sound library: it records the length it was given and marks the first sample,
// so the test can see that it was called and with how many bytes.
int fake_change(short* pcm, int bytes) {
  g_fx_bytes = bytes;
  pcm[0] = 42;
  return bytes;
}
}  // namespace

TEST(AudioEffects, SoundEffectsGoThroughTheLibrary) {
  std::vector<short> pcm{1, 2, 3, 4};
  aeffect_set_zarvmix_change(nullptr);
  apply(aeffect(AEFFECT_SOUND_FX), pcm, 2);
  EXPECT_EQ(pcm[0], 1) << "no library bound: unchanged";
  aeffect_set_zarvmix_change(&fake_change);
  apply(aeffect(AEFFECT_SOUND_FX), pcm, 2);
  // The binding is global, so it is removed before the checks and cannot reach later tests.
  aeffect_set_zarvmix_change(nullptr);
  EXPECT_EQ(pcm[0], 42);
  EXPECT_EQ(g_fx_bytes, 8);
  std::vector<short> other{1, 2};
  // An unknown kind returns 0 instead of the block's length and leaves the samples alone.
  EXPECT_EQ(apply(aeffect(99), other, 2), 0);
  EXPECT_EQ(other, (std::vector<short>{1, 2}));
}
