// The sliders of the third parameter page: wah-wah, super bass and vibrato.
// Each writes its setting as it stands.
#include "param_sliders.h"
#include "resource.h"

namespace audiofx {
namespace {

using P = mix_params;
using S = stream_shape;
constexpr auto EFFECT = param_follow::effect;
constexpr int WAH = ZARVMIX_WAH_WAH, BASS = ZARVMIX_SUPER_BASS, VIBRATO = ZARVMIX_VIBRATO;

#define FILTER_SETTING(field) [](const P& p, S) { return int(p.field); }, [](P& p, int v, S) { p.field = v; }

const param_slider SLIDERS[] = {
    {IDC_FILTER_WAH_RATE, 1, 40, 1, 20, 30, WAH, EFFECT, FILTER_SETTING(wah_rate)},
    // Kept with the configuration; the sweep does not read it.
    {IDC_FILTER_WAH_OFFSET, 0, 100, 1, 30, 80, WAH, EFFECT, FILTER_SETTING(wah_unused)},
    {IDC_FILTER_WAH_DEPTH, 0, 100, 1, 30, 80, WAH, EFFECT, FILTER_SETTING(wah_depth)},
    {IDC_FILTER_WAH_FEEDBACK, 0, 100, 1, 30, 60, WAH, EFFECT, FILTER_SETTING(wah_resonance)},
    {IDC_FILTER_BASS_FREQUENCY, 1, 1000, 10, 200, 600, BASS, EFFECT, FILTER_SETTING(bass_frequency)},
    {IDC_FILTER_BASS_GAIN, 0, 36, 1, 10, 20, BASS, EFFECT, FILTER_SETTING(bass_gain)},
    {IDC_FILTER_VIBRATO_RATE, 1, 100, 10, 20, 60, VIBRATO, EFFECT, FILTER_SETTING(vibrato_period)},
    {IDC_FILTER_VIBRATO_GAIN, 1, 100, 1, 20, 60, VIBRATO, EFFECT, FILTER_SETTING(vibrato_depth)},
};

#undef FILTER_SETTING

}  // namespace

std::span<const param_slider> filter_page_sliders() { return SLIDERS; }

}  // namespace audiofx
