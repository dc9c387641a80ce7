// The table of output types.
#include "engine/output_types.h"

#include "engine/audio_sink.h"
#include "engine/avi_output.h"
#include "engine/flv_output.h"
#include "engine/gif_output.h"
#include "engine/mp4_output.h"
#include "engine/mpeg_output.h"
#include "engine/output_writer.h"
#include "engine/swf_output.h"

#include <algorithm>
#include <iterator>

namespace {

using W = Coutputwriter;

// The discs' own figures: VCD video 1,150,000 bit/s constant with the
// 40 KB VBV buffer, its sound 44.1 kHz Layer II at 224 kbit/s; SVCD sound
// the same; DVD sound 48 kHz Layer II.
constexpr mpeg_profile VCD_PROFILE = {352, 288, 20, 1150000, 1, true, true, 44100, 224};
// A width above 0 makes setup_mpeg_params take size, buffer, bit rate and aspect from the profile
// instead of the MPEG settings. The height of 576 also makes the MPEG opener run this type at 25
// pictures a second.
constexpr mpeg_profile SVCD_PROFILE = {480, 576, 36, 3125000, 0, false, false, 44100, 224};
constexpr mpeg_profile DVD_PROFILE = {720, 576, 56, 3760000, 1, false, false, 48000, 224};
// Width 0 says the type has no figures of its own, so the MPEG settings supply them. Sound rate 0
// leaves the job's sample rate and channels as they are and selects MP3 sound in mpeg_type.
constexpr mpeg_profile MPEG1_PROFILE = {0, 0, 0, 0, 0, true, false, 0, 0};
constexpr mpeg_profile MPEG2_PROFILE = {0, 0, 0, 0, 0, false, false, 0, 0};

// Builds the row of an MPEG type, so the columns these types share are written once. The profile
// is read here and its address kept in the row, so it must not be null and must live as long as
// the table.
constexpr output_type mpeg_type(OUTMODE mode, const mpeg_profile* profile, const char* name, const char* mode_text,
                                type_dialog dialog) {
  // VCD has 224 here and gets the Layer II stream; MPEG-1 has 0 and gets MP3.
  const bool disc_sound = profile->sound_kbps > 0;
  return {mode,
          name,
          mode_text,
          "mpg",
          nullptr,
          false,
          make_mpeg_output,
          PICTURES_ONE,
          TIME_NONE,
          disc_sound ? &SOUND_MP2_STREAM : &SOUND_MP3_STREAM,
          disc_sound ? "音频mp2编码" : "音频mp3编码",
          &W::tmp_audio_file,
          profile,
          FILE_SHARED,
          dialog};
}

// The position of a row is the type_row the dialog works with, so the order here must match the
// type list; lookups by mode do not depend on it. Columns are filled by position except for the
// dialog part, so a new column has to go into the same place in each row and in mpeg_type. Entries
// such as &W::out_file name a member of the writer, not one writer's file.
const output_type TYPES[] = {
    {OUTMODE_FLV,
     "FLV",
     "输出FLV文件 H263编码",
     "flv",
     "dat",
     false,
     make_flv_output,
     PICTURES_BY_SWF_MODE,
     TIME_STAMP,
     &SOUND_MP3_FLV_TAGS,
     "音频mp3编码",
     &W::out_file,
     nullptr,
     FILE_SHARED,
     {.params_text = "编辑输出FLV文件",
      .convert_text = "转换输出FLV文件",
      .codecs = CODECS_H263,
      .resets_swf_mode = true}},
    {OUTMODE_AVI,
     "AVI",
     "输出AVI文件 %s编码",
     "avi",
     nullptr,
     true,
     make_avi_output,
     PICTURES_BY_VIDEO_CODEC,
     TIME_AVI_TICKS,
     &SOUND_MP3_AVI_CHUNKS,
     "音频mp3编码",
     nullptr,
     nullptr,
     FILE_CONTAINER,
     {.params_text = "编辑输出AVI文件",
      .convert_text = "转换输出AVI文件",
      .codecs = CODECS_ALL,
      .codec_choosable = true}},
    {OUTMODE_MP4,
     "MP4",
     "输出MP4文件 %s编码",
     "mp4",
     nullptr,
     true,
     make_mp4_output,
     PICTURES_BY_VIDEO_CODEC,
     TIME_DURATION,
     &SOUND_AAC_SAMPLES,
     "音频AAC编码",
     nullptr,
     nullptr,
     FILE_MUXER,
     {.params_text = "编辑输出MP4文件",
      .convert_text = "转换输出MP4文件",
      .codecs = CODECS_ALL,
      .codec_choosable = true}},
    {OUTMODE_GIF,
     "GIF",
     "输出动画GIF文件 ",
     "gif",
     nullptr,
     false,
     make_gif_output,
     PICTURES_ONE,
     TIME_GIF_DELAY,
     &SOUND_NONE,
     nullptr,
     nullptr,
     nullptr,
     FILE_SHARED,
     {.params_text = "编辑输出GIF文件",
      .convert_text = "转换输出GIF文件",
      .codecs = CODECS_NONE,
      .resets_codec = true}},
    {OUTMODE_SWF,
     "SWF",
     "输出SWF文件 H263编码",
     "swf",
     nullptr,
     false,
     make_swf_output,
     PICTURES_BY_SWF_MODE,
     TIME_STAMP,
     &SOUND_MP3_SWF_QUEUE,
     "音频mp3编码",
     nullptr,
     nullptr,
     FILE_SHARED,
     {.params_text = "编辑输出SWF文件",
      .convert_text = "转换输出SWF文件",
      .codecs = CODECS_H263,
      .codec_choosable = true,
      .resets_swf_mode = true}},
    // 3GP is always H.263, whatever the video codec setting.
    {OUTMODE_3GP,
     "3GP",
     "输出3GP文件 H263编码",
     "3gp",
     nullptr,
     true,
     make_3gp_output,
     PICTURES_ONE,
     TIME_DURATION,
     &SOUND_AMR_SAMPLES,
     "音频AMR编码",
     nullptr,
     nullptr,
     FILE_MUXER,
     {.params_text = "编辑输出3GP文件",
      .convert_text = "转换输出3GP文件",
      .codecs = CODECS_H263,
      .resets_swf_mode = true,
      .resets_codec = true}},
    mpeg_type(OUTMODE_VCD, &VCD_PROFILE, "VCD", "输出VCD MPEG1编码",
              {.params_text = "输出VCD多媒体", .convert_text = "转换输出VCD多媒体", .codecs = CODECS_H263}),
    mpeg_type(OUTMODE_SVCD, &SVCD_PROFILE, "SVCD", "输出SVCD MPEG1编码",
              {.params_text = "输出SVCD多媒体", .convert_text = "转换输出SVCD多媒体", .codecs = CODECS_H263}),
    mpeg_type(OUTMODE_DVD, &DVD_PROFILE, "DVD", "输出DVD MPEG2编码",
              {.params_text = "输出DVD多媒体", .convert_text = "转换输出DVD多媒体", .codecs = CODECS_H263}),
    mpeg_type(OUTMODE_MPEG1, &MPEG1_PROFILE, "MPEG-1", "输出mpeg1 MPEG1编码",
              {.params_text = "输出MPEG1多媒体", .convert_text = "转换输出MPEG1多媒体", .codecs = CODECS_H263}),
    mpeg_type(OUTMODE_MPEG2, &MPEG2_PROFILE, "MPEG-2", "输出mpeg2 MPEG2编码",
              {.params_text = "输出MPEG2多媒体", .convert_text = "转换输出MPEG2多媒体", .codecs = CODECS_H263}),
};

}  // namespace

// Null means the mode has no row, and callers must test for it; open_output answers that case with
// -3. A pointer that is returned goes into the static table and stays valid.
const output_type* output_type_of(int mode) {
  for (const output_type& type : TYPES)
    if (type.mode == mode) return &type;
  return nullptr;
}

// Taken from the array itself, so the row limits follow when a type is added.
int output_type_count() { return int(std::size(TYPES)); }

int output_type_row(int mode) {
  const output_type* type = output_type_of(mode);
  // The pointer comes from TYPES, so the subtraction gives its index: AVI is the second entry and
  // gives 1.
  return type ? int(type - TYPES) : -1;
}

// Any row yields an entry: -1 gives FLV, and 11, one past the last, gives MPEG-2. Code that has to
// notice an unknown mode must use output_type_of, since its -1 row would pass here as FLV.
const output_type& output_type_at(int row) { return TYPES[std::clamp(row, 0, output_type_count() - 1)]; }

// Turns the settings into the number of the type's picture path. Just the setting named by the
// type's choice column counts, so a leftover video codec does not affect 3GP, which gives 0.
int output_picture_path(const output_type& type, int swf_mode, int video_codec) {
  switch (type.choice) {
    case PICTURES_BY_SWF_MODE: return swf_mode == 0 ? 0 : 1;
    // Values other than H.263 and MPEG4 fall to 2, in line with the AVI and MP4 openers, whose
    // last branch starts the H.264 encoder.
    case PICTURES_BY_VIDEO_CODEC: return video_codec == VCODEC_H263 ? 0 : video_codec == VCODEC_MPEG4 ? 1 : 2;
    default: return 0;
  }
}
