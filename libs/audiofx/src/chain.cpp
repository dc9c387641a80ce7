// The effect chain: the enabled effects run over each block in the order of
// the effect list, the per-channel ones through a float work buffer.
#include "engine.h"
#include "sample.h"

#include <algorithm>

namespace audiofx {
namespace {

// The upper limit for the frames passed to either helper below, which do not check it themselves;
// engine_change cuts its blocks to this size.
constexpr int WORK_FRAMES = 4096;

// Runs `effect(values, n, channel)` over each channel of the frames.
template <class Effect>
void per_channel(std::int16_t* pcm, int frames, int channels, Effect&& effect) {
  float work[WORK_FRAMES];
  for (int c = 0; c < channels; ++c) {
    // Sample i of channel c sits at i * channels + c, so in stereo the right channel's third
    // sample is pcm[5].
    for (int i = 0; i < frames; ++i) work[i] = pcm[i * channels + c];
    effect(work, frames, c);
    for (int i = 0; i < frames; ++i) pcm[i * channels + c] = to_sample(work[i]);
  }
}

// Runs `effect(left, right, n)` over both channels of stereo frames at once.
template <class Effect>
void both_channels(std::int16_t* pcm, int frames, Effect&& effect) {
  float work[2][WORK_FRAMES];
  for (int i = 0; i < frames; ++i) {
    work[0][i] = pcm[2 * i];
    work[1][i] = pcm[2 * i + 1];
  }
  // Both channels are unpacked before the effect runs, because it works on them side by side.
  effect(work[0], work[1], frames);
  for (int i = 0; i < frames; ++i) {
    pcm[2 * i] = to_sample(work[0][i]);
    pcm[2 * i + 1] = to_sample(work[1][i]);
  }
}

// Runs one row of the effect list on one piece, if that effect is switched on. An unknown number
// leaves the sound as it is, and a number listed twice runs twice. Effects that keep state per
// channel get the channel index or have one object per channel.
void run_effect(engine_state& e, int number, std::int16_t* pcm, int frames, float echo_q) {
  const mix_params& p = e.params;
  const int channels = e.channels, rate = e.rate;
  auto each = [&](auto&& effect) { per_channel(pcm, frames, channels, effect); };
  switch (number) {
    case ZARVMIX_EQUALISER:
      // The equaliser has a second condition: at a rate that equaliser_rate turns down it is
      // skipped even when switched on.
      if (effect_on(p.eq_on) && equaliser_rate(rate)) e.eq.process(pcm, frames, channels, p.eq_second_stage != 0);
      break;
    case ZARVMIX_COMPRESSOR:
      if (effect_on(p.comp_on)) each([&](float* v, int n, int) { e.comp.process(v, n); });
      break;
    case ZARVMIX_PITCH_SHIFTER:
      if (effect_on(p.pitch_on)) each([&](float* v, int n, int c) { e.pitch[c].process(v, n); });
      break;
    case ZARVMIX_DISTORTION:
      if (effect_on(p.dist_on)) each([&](float* v, int n, int c) { e.dist.process(v, n, c, rate, channels); });
      break;
    case ZARVMIX_OVERDRIVE:
      if (!effect_on(p.od_on)) break;
      // The pair call gives the same result as left and then right through process, only faster;
      // any other channel count takes the plain way.
      if (channels == 2)
        both_channels(pcm, frames, [&](float* left, float* right, int n) { e.drive.process_pair(left, right, n); });
      else
        each([&](float* v, int n, int c) { e.drive.process(v, n, c); });
      break;
    case ZARVMIX_AMPLITUDE_MODULATION:
      if (effect_on(p.am_on)) each([&](float* v, int n, int) { e.am.process(v, n, rate); });
      break;
    case ZARVMIX_ECHO:
      // The echo works on the interleaved samples directly, so it gets a count of samples, not
      // frames: 4096 stereo frames are 8192.
      if (effect_on(p.echo_on)) e.echo.process(pcm, frames * channels, p.echo_level, echo_q);
      break;
    case ZARVMIX_FLANGER:
      if (effect_on(p.flanger_on)) each([&](float* v, int n, int c) { e.flanger.process(v, n, c); });
      break;
    case ZARVMIX_PHASER:
      if (effect_on(p.phaser_on)) each([&](float* v, int n, int c) { e.phaser[c].process(v, n); });
      break;
    case ZARVMIX_NOISE_GATE:
      if (effect_on(p.gate_on)) each([&](float* v, int n, int) { e.gate.process(v, n); });
      break;
    case ZARVMIX_CHORUS:
      if (effect_on(p.chorus_on)) each([&](float* v, int n, int c) { e.chorus.process(v, n, c); });
      break;
    case ZARVMIX_REVERB:
      if (effect_on(p.reverb_on)) each([&](float* v, int n, int c) { e.reverb[c].process(v, n); });
      break;
    case ZARVMIX_WAH_WAH:
      if (effect_on(p.wah_on)) each([&](float* v, int n, int c) { e.wah[c].process(v, n); });
      break;
    case ZARVMIX_SUPER_BASS:
      if (effect_on(p.bass_on)) each([&](float* v, int n, int c) { e.bass[c].process(v, n); });
      break;
    case ZARVMIX_INVERT:
      if (effect_on(p.invert_on)) each([&](float* v, int n, int) { invert(v, n); });
      break;
    case ZARVMIX_VIBRATO:
      if (effect_on(p.vibrato_on)) each([&](float* v, int n, int c) { e.vib.process(v, n, c); });
      break;
    default: break;
  }
}

}  // namespace

// Applies the chain to the block in place. A null pointer, an empty block or an unsupported stream
// leaves the data untouched.
void engine_change(engine_state& e, std::int16_t* pcm, int bytes) {
  if (!pcm || bytes <= 0 || !stream_supported(e.rate, e.channels)) return;
  const int channels = e.channels;
  // Two bytes per sample, and the remainder is dropped: 4099 bytes of stereo are 1024 frames, and
  // the last 3 bytes stay unprocessed.
  const int frames = bytes / 2 / channels;
  if (frames == 0) return;
  const float echo_q = echo_effect::normaliser(e.params.echo_level);
  // Longer blocks than the work buffer holds go through in pieces.
  for (int done = 0; done < frames; done += WORK_FRAMES) {
    // 10000 frames go through as 4096, 4096 and 1808. Each piece passes the whole chain before the
    // next one starts, so the effects see the pieces in stream order.
    const int n = std::min(WORK_FRAMES, frames - done);
    std::int16_t* piece = pcm + std::size_t(done) * channels;
    for (int row = 0; row < e.order.count; ++row) run_effect(e, e.order.rows[row], piece, n, echo_q);
  }
  // Comes after the chain, so the strip gets the processed sound, once for the whole block.
  if (e.disp_status == 1) e.strip.update(pcm, frames, channels);
}

}  // namespace audiofx
