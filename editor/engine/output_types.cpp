// The table of output types.
#include "engine/output_types.h"

#include "engine/audio_sink.h"
#include "engine/output_writer.h"

namespace {

using W = Coutputwriter;

// The discs' own figures: VCD video 1,150,000 bit/s constant with the
// 40 KB VBV buffer, its sound 44.1 kHz Layer II at 224 kbit/s; SVCD sound
// the same; DVD sound 48 kHz Layer II.
constexpr mpeg_profile VCD_PROFILE = {352, 288, 20, 1150000, 1, true, true, 44100, 224};
constexpr mpeg_profile SVCD_PROFILE = {480, 576, 36, 3125000, 0, false, false, 44100, 224};
constexpr mpeg_profile DVD_PROFILE = {720, 576, 56, 3760000, 1, false, false, 48000, 224};
constexpr mpeg_profile MPEG1_PROFILE = {0, 0, 0, 0, 0, true, false, 0, 0};
constexpr mpeg_profile MPEG2_PROFILE = {0, 0, 0, 0, 0, false, false, 0, 0};

}  // namespace

const output_type* output_type_of(int mode) {
  // The picture paths that several types share.
  static constexpr picture_path MPEG_PICTURES = {PREP_MPEG_I420, &W::write_mpeg_picture, nullptr};
  static constexpr picture_path NO_PICTURES = {PREP_COPY, nullptr, nullptr};
  auto mpeg_type = [](OUTMODE m, const mpeg_profile* profile, const char* name) {
    return output_type{m,
                       &W::open_mpeg_output,
                       PICTURES_ONE,
                       {MPEG_PICTURES, NO_PICTURES, NO_PICTURES},
                       profile->sound_kbps > 0 ? &SOUND_MP2_STREAM : &SOUND_MP3_STREAM,
                       &W::tmp_audio_file,
                       &W::finish_mpeg_output,
                       profile,
                       name};
  };
  static const output_type TYPES[] = {
      {OUTMODE_FLV,
       &W::open_flv_output,
       PICTURES_BY_SWF_MODE,
       {{PREP_SORENSON_YUV, &W::write_flv_h263, &W::close_sh263en},
        {PREP_BOTTOM_UP_ROWS, &W::write_flv_screen, nullptr},
        NO_PICTURES},
       &SOUND_MP3_FLV_TAGS,
       &W::out_file,
       &W::finish_flv_output,
       nullptr,
       "FLV"},
      {OUTMODE_AVI,
       &W::open_avi_output,
       PICTURES_BY_VIDEO_CODEC,
       {{PREP_H263_YUV, &W::write_avi_h263, &W::close_h263},
        {PREP_COPY, &W::write_avi_xvid, &W::close_xvid},
        {PREP_COPY, &W::write_avi_h264, &W::close_x264}},
       &SOUND_MP3_AVI_CHUNKS,
       nullptr,
       &W::finish_avi_output,
       nullptr,
       "AVI"},
      {OUTMODE_MP4,
       &W::open_mp4_output,
       PICTURES_BY_VIDEO_CODEC,
       {{PREP_H263_YUV, &W::write_mp4_h263, &W::close_h263},
        {PREP_COPY, &W::write_mp4_xvid, &W::close_xvid},
        {PREP_COPY, &W::write_mp4_h264, &W::close_x264}},
       &SOUND_AAC_SAMPLES,
       nullptr,
       &W::finish_mp4_output,
       nullptr,
       "MP4"},
      {OUTMODE_GIF,
       &W::open_gif_output,
       PICTURES_ONE,
       {{PREP_COPY, &W::write_gif_frame, nullptr}, NO_PICTURES, NO_PICTURES},
       &SOUND_NONE,
       nullptr,
       &W::finish_gif_output,
       nullptr,
       "GIF"},
      {OUTMODE_SWF,
       &W::open_swf_output,
       PICTURES_BY_SWF_MODE,
       {{PREP_SORENSON_YUV, &W::write_swf_h263, &W::close_sh263en},
        {PREP_BOTTOM_UP_ROWS, &W::write_swf_jpeg, nullptr},
        NO_PICTURES},
       &SOUND_MP3_SWF_QUEUE,
       nullptr,
       &W::finish_swf_output,
       nullptr,
       "SWF"},
      // 3GP is always H.263, whatever the video codec setting.
      {OUTMODE_3GP,
       &W::open_3gp_job,
       PICTURES_ONE,
       {{PREP_H263_YUV, &W::write_mp4_h263, &W::close_h263}, NO_PICTURES, NO_PICTURES},
       &SOUND_AMR_SAMPLES,
       nullptr,
       &W::finish_3gp_output,
       nullptr,
       "3GP"},
      mpeg_type(OUTMODE_VCD, &VCD_PROFILE, "VCD"),
      mpeg_type(OUTMODE_SVCD, &SVCD_PROFILE, "SVCD"),
      mpeg_type(OUTMODE_DVD, &DVD_PROFILE, "DVD"),
      mpeg_type(OUTMODE_MPEG1, &MPEG1_PROFILE, "MPEG-1"),
      mpeg_type(OUTMODE_MPEG2, &MPEG2_PROFILE, "MPEG-2"),
  };
  for (const output_type& type : TYPES)
    if (type.mode == mode) return &type;
  return nullptr;
}

const picture_path& output_pictures(const output_type& type, int swf_mode, int video_codec) {
  switch (type.choice) {
    case PICTURES_BY_SWF_MODE: return type.pictures[swf_mode == 0 ? 0 : 1];
    case PICTURES_BY_VIDEO_CODEC:
      return type.pictures[video_codec == VCODEC_H263 ? 0 : video_codec == VCODEC_MPEG4 ? 1 : 2];
    default: return type.pictures[0];
  }
}
