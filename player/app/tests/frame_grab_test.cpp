// The frame grabs' pieces without a window: file names, the hand-over
// buffers of every kind turned upright, the logo's place and the files.
#include "app/frame_grab.h"

#include "zarvtest/files.h"
#include "zarvtest/tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(GrabNames, DatedNamesCarryTheSecondAndTheFormatsExtension) {
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so these values mean 5 January 2026. Each
  // one-digit part must be padded with a zero.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  EXPECT_EQ(grab_dated_name("/p", GRAB_BMP, when), "/p/20260105-070809.bmp");
  EXPECT_EQ(grab_dated_name("/p", GRAB_JPEG, when), "/p/20260105-070809.jpg");
  EXPECT_EQ(grab_dated_name("/p", GRAB_PNG, when), "/p/20260105-070809.png");
  EXPECT_EQ(grab_dated_name("/p", GRAB_GIF, when), "/p/20260105-070809.gif");
  // Numbers that are no picture format give an empty name.
  EXPECT_EQ(grab_dated_name("/p", 5, when), "");
  EXPECT_EQ(grab_dated_name("/p", 0, when), "");
}

TEST(GrabNames, NumberedNamesTakeThePlayingFilesBaseName) {
  // Both slash and backslash end the folder part. The name is cut at its last dot, so "歌.曲.mpg"
  // keeps its first one. A name without a dot contributes nothing and leaves the bare number,
  // while ".hidden" is kept whole because its only dot comes first.
  struct {
    const char* play_path;
    const char* name;
  } const cases[] = {
      {"D:\\mv\\a.mpg", "/p/a00007.bmp"}, {"/home/u/歌.曲.mpg", "/p/歌.曲00007.bmp"},
      {"/home/u/noext", "/p/00007.bmp"},  {"/home/u/.hidden", "/p/.hidden00007.bmp"},
      {"plain.vob", "/p/plain00007.bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(grab_numbered_name("/p", c.play_path, 7, "bmp"), c.name) << c.play_path;
  // The number is padded to five digits but never cut: 123456 keeps all six.
  EXPECT_EQ(grab_numbered_name("/p", "a.mpg", 123456, "jpg"), "/p/a123456.jpg");
}

// A 6 x 4 picture with row r, column x as (x, r, 200).
std::vector<unsigned char> rows_of(int width, int height, bool bottom_up) {
  // The buffer starts as 0xEE, so stride bytes beyond 3 x width would stand out if they were taken
  // for pixels.
  std::vector<unsigned char> buffer(std::size_t(grab_stride(width)) * height, 0xEE);
  for (int r = 0; r < height; ++r) {
    // Picture row r is stored at height - 1 - r when the buffer is bottom-up: with four rows, row
    // 0 is the last in memory.
    unsigned char* row = buffer.data() + std::size_t(bottom_up ? height - 1 - r : r) * grab_stride(width);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = BYTE(x);
      row[3 * x + 1] = BYTE(r);
      row[3 * x + 2] = 200;
    }
  }
  return buffer;
}

TEST(GrabPictures, BothBgrKindsComeOutTopRowFirst) {
  // Both buffers hold the same picture in opposite row order, so the same expectations must hold
  // for both kinds.
  for (const int kind : {int(GRAB_KIND_BGR_BOTTOM_UP), int(GRAB_KIND_BGR_TOP_DOWN)}) {
    SCOPED_TRACE(kind);
    const auto buffer = rows_of(6, 4, kind == GRAB_KIND_BGR_BOTTOM_UP);
    Crgbimage picture(6, 4, 0);
    ASSERT_TRUE(grab_picture_from_kind(kind, buffer.data(), 6, 4, picture));
    for (int r = 0; r < 4; ++r)
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(picture.pixel(x, r)[0], x);
        EXPECT_EQ(picture.pixel(x, r)[1], r) << "row " << r;
      }
  }
  Crgbimage picture(6, 4, 0);
  const auto buffer = rows_of(6, 4, false);
  EXPECT_FALSE(grab_picture_from_kind(GRAB_KIND_NONE, buffer.data(), 6, 4, picture));
  // The picture is 6 wide and the call says 7. It must be refused, since copying would run past
  // the picture's rows.
  EXPECT_FALSE(grab_picture_from_kind(GRAB_KIND_BGR_TOP_DOWN, buffer.data(), 7, 4, picture)) << "size mismatch";
}

TEST(GrabPictures, PackedYuvBecomesBlueGreenRedInVideoRange) {
  // Top half white (Y 235), bottom half pure blue-ish (Y 41, U 240, V 110).
  const int w = 4, h = 4;
  // YUY2 packs two pixels into four bytes, Y0 U Y1 V, which makes two bytes a pixel.
  std::vector<unsigned char> yuy2(std::size_t(w) * h * 2);
  for (int r = 0; r < h; ++r)
    for (int p = 0; p < w / 2; ++p) {
      // Index of a pixel pair times four bytes: row 2, pair 1 at width 4 is (2 x 4 / 2 + 1) x 4 =
      // 20.
      unsigned char* q = &yuy2[(std::size_t(r) * w / 2 + p) * 4];
      if (r < 2) {
        // In video range white is Y 235, not 255, and 128 is neutral chroma.
        q[0] = q[2] = 235;
        q[1] = q[3] = 128;
      } else {
        q[0] = q[2] = 41;
        q[1] = 240;
        q[3] = 110;
      }
    }
  for (const int kind : {int(GRAB_KIND_GRAPH_YUY2), int(GRAB_KIND_WINDOW_YUY2)}) {
    Crgbimage picture(w, h, 0);
    ASSERT_TRUE(grab_picture_from_kind(kind, yuy2.data(), w, h, picture));
    const BYTE* top = picture.pixel(1, 0);
    // The limits leave room for rounding. With the BT.601 factors the lower half gives blue 1.164
    // x 25 + 2.018 x 112 = 255 and red 1.164 x 25 - 1.596 x 18 = 0.4.
    EXPECT_GE(top[0], 250);
    EXPECT_GE(top[2], 250);
    const BYTE* bottom = picture.pixel(1, 3);
    EXPECT_GE(bottom[0], 230) << "blue first";
    EXPECT_LE(bottom[2], 20) << "red last";
  }
}

TEST(GrabPictures, ScreenCopiesOfEveryDepthKeepTheirColours) {
  const int w = 3, h = 2;
  // 0xF800 with its low byte first: all five red bits set, green and blue empty.
  const unsigned char rgb565_red[2] = {0x00, 0xF8};
  std::vector<unsigned char> p2, p3, p4;
  for (int i = 0; i < w * h; ++i) {
    p2.insert(p2.end(), rgb565_red, rgb565_red + 2);
    p3.insert(p3.end(), {10, 20, 248});
    // The fourth byte is filler; 99 must not turn up in any colour.
    p4.insert(p4.end(), {10, 20, 248, 99});
  }
  for (const auto& [bpp, data] : {std::pair{2, &p2}, std::pair{3, &p3}, std::pair{4, &p4}}) {
    SCOPED_TRACE(bpp);
    Crgbimage picture(w, h, 0);
    ASSERT_TRUE(grab_picture_from_screen(data->data(), bpp, w, h, picture));
    // Five red bits of 31 become 31 x 8 = 248, not 255: the low bits stay zero. That is why the
    // deeper formats use 248 too, so one expectation serves all three.
    EXPECT_EQ(picture.pixel(2, 1)[2], 248);
    EXPECT_EQ(picture.pixel(2, 1)[0], bpp == 2 ? 0 : 10);
  }
  Crgbimage picture(w, h, 0);
  // One byte per pixel is not a supported depth.
  EXPECT_FALSE(grab_picture_from_screen(p4.data(), 1, w, h, picture));
}

TEST(GrabLogo, OnlyPicturesLargerThan100By50CarryItOnTheirMiddleRows) {
  // The stamp skips a logo pixel only when its blue and green are both 255. The changes below make
  // a few pixels that must be copied, and the rest of the logo stays white and must not show.
  Crgbimage logo(100, 30, 0xFFFFFF);
  for (int y = 0; y < 30; ++y) logo.pixel(99, y)[2] = 0, logo.pixel(99, y)[1] = 0;  // a column left white in blue only
  logo.pixel(0, 0)[0] = 0;                                                          // one dark pixel at its corner
  logo.pixel(5, 29)[1] = 0;                                                         // and one at its bottom row
  // Both sides have to exceed their limit: 100 x 51 fails on the width and 101 x 50 on the height,
  // and both pictures must stay unchanged.
  for (const auto& [w, h, stamped] :
       {std::tuple{100, 51, false}, std::tuple{101, 50, false}, std::tuple{101, 51, true}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Crgbimage picture(w, h, 0x808080);
    const Crgbimage before = picture;
    grab_stamp_logo(picture, logo);
    if (!stamped) {
      EXPECT_EQ(picture.data, before.data);
      continue;
    }
    // Rows 10 to 39 (51 / 2 - 15 = 10), columns 0 to 99.
    EXPECT_EQ(picture.pixel(0, 10)[0], 0);
    // The logo's last row, 29, lands on picture row 10 + 29 = 39.
    EXPECT_EQ(picture.pixel(5, 39)[1], 0);
    EXPECT_EQ(picture.pixel(1, 10)[0], 0x80) << "white pixels of the logo are left out";
    EXPECT_EQ(picture.pixel(99, 20)[2], 0) << "blue and green both 255 are left out, others copied";
    // Counts the differing pixels and checks once, so an error in placement gives one failure with
    // a number instead of thousands.
    int changed_outside = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((y < 10 || y > 39 || x > 99) && std::memcmp(picture.pixel(x, y), before.row(y) + 3 * x, 3) != 0)
          ++changed_outside;
    EXPECT_EQ(changed_outside, 0);
  }
}

TEST(GrabFiles, AFolderThatIsNotThereIsAFailureInEveryFormat) {
  zarvtest::temp_dir folder;
  Crgbimage picture(40, 30, 0x336699);
  // The loop relies on the format numbers from GRAB_BMP to GRAB_GIF being consecutive.
  for (int format = GRAB_BMP; format <= GRAB_GIF; ++format) {
    const std::string ok = folder.file(std::string("a.") + grab_extension(format));
    EXPECT_TRUE(grab_write_file(picture, format, ok)) << format;
    EXPECT_TRUE(std::filesystem::exists(ok));
    // The folder "gone" is never made, so opening the file fails and each format's writer has to
    // report it.
    EXPECT_FALSE(grab_write_file(picture, format, folder.file("gone/a.pic"))) << format;
  }
  EXPECT_FALSE(grab_write_file(picture, 9, folder.file("b.pic")));
}

}  // namespace

#include "app/media_properties_dialog.h"

namespace {

TEST(MediaProperties, FiguresOnlyForTheStreamsThatHaveARate) {
  const mpeg_video_desc_rec video{352, 288, 1.0, 25.0, 1150000, 327680};
  const mpeg_audio_desc_rec audio{1, 224, 44100.0, 1, 0};
  const ac3_desc_rec ac3{48.0f, 192, 7};
  // With both kinds of sound present the MPEG audio supplies the mode and rate shown, yet both
  // rates count in the total: (192 + 224) x 1024 + 1150000 = 1575984. The buffer size is divided
  // by eight: 327680 bits are 40960 bytes.
  const media_properties_rec both = media_properties_of(video, audio, ac3, 61);
  EXPECT_EQ(both.total_rate, std::to_string((192 + 224) * 1024 + 1150000));
  EXPECT_EQ(both.vbv, "40960") << "bits shown as bytes";
  EXPECT_EQ(both.picture_rate, "25.000");
  EXPECT_EQ(both.sound_mode, "单通道");
  EXPECT_EQ(both.audio_rate, std::to_string(224 * 1024));

  mpeg_video_desc_rec no_video = video;
  no_video.bit_rate = 0;
  mpeg_audio_desc_rec no_audio = audio;
  no_audio.bit_rate = 0;
  // A rate of 0 marks a stream as absent. Its fields stay empty, while the total is still shown as
  // "0".
  const media_properties_rec none = media_properties_of(no_video, no_audio, ac3_desc_rec{}, 0);
  EXPECT_EQ(none.total_rate, "0");
  EXPECT_TRUE(none.width.empty());
  EXPECT_TRUE(none.layer.empty());
  // Layers count from 0, so 0 to 2 name the first to third; 3 has no name and gives an empty text.
  for (int layer = 0; layer < 4; ++layer) {
    mpeg_audio_desc_rec a = audio;
    a.layer = layer;
    const char* const want[] = {"第一层音频", "第二层音频", "第三层音频", ""};
    EXPECT_EQ(media_properties_of(video, a, ac3, 1).layer, want[layer]);
  }

  // AC-3 sound without MPEG audio: its own figures.
  const media_properties_rec dolby = media_properties_of(video, no_audio, ac3_desc_rec{48.0f, 384, 7}, 61);
  // AC-3 gives its sample rate in kHz as a float, so 48.0 is shown as 48000. Channel mode 7 is 3/2
  // and mode 2 is stereo.
  EXPECT_EQ(dolby.sample_rate, "48000");
  EXPECT_EQ(dolby.sound_mode, "3/2声道");
  EXPECT_EQ(dolby.audio_rate, std::to_string(384 * 1024));
  EXPECT_EQ(dolby.layer, "AC-3音频");
  EXPECT_EQ(media_properties_of(video, no_audio, ac3_desc_rec{44.1f, 192, 2}, 1).sound_mode, "立体声");
  // The aspect as the stream library gives it (4:3 for an MPEG-2 code 2).
  mpeg_video_desc_rec wide = video;
  wide.aspect = 4.0 / 3.0;
  EXPECT_EQ(media_properties_of(wide, audio, ac3, 1).aspect, "1.3333");
}

}  // namespace
