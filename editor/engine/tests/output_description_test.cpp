// The output settings' description and the size and sound they choose.
#include "engine/output_description.h"

#include "engine/output_globals.h"
#include "project/settings_file.h"

#include <gtest/gtest.h>

namespace {

class OutputDescription : public testing::Test {
protected:
  void SetUp() override {
    g_video_codec = VCODEC_H263;
    g_size_choice = 0;
    g_mpeg_custom_size = 0;
    g_audio_sample_rate = 22050;
    g_audio_channels = 2;
    g_mp3_encode_type = 0;
    g_mp3_cbr_rate = 64;
  }
};

}  // namespace

TEST_F(OutputDescription, SizesFollowTheTypeTheCodecAndTheChoice) {
  struct size_case {
    OUTMODE mode;
    int codec, choice;
    int width, height;
    const char* text;
  };
  const size_case cases[] = {
      {OUTMODE_FLV, 0, 0, 0, 0, "原始尺寸大小"},         {OUTMODE_FLV, 0, 5, 320, 240, "宽320 高240"},
      {OUTMODE_GIF, 0, 9, 333, 222, "指定大小 333 222"}, {OUTMODE_AVI, 1, 6, 160, 120, "宽160 高120"},
      {OUTMODE_AVI, 0, 0, 176, 144, "宽176 高144"},  // H.263 knows only its standard sizes
      {OUTMODE_MP4, 0, 3, 128, 96, "宽128 高96"},        {OUTMODE_DVD, 0, 0, 720, 576, "宽720 高576"},
  };
  g_custom_width = 333;
  g_custom_height = 222;
  for (const size_case& c : cases) {
    g_output_mode = c.mode;
    g_video_codec = c.codec;
    g_size_choice = c.choice;
    EXPECT_EQ(output_choose_size(), c.text) << c.mode << " " << c.choice;
    EXPECT_EQ(g_out_width, c.width);
    EXPECT_EQ(g_out_height, c.height);
  }
  // 3GP under H.263 with a choice it does not have keeps the size and shows no text.
  g_output_mode = OUTMODE_3GP;
  g_size_choice = 5;
  g_out_width = 77;
  g_out_height = 55;
  EXPECT_EQ(output_choose_size(), "");
  EXPECT_EQ(g_out_width, 77);
  // MPEG-1 at a width of its own: blocks of 16, the height by the aspect.
  g_output_mode = OUTMODE_MPEG1;
  g_mpeg_width = 500;
  g_mpeg_aspect = 1;
  // The pictures are written at that size in either size mode, and the
  // text says so.
  for (int mode : {1, 0}) {
    g_mpeg_custom_size = mode;
    EXPECT_EQ(output_choose_size(), "指定大小 496 372") << mode;
    EXPECT_EQ(g_out_width, 496);
    EXPECT_EQ(g_out_height, 372);
  }
}

TEST_F(OutputDescription, SoundAndTheWholeLine) {
  g_output_mode = OUTMODE_FLV;
  EXPECT_EQ(output_describe(), "输出FLV文件 H263编码 原始尺寸大小\nMP3 CBR 速率64K 采样22050Hz 立体声");
  EXPECT_EQ(g_out_rate, 22050);
  // The MPEG types force MPEG-1 Layer III: stereo CBR, a valid rate of 128 or more.
  for (int rate : {144, 96}) {
    g_output_mode = OUTMODE_MPEG1;
    g_mp3_cbr_rate = rate;
    g_audio_sample_rate = 22050;
    g_audio_channels = 1;
    EXPECT_EQ(output_choose_sound(), "MP3 CBR 速率128K 采样44100Hz 立体声") << rate;
    EXPECT_EQ(g_out_channels, 2);
  }
  // The discs carry the Layer II sound their players take, at the disc's rate.
  struct disc_case {
    OUTMODE mode;
    int rate;
    const char* text;
  };
  for (const disc_case& c : {disc_case{OUTMODE_VCD, 44100, "MP2 CBR 速率224K 采样44100Hz 立体声"},
                             disc_case{OUTMODE_SVCD, 44100, "MP2 CBR 速率224K 采样44100Hz 立体声"},
                             disc_case{OUTMODE_DVD, 48000, "MP2 CBR 速率224K 采样48000Hz 立体声"}}) {
    g_output_mode = c.mode;
    g_audio_sample_rate = 22050;
    EXPECT_EQ(output_choose_sound(), c.text) << c.mode;
    EXPECT_EQ(g_out_rate, c.rate);
    EXPECT_EQ(g_out_channels, 2);
  }
  g_output_mode = OUTMODE_3GP;
  g_amr_mode = 9;
  EXPECT_EQ(output_choose_sound(), "AMR 编码 MR122类型 编码速率12.2 kbps");
  EXPECT_EQ(g_out_rate, 8000);
  g_output_mode = OUTMODE_GIF;
  EXPECT_EQ(output_choose_sound(), "");
  g_video_codec = VCODEC_H264;
  g_output_mode = OUTMODE_MP4;
  EXPECT_EQ(output_mode_text(), "输出MP4文件 H264编码");
}
