// Measures, on 640 x 360 frames:
//   - the cost per frame of every video effect and overlay kind;
//   - writing 100 frames as an animated GIF (octree palette, error
//     diffusion to 8 bits, LZW) against ffmpeg's GIF encoder on the same
//     frames, one thread each, in alternating turns: time, file size and
//     the ratio of the times.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/gif_writer.h"
#include "effects/octree_quantizer.h"
#include "effects/palette_bitmap.h"
#include "effects/picture_overlay.h"
#include "effects/veffect_render.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

namespace {

constexpr int W = 640, H = 360;

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// A moving colour pattern, frame n of a sequence.
Crgbimage pattern(int n) {
  // Blue and green wrap at 256 and move by 2 and 1 a frame, while red follows a sine kept between
  // 1 and 255, so it never leaves a byte. Each frame differs from the last, which gives the GIF
  // encoders new colours to handle every time.
  Crgbimage p(W, H);
  for (int y = 0; y < H; ++y) {
    BYTE* r = p.row(y);
    for (int x = 0; x < W; ++x) {
      r[3 * x] = static_cast<BYTE>((x + 2 * n) & 0xFF);
      r[3 * x + 1] = static_cast<BYTE>((y * 2 + n) & 0xFF);
      r[3 * x + 2] = static_cast<BYTE>(128 + 127 * std::sin((x + y + 4 * n) * 0.02));
    }
  }
  return p;
}

// Everything but the kind and the rectangle starts at zero, so each case sets only the fields it
// needs. Positions and sizes are narrowed to 16 bits.
veffect_rec rect_effect(int kind, int x, int y, int w, int h) {
  veffect_rec e{};
  e.kind = kind;
  e.x = static_cast<std::uint16_t>(x), e.y = static_cast<std::uint16_t>(y);
  e.w = static_cast<std::uint16_t>(w), e.h = static_cast<std::uint16_t>(h);
  return e;
}

// The record is copied into the case, but its extra pointer is not followed: the pixels or entries
// it points to must outlive the measuring loop.
struct bench_case {
  const char* name;
  veffect_rec effect;
};

// Builds the cases first and times them all in one loop at the end. The pictures, GIF frames, text
// and index entries are locals declared ahead of the cases, since the records hold bare pointers
// into them; they must not be resized once a case has been added.
void bench_effects() {
  const Crgbimage source = pattern(0);
  const Crgbimage picture(200, 100, 0x336699);
  std::vector<BYTE> gif_frames;
  for (int i = 0; i < 4; ++i) {
    const Crgbimage f(160, 120, static_cast<std::uint32_t>(0x202020 * (i + 1)));
    gif_frames.insert(gif_frames.end(), f.data.begin(), f.data.end());
  }
  // White dots in every third column of rows 10 to 29 stand for lettering; the rest keeps the
  // TRANSPARENT_GREEN fill.
  Crgbimage text(400, 40, TRANSPARENT_GREEN);
  for (int y = 10; y < 30; ++y)
    for (int x = 0; x < 400; x += 3) std::memcpy(text.pixel(x, y), "\xFF\xFF\xFF", 3);
  // The second video: key frames every 10 entries with deflated thumbnails.
  std::vector<std::vector<BYTE>> thumbs;
  std::vector<vidx_entry_rec> entries(100);
  for (int i = 0; i < 100; ++i) {
    entries[i].time_ms = 40 * i;
    // Entries that are not multiples of 10 get a time only and no thumbnail, so 10 of the 100
    // carry picture data.
    if (i % 10) continue;
    Crgbimage t = pattern(i);
    img_resize(t, 192, 128);
    std::vector<BYTE> z(compressBound(t.data.size()));
    // n goes in as the room available and comes back as the compressed length. The buffer is cut
    // to that length before it is stored.
    uLongf n = z.size();
    compress(z.data(), &n, t.data.data(), t.data.size());
    z.resize(n);
    thumbs.push_back(z);
    // This pointer survives later growth of thumbs: when the outer vector reallocates, it moves
    // the inner vectors and their heap buffers stay where they are.
    entries[i].thumb = thumbs.back().data();
    entries[i].thumb_len = static_cast<std::int32_t>(n);
  }
  // Hands zlib's uncompress to the overlay code, which has to happen before the second video case
  // runs, as its thumbnails are deflated.
  overlay_set_uncompress(&::uncompress);

  std::vector<bench_case> cases;
  // Covers the whole frame, so these figures are the cost of all 640 x 360 pixels, unlike the
  // shapes and pictures below, which have smaller rectangles.
  auto adjust = [&](const char* name, int kind, int p1, int p2, int p3) {
    veffect_rec e = rect_effect(kind, 0, 0, W, H);
    e.param1 = p1, e.param2 = p2, e.param3 = p3;
    cases.push_back({name, e});
  };
  adjust("RGB levels", VEFFECT_RGB, 180, 128, 90);
  adjust("hue / saturation", VEFFECT_HUE_SATURATION, 120, 80, 0);
  adjust("brightness / contrast", VEFFECT_CONTRAST_BRIGHTNESS, 120, 80, 0);
  adjust("flip", VEFFECT_FLIP, 0, 0, 0);
  adjust("mirror", VEFFECT_MIRROR, 0, 0, 0);
  adjust("invert", VEFFECT_INVERT, 0, 0, 0);
  adjust("mosaic 8", VEFFECT_MOSAIC, 8, 0, 0);
  adjust("weathering 8", VEFFECT_WEATHERING, 8, 0, 0);
  adjust("sharpen 2", VEFFECT_SHARPEN, 2, 0, 0);
  adjust("blur 5", VEFFECT_BLUR, 5, 0, 0);
  adjust("blur 15", VEFFECT_BLUR, 15, 0, 0);
  {
    veffect_rec e = rect_effect(VEFFECT_INVERT, 0, 0, W, H);
    e.motion = 9, e.motion_period = 50, e.motion_repeat = 1;
    cases.push_back({"invert, motion 9", e});
  }
  for (auto [name, kind] :
       {std::pair{"line width 5", VEFFECT_LINE}, std::pair{"ellipse width 5", VEFFECT_ELLIPSE},
        std::pair{"filled ellipse", VEFFECT_FILLED_ELLIPSE}, std::pair{"rectangle width 5", VEFFECT_RECTANGLE},
        std::pair{"filled rectangle style 3", VEFFECT_FILLED_RECTANGLE}}) {
    veffect_rec e = rect_effect(kind, 100, 60, 300, 200);
    // One set of values serves all five shapes: the 5 is the width and the 3 the style that the
    // case names mention.
    e.param1 = 5, e.param2 = 3, e.param4 = 0x2080F0;
    cases.push_back({name, e});
  }
  {
    veffect_rec e = rect_effect(VEFFECT_PICTURE, 50, 50, 200, 100);
    // extra is not a pointer to const, hence the cast on the const picture.
    e.pic_w = 200, e.pic_h = 100, e.extra = const_cast<BYTE*>(picture.data.data());
    e.extra_len = static_cast<int>(picture.data.size());
    cases.push_back({"picture 200x100", e});
    // The same record is carried on from case to case, and push_back copies it as it stands. The
    // rotating case therefore keeps the keying set here, and its figure includes both.
    e.param2 = 1, e.param3 = 10, e.param4 = 0x00FF00;
    cases.push_back({"picture 200x100 keyed", e});
    e.motion = 3, e.motion_period = 50;
    cases.push_back({"picture 200x100 rotating", e});
  }
  {
    veffect_rec e = rect_effect(VEFFECT_PICTURE_BACKGROUND, 120, 60, 400, 240);
    e.pic_w = 200, e.pic_h = 100, e.extra = const_cast<BYTE*>(picture.data.data());
    e.extra_len = static_cast<int>(picture.data.size());
    cases.push_back({"picture background", e});
    e.motion = 1, e.motion_period = 50;
    cases.push_back({"picture background, zoom", e});
  }
  {
    veffect_rec e = rect_effect(VEFFECT_SECOND_VIDEO, 400, 20, 192, 128);
    // Here extra_len counts index entries, 100 of them, whereas the picture, GIF and text cases
    // give a length in bytes.
    e.param1 = 0, e.param2 = 100, e.extra = entries.data(), e.extra_len = 100;
    cases.push_back({"second video", e});
  }
  {
    veffect_rec e = rect_effect(VEFFECT_GIF, 10, 10, 320, 240);
    e.motion = 4, e.pic_w = 160, e.pic_h = 120, e.extra = gif_frames.data();
    e.extra_len = static_cast<int>(gif_frames.size());
    cases.push_back({"animated GIF 160x120 to 320x240", e});
  }
  {
    veffect_rec e = rect_effect(VEFFECT_TEXT, 100, 300, 400, 40);
    e.text_scroll = 1, e.pic_w = 400, e.pic_h = 40, e.extra = text.data.data();
    e.extra_len = static_cast<int>(text.data.size());
    cases.push_back({"text 400x40 scrolling", e});
  }
  {
    veffect_rec e = rect_effect(VEFFECT_FADE_IN, 0, 0, W, H);
    e.param1 = 1000;
    cases.push_back({"fade in", e});
  }

  std::printf("%-34s %10s\n", "effect (640 x 360)", "ms/frame");
  for (const bench_case& c : cases) {
    // Each case starts from a fresh copy, made before the clock starts, and then works on its own
    // result: pass 2 of a blur blurs the output of pass 1. The time argument runs from 0 to 590
    // out of 1000, so moving and fading effects are averaged over that stretch.
    Crgbimage frame = source;
    const int frames = 60;
    const auto t0 = clock_type::now();
    for (int i = 0; i < frames; ++i) veffect_apply(c.effect, 0, frame, i * 10, 1000);
    std::printf("%-34s %10.3f\n", c.name, ms_since(t0) / frames);
  }
}

// Sorts its own copy, so the caller's lists stay in turn order. An even count averages the middle
// two values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The editor's GIF path over the pictures: octree palette, reduction to 8
// bits with error diffusion, LZW. Milliseconds.
double write_our_gif(const std::vector<Crgbimage>& pictures, const std::string& path) {
  const auto t0 = clock_type::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  gif_open(W, H);
  gif_write_header(f);
  std::vector<unsigned char> palette(768);
  for (const Crgbimage& p : pictures) {
    Cpalettebitmap bmp;
    bmp.create_from_bits(W, H, 24, p.data.data(), static_cast<unsigned>(p.data.size()));
    Coctreequantizer q(256, 7);
    q.process_image(bmp.dib());
    // The table starts zeroed, so entries that the quantizer leaves unset are black rather than
    // random. It must be filled before decrease_bpp, which maps the pixels onto these same
    // colours.
    RGBQUAD table[256] = {};
    q.set_color_table(table);
    bmp.decrease_bpp(8, true, table, 0);
    for (int i = 0; i < 256; ++i) {
      // An RGBQUAD keeps blue first, while a GIF colour table wants red, green, blue, so the three
      // bytes are put in order here.
      palette[3 * i] = table[i].rgbRed;
      palette[3 * i + 1] = table[i].rgbGreen;
      palette[3 * i + 2] = table[i].rgbBlue;
    }
    // bits() is read only after the reduction, when it holds 8-bit indices into the palette passed
    // beside it.
    gif_set_frame(0, W, H, 40, bmp.bits(), palette.data());
    gif_write_frame(f, 0);
  }
  // 0x3B is the trailer byte that ends a GIF file. The clock is read after fclose, so the last
  // buffered bytes are part of the time.
  std::fputc(0x3B, f);
  gif_close();
  std::fclose(f);
  return ms_since(t0);
}

// The time covers the whole child process, its start included. A failed command gives -1, which
// bench_gif tests for.
double run_ms(const std::string& command) {
  const auto t0 = clock_type::now();
  return zarvtest::run(command) ? ms_since(t0) : -1;
}

// Ours against ffmpeg's GIF encoder with its fixed palette, in turns (the
// order swapped every turn), both on one thread; ffmpeg reads the same
// pictures from a raw file. ffmpeg's palettegen/paletteuse per frame, far
// slower, runs once.
void bench_gif(const std::string& dir, int turns) {
  const int frames = 100;
  std::vector<Crgbimage> pictures;
  for (int i = 0; i < frames; ++i) pictures.push_back(pattern(i));
  const std::string raw = dir + "/frames.bgr";
  FILE* r = std::fopen(raw.c_str(), "wb");
  // Writing row by row leaves out any padding between rows, as ffmpeg expects packed bgr24: 1920
  // bytes a row and 691200 a frame.
  for (const Crgbimage& p : pictures)
    for (int y = 0; y < H; ++y) std::fwrite(p.row(y), 1, 3 * W, r);
  std::fclose(r);

  const std::string ours = dir + "/ours.gif", theirs = dir + "/ffmpeg.gif", theirs2 = dir + "/ffmpeg-palette.gif";
  // The size and pixel format must agree with W, H and the byte order of pattern, since a raw file
  // carries no header to check them against. The -threads option follows the input, so it applies
  // to the encoder.
  const std::string input =
      "ffmpeg -loglevel error -y -filter_threads 1 -f rawvideo -pix_fmt bgr24 -s 640x360 -r 25 -i " + raw +
      " -threads 1";
  std::vector<double> ours_ms, theirs_ms, ratios;
  bool ok = true;
  for (int turn = 0; turn < turns; ++turn) {
    double a, b;
    if (turn % 2 == 0) {
      a = write_our_gif(pictures, ours);
      b = run_ms(input + " " + theirs);
    } else {
      b = run_ms(input + " " + theirs);
      a = write_our_gif(pictures, ours);
    }
    // A failed turn still goes into the lists, with its -1, and ok stays false from then on. The
    // note printed at the end is what tells the reader not to rely on the medians.
    ok = ok && a > 0 && b > 0;
    ours_ms.push_back(a), theirs_ms.push_back(b), ratios.push_back(a / b);
  }
  // stats_mode=single makes a palette for every frame, and new=1 makes paletteuse take the new one
  // each time, which matches the palette per frame of write_our_gif.
  const double palette_ms =
      run_ms(input + " -vf \"split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1\" " + theirs2);

  // Each turn overwrites the same two files, so the sizes are those of the last turn. A file that
  // was never made counts as 0 bytes.
  auto size = [](const std::string& p) { return std::filesystem::exists(p) ? std::filesystem::file_size(p) : 0; };
  std::printf("\n%d frames 640 x 360 to animated GIF, %d turns (medians)   %10s %12s %8s\n", frames, turns, "ms",
              "bytes", "ratio");
  std::printf("%-54s %10.0f %12ju\n", "ours (octree, diffusion, LZW)", median(ours_ms),
              static_cast<uintmax_t>(size(ours)));
  std::printf("%-54s %10.0f %12ju %8.2f\n", "ffmpeg gif encoder (fixed palette), ours / ffmpeg", median(theirs_ms),
              static_cast<uintmax_t>(size(theirs)), median(ratios));
  if (palette_ms > 0)
    std::printf("%-54s %10.0f %12ju %8.2f\n", "ffmpeg palettegen/paletteuse per frame, ours / ffmpeg", palette_ms,
                static_cast<uintmax_t>(size(theirs2)), median(ours_ms) / palette_ms);
  if (!ok || palette_ms < 0) std::printf("(ffmpeg was not found or failed)\n");
}

}  // namespace

// Usage: bench_effects [turns] [gif]: turns of the GIF comparison (3);
// "gif" skips the per-effect figures.
int main(int argc, char** argv) {
  // A turn count that is zero, negative or not a number becomes 1. As "gif" is looked for only in
  // second place, a count has to come before it.
  const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const bool gif_only = argc > 2 && std::string(argv[2]) == "gif";
  const zarvtest::temp_dir dir;
  if (!gif_only) bench_effects();
  bench_gif(dir.path(), turns);
  return 0;
}
