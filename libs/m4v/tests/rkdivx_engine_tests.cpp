// The exported engine interface: decoder choice by FOURCC, decoding into the
// caller's 24-bit buffer (MPEG-4, xvidcore, motion JPEG, PNG, RLE8, the
// Video for Windows stand-in), and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "m4v/rkdivx.h"
#include "mpeg4_test_support.h"
#include "platform/msgbox.h"
#include "zarvtest/ui_test.h"
#include "platform/wingdi.h"
#include "zarvtest/bad_input.h"

using namespace m4v_test;

namespace {

video_stream_rec stream_rec(const char* fourcc, int w, int h, int bits = 24) {
  video_stream_rec r{};
  // BITMAPINFOHEADER: size, width, height, planes, bit count, compression.
  auto put32 = [&](int at, std::uint32_t v) { std::memcpy(r.bitmap_info + at, &v, 4); };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(w));
  put32(8, static_cast<std::uint32_t>(h));
  r.bitmap_info[12] = 1;
  r.bitmap_info[14] = static_cast<BYTE>(bits);
  std::memcpy(r.bitmap_info + 16, fourcc, 4);
  r.width = w;
  r.height = h;
  std::memcpy(r.compressor, fourcc, 4);
  return r;
}

int row_bytes(int w) { return (3 * w + 3) & ~3; }

// A picture file made by ffmpeg from one test frame, and the same frame as
// top-down B, G, R rows (3 x w bytes each) decoded back by ffmpeg.
struct still_fixture {
  std::vector<std::uint8_t> file, bgr;
};

std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

still_fixture make_still(int w, int h, const std::string& codec, const std::string& ext) {
  still_fixture f;
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) return f;
  const std::string dir = std::filesystem::temp_directory_path() / ("m4v_still_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string pic = dir + "/frame." + ext, raw = dir + "/frame.bgr";
  const std::string src = "-f lavfi -i testsrc2=size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=1";
  if (std::system(("ffmpeg -v error -y " + src + " -frames:v 1 -c:v " + codec + " " + pic).c_str()) == 0 &&
      std::system(("ffmpeg -v error -y -i " + pic + " -f rawvideo -pix_fmt bgr24 " + raw).c_str()) == 0) {
    f.file = read_all(pic);
    f.bgr = read_all(raw);
  }
  std::filesystem::remove_all(dir);
  return f;
}

// Mean absolute difference of the playbuf output (padded rows, top first)
// against packed top-down B, G, R rows.
double mean_difference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& bgr, int w, int h) {
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) sum += std::abs(got[y * row_bytes(w) + x] - bgr[(y * w) * 3 + x]);
  return sum / (3.0 * w * h);
}

class engine : public ::testing::Test {
protected:
  void SetUp() override { msgbox_record::clear(); }
  void TearDown() override { rkdivx_close(); }
  std::vector<std::uint8_t> out_;
  int size_ = -1, type_ = -1;
  int playbuf(const std::vector<std::uint8_t>& frame, int w, int h, int show = 1) {
    out_.assign(static_cast<std::size_t>(row_bytes(w) * h), 0);
    return rkdivx_playbuf(frame.data(), static_cast<unsigned>(frame.size()), show, out_.data(), &size_, w, h, &type_);
  }
};

TEST_F(engine, mpeg4_frames_come_out_as_top_down_bgr_with_their_vop_types) {
  const int w = 176, h = 144;
  const auto frames = split_frames(make_stream(w, h, 6, "-threads 1 -g 3 -qscale:v 3"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const auto expected = reference_decode(frames);
  ASSERT_EQ(rkdivx_initrgb(stream_rec("DIVX", w, h)), 0);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(playbuf(frames[i], w, h), 0) << "frame " << i;
    EXPECT_EQ(size_, row_bytes(w) * h);
    EXPECT_EQ(type_, i % 3 == 0 ? 0 : 1) << "frame " << i;
    // Luma of the output against the reference's luma: the engine
    // deblocks, so the match is close rather than exact.
    double se = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = out_.data() + y * row_bytes(w) + 3 * x;
        const double luma = 16 + (65.481 * p[2] + 128.553 * p[1] + 24.966 * p[0]) / 255.0;
        se += (luma - expected[i].y[y * w + x]) * (luma - expected[i].y[y * w + x]);
      }
    EXPECT_GT(10 * std::log10(255.0 * 255.0 * w * h / se), 30.0) << "frame " << i;
  }
  // show 0 decodes without output.
  EXPECT_EQ(playbuf(frames[0], w, h, 0), 0);
  EXPECT_EQ(size_, 0);
}

TEST_F(engine, xvid_fourcc_decodes_through_xvidcore) {
  const int w = 160, h = 112;
  const auto frames = split_frames(make_stream(w, h, 4, "-threads 1 -g 4 -qscale:v 3"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_EQ(rkdivx_initrgb(stream_rec("XVID", w, h)), 0);
  int pictures = 0;
  for (const auto& f : frames) {
    const int r = playbuf(f, w, h);
    ASSERT_GE(r, 0);
    if (r > 0) {
      ++pictures;
      EXPECT_EQ(size_, row_bytes(w) * h);
    }
  }
  EXPECT_GE(pictures, 3);
}

TEST_F(engine, empty_fourcc_is_refused_and_playing_then_does_nothing) {
  EXPECT_EQ(rkdivx_init(stream_rec("\0\0\0\0", 64, 48)), -1);
  std::vector<std::uint8_t> frame(16, 0);
  EXPECT_EQ(playbuf(frame, 64, 48), -99);
  EXPECT_EQ(rkdivx_play(frame.data(), 16, 1), -99);
}

TEST_F(engine, play_needs_a_window_rectangle) {
  ASSERT_EQ(rkdivx_init(stream_rec("divx", 64, 48)), 0);
  rkdivx_setwin(nullptr, "zarvm4v test", 10, 10, 10, 48);
  std::vector<std::uint8_t> frame(16, 0);
  EXPECT_EQ(rkdivx_play(frame.data(), 16, 1), -99);  // w = 10 is too small
  EXPECT_EQ(rkdivx_getwin(), nullptr);
}

TEST_F(engine, getpic_needs_room_for_the_whole_picture) {
  ASSERT_EQ(rkdivx_init(stream_rec("divx", 64, 48)), 0);
  std::vector<std::uint8_t> buf(row_bytes(64) * 48);
  EXPECT_EQ(rkdivx_getpic(buf.data(), static_cast<int>(buf.size()) - 1), -1);
  EXPECT_EQ(rkdivx_getpic(buf.data(), static_cast<int>(buf.size())), static_cast<int>(buf.size()));
}

TEST_F(engine, motion_jpeg_frame_matches_the_jpeg_decoded_by_ffmpeg) {
  const auto still = make_still(96, 64, "mjpeg -q:v 2 -pix_fmt yuvj444p", "jpg");
  if (still.file.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_EQ(rkdivx_initrgb(stream_rec("MJPG", 96, 64)), 0);
  ASSERT_EQ(playbuf(still.file, 96, 64), 0);
  EXPECT_LT(mean_difference(out_, still.bgr, 96, 64), 2.0);
  // Not a JPEG: no picture.
  EXPECT_EQ(playbuf(std::vector<std::uint8_t>(100, 0x55), 96, 64), -1);
}

// Frames of a size other than the stream's are scaled to the stream's size:
// a 48 x 32 frame in a 96 x 64 stream shows each pixel as 2 x 2 pixels.
TEST_F(engine, frames_of_another_size_are_scaled_to_the_stream_size) {
  struct kind {
    const char* fourcc;
    const char* codec;
    const char* ext;
    double tolerance;
  };
  for (const kind& k : {kind{"MJPG", "mjpeg -q:v 2 -pix_fmt yuvj444p", "jpg", 2.0}, kind{"mpng", "png", "png", 0.0}}) {
    SCOPED_TRACE(k.fourcc);
    const auto still = make_still(48, 32, k.codec, k.ext);
    if (still.file.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    std::vector<std::uint8_t> doubled(96 * 64 * 3);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) std::memcpy(&doubled[(y * 96 + x) * 3], &still.bgr[((y / 2) * 48 + x / 2) * 3], 3);
    ASSERT_EQ(rkdivx_initrgb(stream_rec(k.fourcc, 96, 64)), 0);
    ASSERT_EQ(playbuf(still.file, 96, 64), 0);
    EXPECT_LE(mean_difference(out_, doubled, 96, 64), k.tolerance);
    rkdivx_close();
  }
}

TEST_F(engine, png_frame_matches_exactly_and_truncation_is_refused) {
  const auto still = make_still(96, 64, "png", "png");
  if (still.file.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_EQ(rkdivx_initrgb(stream_rec("mpng", 96, 64)), 0);
  ASSERT_EQ(playbuf(still.file, 96, 64), 0);
  EXPECT_EQ(mean_difference(out_, still.bgr, 96, 64), 0.0);
  const std::vector<std::uint8_t> cut(still.file.begin(),
                                      still.file.begin() + static_cast<long>(still.file.size() / 2));
  EXPECT_EQ(playbuf(cut, 96, 64), -10);
}

// Peak resident memory of the process so far, in MiB.
long peak_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

// Still frames whose headers claim pictures of gigabytes are refused before
// anything is sized from them.
TEST_F(engine, still_frames_claiming_huge_pictures_are_refused_with_bounded_memory) {
  struct huge_frame {
    const char* fourcc;
    const char* file;
    int result;
  };
  for (const huge_frame& k :
       {huge_frame{"MJPG", "mjpeg-frame-30000x30000.jpg", -1}, huge_frame{"mpng", "png-frame-20000x20000.png", -10}}) {
    SCOPED_TRACE(k.file);
    // The still-frame fuzz target's input: a kind byte, the stream's width
    // and height (16 bits each, little-endian), a flag byte, the frame.
    const std::vector<std::uint8_t> input = zarvtest::bad_input(k.file);
    ASSERT_GT(input.size(), 6u) << zarvtest::bad_input_path(k.file);
    const int w = input[1] | input[2] << 8, h = input[3] | input[4] << 8;
    const std::vector<std::uint8_t> frame(input.begin() + 6, input.end());
    ASSERT_EQ(rkdivx_initrgb(stream_rec(k.fourcc, w, h)), 0);
    const long before = peak_mib();
    EXPECT_EQ(playbuf(frame, w, h), k.result);
    EXPECT_LT(peak_mib() - before, 64);
    rkdivx_close();
  }
}

TEST_F(engine, rle8_runs_paint_rows_from_the_bottom_and_keep_untouched_pixels) {
  const int w = 8, h = 4;
  ASSERT_EQ(rkdivx_initrgb(stream_rec("mrle", w, h, 8)), 0);
  // Palette of 4 entries (blue, green, red, reserved).
  const std::uint8_t palette[16] = {0, 0, 0, 0, 10, 20, 30, 0, 1, 2, 3, 0, 40, 50, 60, 0};
  rkdivx_setadddata(palette, sizeof palette);
  const std::vector<std::uint8_t> frame = {4, 1, 0, 0, 2, 3, 0, 0, 3, 9};  // index 9 is past the palette
  ASSERT_EQ(playbuf(frame, w, h), 0);
  // playbuf turns the picture over: the first coded line is the top row.
  const std::uint8_t* top = out_.data();
  const std::uint8_t* second = out_.data() + row_bytes(w);
  const std::uint8_t* third = out_.data() + 2 * row_bytes(w);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(std::vector<int>(top + 3 * x, top + 3 * x + 3), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(top[12], 0);
  for (int x = 0; x < 2; ++x)
    EXPECT_EQ(std::vector<int>(second + 3 * x, second + 3 * x + 3), (std::vector<int>{40, 50, 60}));
  EXPECT_EQ(third[0], 0);  // the run of an unknown entry leaves its pixels alone
}

TEST_F(engine, cinepak_goes_through_the_video_for_windows_stand_in) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string dir = std::filesystem::temp_directory_path() / ("m4v_cvid_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_EQ(
      std::system(
          ("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=1 -frames:v 1 -c:v cinepak -f image2 -update 1 " +
           dir + "/f.cvid")
              .c_str()),
      0);
  const auto frame = read_all(dir + "/f.cvid");
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(frame.empty());
  ASSERT_EQ(rkdivx_initrgb(stream_rec("cvid", 64, 48)), 0);
  EXPECT_EQ(playbuf(frame, 64, 48), 0);
  EXPECT_EQ(size_, row_bytes(64) * 48);
  // An unknown FOURCC has no decompressor.
  rkdivx_close();
  EXPECT_EQ(rkdivx_initrgb(stream_rec("qqqq", 64, 48)), -2);
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(msgbox_record::shown().back().text, "打开解码器错误");
}

}  // namespace

namespace {

TEST_F(engine, gethdr_probes_the_headers_of_a_key_frame) {
  const auto frames = split_frames(make_stream(96, 64, 2, "-threads 1 -g 2 -qscale:v 4"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  mpeg4_header_rec hdr{};
  ASSERT_EQ(rkdivx_gethdr(frames[0].data(), static_cast<int>(frames[0].size()), &hdr), 0);
  EXPECT_EQ(hdr.video_object_layer_width, 96);
  EXPECT_EQ(hdr.video_object_layer_height, 64);
  EXPECT_EQ(hdr.vop_time_increment_resolution, 25);
  EXPECT_EQ(hdr.vop_coding_type, 0);
  EXPECT_EQ(hdr.mb_index, 0);  // the probe decodes no macroblocks
  ASSERT_EQ(rkdivx_gethdr(frames[1].data(), static_cast<int>(frames[1].size()), &hdr), 0);
  EXPECT_EQ(hdr.vop_coding_type, 1);
  const std::vector<std::uint8_t> junk(40, 0x11);
  EXPECT_EQ(rkdivx_gethdr(junk.data(), static_cast<int>(junk.size()), &hdr), -1);
}

TEST_F(engine, extra_data_longer_than_its_store_keeps_the_first_2048_bytes) {
  const int w = 4, h = 2;
  ASSERT_EQ(rkdivx_initrgb(stream_rec("MRLE", w, h, 8)), 0);
  // 4096 bytes of palette: entries past 512 cannot be stored.
  std::vector<std::uint8_t> palette(4096, 0);
  for (std::size_t i = 0; i < palette.size(); i += 4) palette[i] = static_cast<std::uint8_t>(i / 4);
  rkdivx_setadddata(palette.data(), static_cast<int>(palette.size()));
  ASSERT_EQ(playbuf({4, 200}, w, h), 0);
  EXPECT_EQ(out_[0], 200);
}

}  // namespace

namespace {

// The engine's own window and overlay: pictures go to the screen and the
// window is there for the host; a second stream reuses the window class.
TEST_F(engine, play_shows_mpeg4_frames_in_its_own_window) {
  const int w = 176, h = 144;
  const auto frames = split_frames(make_stream(w, h, 3, "-threads 1 -g 3 -qscale:v 4"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(rkdivx_init(stream_rec("divx", w, h)), 0);
    rkdivx_setwin(nullptr, "zarvm4v test window", 20, 20, w, h);
    for (const auto& f : frames) ASSERT_EQ(rkdivx_play(f.data(), static_cast<unsigned>(f.size()), 1), 0);
    EXPECT_NE(rkdivx_getwin(), nullptr);
    // The picture's area is the picture's size: not stretched by the frame.
    RECT client{};
    GetClientRect(rkdivx_getwin(), &client);
    EXPECT_EQ(client.right, w);
    EXPECT_EQ(client.bottom, h);
    std::vector<std::uint8_t> grab(row_bytes(w) * h);
    EXPECT_EQ(rkdivx_getpic(grab.data(), static_cast<int>(grab.size())), static_cast<int>(grab.size()));
    // The grab is the last picture as 24-bit rows, top first.
    const auto last = reference_decode(frames).back();
    double se = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = grab.data() + y * row_bytes(w) + 3 * x;
        const double luma = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
        se += (luma - last.y[y * w + x]) * (luma - last.y[y * w + x]);
      }
    EXPECT_GT(10 * std::log10(255.0 * 255.0 * w * h / se), 30.0);
    rkdivx_close();
    EXPECT_EQ(rkdivx_getwin(), nullptr);
  }
}

// The overlay is keyed to the window's background colour: where the host
// has painted something else, the window keeps it.
TEST_F(engine, picture_shows_only_where_the_window_shows_its_background_colour) {
  const int w = 176, h = 144;
  const auto frames = split_frames(make_stream(w, h, 2, "-threads 1 -g 2 -qscale:v 4"));
  if (frames.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_EQ(rkdivx_init(stream_rec("divx", w, h)), 0);
  rkdivx_setwin(nullptr, "zarvm4v keyed window", 20, 20, w, h);
  ASSERT_EQ(rkdivx_play(frames[0].data(), static_cast<unsigned>(frames[0].size()), 1), 0);
  HWND wnd = rkdivx_getwin();
  ASSERT_NE(wnd, nullptr);
  ui_test::pump();  // the window paints its background: the key colour everywhere
  const COLORREF painted = RGB(10, 20, 30);
  HDC dc = GetDC(wnd);
  HBRUSH brush = CreateSolidBrush(painted);
  RECT left_half{0, 0, w / 2, 2 * h};  // the client area is a little taller than the picture
  FillRect(dc, &left_half, brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  ReleaseDC(wnd, dc);
  ASSERT_EQ(rkdivx_play(frames[1].data(), static_cast<unsigned>(frames[1].size()), 1), 0);

  std::vector<std::uint8_t> grab(row_bytes(w) * h);
  ASSERT_EQ(rkdivx_getpic(grab.data(), static_cast<int>(grab.size())), static_cast<int>(grab.size()));
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  RECT frame{};
  GetWindowRect(wnd, &frame);
  const ui_test::picture shown = ui_test::capture(wnd);
  auto client_pixel = [&](int x, int y) { return shown.at(origin.x - frame.left + x, origin.y - frame.top + y); };
  // The overlay is stretched over the whole client area.
  RECT client{};
  GetClientRect(wnd, &client);
  int picture_pixels = 0, checked = 0;
  for (int y = 4; y < client.bottom - 4; y += 8)
    for (int x = 4; x < client.right - 4; x += 8) {
      const COLORREF c = client_pixel(x, y);
      if (x < w / 2) {
        EXPECT_EQ(c, painted) << x << "," << y;
        continue;
      }
      if (x < w / 2 + 8) continue;  // the edge of the painted half
      const std::uint8_t* p = grab.data() + (y * h / client.bottom) * row_bytes(w) + 3 * (x * w / client.right);
      ++checked;
      picture_pixels += std::abs(GetRValue(c) - p[2]) <= 24 && std::abs(GetGValue(c) - p[1]) <= 24 &&
                        std::abs(GetBValue(c) - p[0]) <= 24;
    }
  EXPECT_GE(picture_pixels, checked * 9 / 10) << "the picture is shown over the key colour";
}

}  // namespace
