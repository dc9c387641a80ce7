/*
 * Turns the settings globals into display text and, on the way, into the size, rate and channel
 * globals. The size and sound choosers look up the row of g_output_mode and go from the special
 * case to the general one: MPEG first, then the H.263 sizes or the AAC and AMR sounds, last the
 * ordinary settings. Calling a chooser therefore changes state even when its text is thrown away,
 * while output_mode_text only reads. An unknown mode still gets a size from the general table, but
 * empty sound and mode texts.
 */
#include "engine/output_description.h"

#include "engine/audio_sink.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "project/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// The values pass through C varargs, so strings must come as c_str(); text beyond 199 bytes is cut
// off.
std::string format(const char* pattern, auto... values) {
  char text[200];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// Exists for its side effect: it sets the output size and hands the text back, so a table row fits
// in one return.
std::string sized(int width, int height, const char* text) {
  g_out_width = width;
  g_out_height = height;
  return text;
}

std::string custom_size(int width, int height) {
  g_out_width = width;
  g_out_height = height;
  return format("指定大小 %d %d", width, height);
}

std::string channel_text(int channels) { return channels > 1 ? "立体声" : "单通道"; }

std::string mp3_text() {
  const std::string ch = channel_text(g_audio_channels);
  if (g_mp3_encode_type == 0)
    return format("MP3 CBR 速率%dK 采样%dHz %s", g_mp3_cbr_rate, g_audio_sample_rate, ch.c_str());
  if (g_mp3_encode_type == 1)
    return format("MP3 VBR 最小%dK 最大%dK 采样%dHz %s", g_mp3_vbr_min, g_mp3_vbr_max, g_audio_sample_rate, ch.c_str());
  // Any encode type other than 0 and 1 counts as ABR.
  return format("MP3 ABR 速率%dK 采样%dHz %s", g_mp3_abr_rate, g_audio_sample_rate, ch.c_str());
}

constexpr std::array<int, 14> LAYER3_RATES{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

}  // namespace

std::string output_choose_size() {
  const output_type* type = output_type_of(g_output_mode);
  if (type && type->mpeg) {
    const mpeg_profile& profile = *type->mpeg;
    if (profile.width > 0)
      return sized(profile.width, profile.height, format("宽%d 高%d", profile.width, profile.height).c_str());
    // The MPEG-1 and MPEG-2 pictures are always written at the MPEG page's
    // size, whatever its size mode: the text shows that size.
    const int blocks = g_mpeg_width / 16;
    // Works in whole 16-pixel blocks, as the MPEG writer does: a width of 360 gives 22 blocks, so
    // 352 wide, and 352, 264 or 198 high for aspect 0, 1 or another value.
    const int height = g_mpeg_aspect == 0 ? blocks * 16 : (g_mpeg_aspect == 1 ? blocks * 12 : blocks * 9);
    return custom_size(blocks * 16, height);
  }
  // The same g_size_choice means different sizes in the two tables: 3 is 128 x 96 here but 704 x
  // 576 below.
  if (type && type->h263_sizes && g_video_codec == VCODEC_H263) {
    switch (g_size_choice) {
      case 0: return sized(176, 144, "宽176 高144");
      case 1: return sized(352, 288, "宽352 高288");
      case 2: return sized(704, 576, "宽704 高576");
      case 3: return sized(128, 96, "宽128 高96");
      default: return "";
    }
  }
  switch (g_size_choice) {
    case 0: return sized(0, 0, "原始尺寸大小");
    case 1: return sized(176, 144, "宽176 高144");
    case 2: return sized(352, 288, "宽352 高288");
    case 3: return sized(704, 576, "宽704 高576");
    case 4: return sized(128, 96, "宽128 高96");
    case 5: return sized(320, 240, "宽320 高240");
    case 6: return sized(160, 120, "宽160 高120");
    default: return custom_size(g_custom_width, g_custom_height);
  }
}

std::string output_choose_sound() {
  const output_type* type = output_type_of(g_output_mode);
  // Leaves g_out_rate and g_out_channels at their earlier values.
  if (!type || type->sound == &SOUND_NONE) return "";
  if (type->mpeg) {
    // These writes change the MP3 settings themselves, so they still hold after a later switch to
    // another output type.
    g_audio_channels = 2;
    g_mp3_encode_type = 0;
    g_mp3_audio_mode = 0;
    if (g_audio_sample_rate != 44100 && g_audio_sample_rate != 48000 && g_audio_sample_rate != 32000)
      g_audio_sample_rate = 44100;
    // Both too low and unlisted rates become 128: 96 and 144 are replaced, 160 stays.
    if (g_mp3_cbr_rate < 128 ||
        std::find(LAYER3_RATES.begin(), LAYER3_RATES.end(), g_mp3_cbr_rate) == LAYER3_RATES.end())
      g_mp3_cbr_rate = 128;
    g_out_rate = g_audio_sample_rate;
    g_out_channels = 2;
    // The disc types write their own Layer II sound, whatever the MP3 settings.
    if (type->mpeg->sound_kbps > 0) {
      // Only the output rate follows the disc; g_audio_sample_rate keeps the user's choice. The
      // MPEG writer sets the same rate and channels when it opens.
      g_out_rate = type->mpeg->sound_rate;
      return format("MP2 CBR 速率%dK 采样%dHz %s", type->mpeg->sound_kbps, g_out_rate, "立体声");
    }
    return format("MP3 CBR 速率%dK 采样%dHz %s", g_mp3_cbr_rate, g_audio_sample_rate, "立体声");
  }
  if (type->sound == &SOUND_AAC_SAMPLES) {
    g_out_rate = g_aac_sample_rate;
    g_out_channels = g_aac_channels;
    return format("AAC 编码 速率%d 采样%dHz %s", g_aac_rate, g_aac_sample_rate, channel_text(g_aac_channels).c_str());
  }
  if (type->sound == &SOUND_AMR_SAMPLES) {
    static const char* const AMR[] = {
        "AMR 编码 MR475类型 编码速率4.75 kbps", "AMR 编码 MR515类型 编码速率5.15 kbps",
        "AMR 编码 MR59类型 编码速率5.9 kbps",   "AMR 编码 MR67类型 编码速率6.7 kbps",
        "AMR 编码 MR74类型 编码速率7.4 kbps",   "AMR 编码 MR795类型 编码速率7.95 kbps",
        "AMR 编码 MR102类型 编码速率10.2 kbps", "AMR 编码 MR122类型 编码速率12.2 kbps",
    };
    // Fixed, whatever the sample rate and channel settings say.
    g_out_rate = 8000;
    g_out_channels = 1;
    // Modes outside 0 to 6 show the last row, 12.2 kbps, so the index stays within the table.
    return AMR[g_amr_mode >= 0 && g_amr_mode < 7 ? g_amr_mode : 7];
  }
  // The MP3 settings: FLV, SWF and AVI.
  g_out_rate = g_audio_sample_rate;
  g_out_channels = g_audio_channels;
  return mp3_text();
}

std::string output_mode_text() {
  static const char* const CODEC[] = {"H263", "MPEG4", "H264"};
  const output_type* type = output_type_of(g_output_mode);
  if (!type) return "";
  if (type->choice != PICTURES_BY_VIDEO_CODEC) return type->mode_text;
  // Here mode_text is a printf pattern that takes the codec name as its one string; codec values
  // other than 1 and 2 read as H263.
  return format(type->mode_text, CODEC[g_video_codec == 1 ? 1 : (g_video_codec == 2 ? 2 : 0)]);
}

std::string output_describe() {
  const std::string size = output_choose_size();
  const std::string sound = output_choose_sound();
  // With an empty sound text the result still ends in the line break.
  return output_mode_text() + " " + size + "\n" + sound;
}
