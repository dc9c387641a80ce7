/*
 * Checks the GIF writer and reader against hand-built bytes, against each other and, where
 * installed, against outside tools. The writer keeps its state between calls: gif_open, the
 * header, gif_set_frame and gif_write_frame for each picture, then gif_close, while the test
 * itself adds the 0x3B trailer. The files are opened again with Cgifreader, streamed or preloaded;
 * is_ready tells whether a file was accepted, and next_frame hands out one picture at a time. For
 * damaged or unusual input, pack_codes and hand_gif build the LZW data and the file around it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "effects/gif_reader.h"
#include "effects/gif_writer.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

using zarvtest::capture;
using zarvtest::have_tool;
using zarvtest::read_file;
using zarvtest::run_quiet;
using zarvtest::temp_dir;
using zarvtest::write_file;

namespace {

using bytes = std::vector<std::uint8_t>;

// Packs (code, width) pairs least significant bit first.
bytes pack_codes(const std::vector<std::pair<int, int>>& codes) {
  bytes out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    // At most 7 bits are left over before a code is added, so a 12-bit code fits easily. Codes 4,
    // 1 and 5 at 3 bits each make 4 + 8 + 320 = 0x14C, stored as 4C 01.
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) out.push_back(acc & 0xFF);
  return out;
}

void put16(bytes& b, int v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}

// A GIF with a 2-colour global table and one frame of the given geometry
// whose LZW data (code size 2) is `data`, as one sub-block.
bytes hand_gif(int sw, int sh, int left, int top, int w, int h, const bytes& data, const char* version = "89a",
               bool terminate_data = true) {
  bytes g{'G', 'I', 'F'};
  for (int i = 0; i < 3; ++i) g.push_back(static_cast<std::uint8_t>(version[i]));
  put16(g, sw);
  put16(g, sh);
  // 0x80 announces a global table of two entries, here black and white; the background index and
  // the aspect ratio are 0.
  g.insert(g.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  g.push_back(0x2C);
  put16(g, left);
  put16(g, top);
  put16(g, w);
  put16(g, h);
  g.push_back(0);
  // Code size 2 makes 4 the clear code, 5 the end code and 6 the first free one, with codes
  // starting at 3 bits.
  g.push_back(2);
  // Sub-blocks of at most 255 bytes (one for the short hand-made codes).
  for (std::size_t at = 0; at < data.size() || (at == 0 && data.empty()); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    g.push_back(static_cast<std::uint8_t>(n));
    g.insert(g.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
             data.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (data.empty()) break;
  }
  if (terminate_data) g.push_back(0);
  g.push_back(0x3B);
  return g;
}

// Writes frames of width x height with our writer; frame i is filled with
// index (i + 1) and its palette maps that index to colours[i].
bytes write_animation(const temp_dir& dir, int width, int height, const std::vector<std::uint32_t>& colours,
                      const std::vector<int>& delays_ms) {
  const std::string path = dir.file("ours.gif");
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_EQ(gif_open(width, height), 0);
  gif_write_header(f);
  // Entry i + 1 has to lie in the 256-entry palette, so at most 255 colours fit, and delays_ms
  // needs a value for each of them.
  for (std::size_t i = 0; i < colours.size(); ++i) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height, static_cast<unsigned char>(i + 1));
    // A stripe of index 0 in the first row, so that frames are not flat.
    for (int x = 0; x < width; x += 2) pixels[x] = 0;
    std::vector<unsigned char> palette(768, 0);
    palette[3 * (i + 1)] = (colours[i] >> 16) & 0xFF;
    palette[3 * (i + 1) + 1] = (colours[i] >> 8) & 0xFF;
    palette[3 * (i + 1) + 2] = colours[i] & 0xFF;
    EXPECT_EQ(gif_set_frame(0, width, height, delays_ms[i], pixels.data(), palette.data()), 0);
    gif_write_frame(f, 0);
  }
  std::fputc(0x3B, f);
  gif_close();
  std::fclose(f);
  return read_file(path);
}

std::string python() { return "/usr/bin/python3"; }

}  // namespace

TEST(GifWriter, SingleFrameBytes) {
  temp_dir dir;
  const std::string path = dir.file("one.gif");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_EQ(gif_open(4, 1), 0);
  gif_write_header(f);
  const unsigned char pixels[4] = {5, 5, 5, 5};
  std::vector<unsigned char> palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<unsigned char>(i);
  ASSERT_EQ(gif_set_frame(0, 4, 1, 40, pixels, palette.data()), 0);
  gif_write_frame(f, 0);
  std::fputc(0x3B, f);
  gif_close();
  std::fclose(f);
  // Width 4 and height 1, low byte first, then the table flag, background index 1 and two black
  // entries. The real colours follow in the frame's own table.
  bytes want{'G', 'I', 'F', '8', '9', 'a', 4, 0, 1, 0, 0x80, 1, 0, 0, 0, 0, 0, 0, 0};
  // The string holds zero bytes, so its length is given by hand: 3 + 11 + 5 = 19. The loop count
  // of 0 asks for endless looping.
  const char* app = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
  want.insert(want.end(), app, app + 19);
  // 0x08 is disposal 2, restore to background, held in bits 2 to 4. 40 ms are 4 hundredths, and
  // the 5 is the key index, the value that fills this picture.
  want.insert(want.end(), {0x21, 0xF9, 0x04, 0x08, 4, 0, 5, 0});
  // 0x87 says that a local table of 256 entries follows.
  want.insert(want.end(), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0x87});
  want.insert(want.end(), palette.begin(), palette.end());
  want.push_back(8);
  // Code size 8 puts clear at 256, end at 257 and the first new code at 258. The first 5 and its
  // follower define 258 as 5 5, which covers pixels two and three, and another 5 completes the
  // four. 5 * 9 = 45 bits fill 6 bytes.
  const bytes codes = pack_codes({{256, 9}, {5, 9}, {258, 9}, {5, 9}, {257, 9}});
  ASSERT_EQ(codes.size(), 6u);
  want.push_back(6);
  want.insert(want.end(), codes.begin(), codes.end());
  want.push_back(0);
  want.push_back(0x3B);
  EXPECT_EQ(read_file(path), want);
}

TEST(GifWriter, DelaysKeyIndexAndRefusals) {
  EXPECT_EQ(gif_set_frame(0, 1, 1, 0, nullptr, nullptr), -1) << "no open GIF";
  ASSERT_EQ(gif_open(3, 6), 0);
  std::vector<unsigned char> pixels(18, 9), palette(768, 0);
  // Five first rows and the third pixel of each row are sampled: index 9
  // there, although 7 fills the rest.
  for (int y = 5; y < 6; ++y) pixels[y * 3] = pixels[y * 3 + 1] = 7;
  temp_dir dir;
  const std::string path = dir.file("d.gif");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_EQ(gif_set_frame(0, 3, 6, 75, pixels.data(), palette.data()), 0);
  gif_write_frame(f, 0);
  // A picture smaller than the screen is placed top-left, the rest 0.
  ASSERT_EQ(gif_set_frame(0, 2, 2, 10, pixels.data(), palette.data()), 0);
  gif_write_frame(f, 0);
  gif_close();
  std::fclose(f);
  // gif_write_header was not called, so the file starts with the graphic control block: byte 4 is
  // the low byte of the delay and byte 6 the key index.
  const bytes out = read_file(path);
  ASSERT_GT(out.size(), 8u);
  EXPECT_EQ(out[4], 7) << "75 ms is 7 hundredths";
  EXPECT_EQ(out[6], 9) << "key index";
}

TEST(GifWriter, AnimationDecodesFrameByFrame) {
  if (!have_tool("/usr/bin/python3") || !run_quiet(python() + " -c 'import PIL'"))
    GTEST_SKIP() << "python3-pil is missing";
  temp_dir dir;
  const std::vector<std::uint32_t> colours{0xFF0000, 0x00FF80, 0x123456};
  write_animation(dir, 40, 30, colours, {100, 250, 70});
  const std::string script = dir.file("dump.py");
  {
    std::FILE* s = std::fopen(script.c_str(), "w");
    // For each frame the script prints a pixel of the solid part, at (5, 10), and one of the
    // stripe, at (0, 0), where index 0 is black in each palette.
    std::fputs(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "print(im.info.get('loop'), im.n_frames, im.size[0], im.size[1])\n"
        "for i in range(im.n_frames):\n  im.seek(i)\n  rgb = im.convert('RGB')\n"
        "  print(im.info.get('duration'), '%02x%02x%02x' % rgb.getpixel((5, 10)), '%02x%02x%02x' % rgb.getpixel((0, "
        "0)))\n",
        s);
    std::fclose(s);
  }
  std::istringstream out(capture(python() + " " + script + " " + dir.file("ours.gif")));
  int loop, frames, w, h;
  out >> loop >> frames >> w >> h;
  EXPECT_EQ(loop, 0) << "loops for ever";
  ASSERT_EQ(frames, 3);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  const int delays[3] = {100, 250, 70};
  const char* inside[3] = {"ff0000", "00ff80", "123456"};
  for (int i = 0; i < 3; ++i) {
    int duration;
    std::string body, stripe;
    out >> duration >> body >> stripe;
    EXPECT_EQ(duration, delays[i]) << i;
    EXPECT_EQ(body, inside[i]) << i;
    EXPECT_EQ(stripe, "000000") << i;
  }
  if (have_tool("gifsicle")) {
    const std::string info = capture("gifsicle --info " + dir.file("ours.gif"));
    EXPECT_NE(info.find("3 images"), std::string::npos) << info;
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.25s"), std::string::npos) << info;
    EXPECT_NE(info.find("disposal background"), std::string::npos) << info;
  }
}

TEST(GifWriter, LongFramesRestartTheCodeTable) {
  // Noise fills the 4096-entry table many times over; our reader must get
  // the same indexes back.
  temp_dir dir;
  const std::string path = dir.file("noise.gif");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_EQ(gif_open(300, 200), 0);
  gif_write_header(f);
  // The palette stays black because only indexes are compared. The random values are taken from
  // the upper half of the state, as its low bits repeat after short periods.
  std::vector<unsigned char> pixels(300 * 200), palette(768, 0);
  std::uint32_t seed = 1;
  for (auto& p : pixels) {
    seed = seed * 1103515245 + 12345;
    p = static_cast<unsigned char>((seed >> 16) % 200);
  }
  ASSERT_EQ(gif_set_frame(0, 300, 200, 0, pixels.data(), palette.data()), 0);
  gif_write_frame(f, 0);
  std::fputc(0x3B, f);
  gif_close();
  std::fclose(f);
  Cgifreader r(path.c_str(), false);
  ASSERT_TRUE(r.is_ready());
  const gif_frame_rec* fr = r.next_frame();
  ASSERT_NE(fr, nullptr);
  EXPECT_EQ(fr->pixels, pixels);
}

// ---- reader ------------------------------------------------------------------------------------

TEST(GifReader, ReadsOurAnimationStreamedAndPreloaded) {
  temp_dir dir;
  write_animation(dir, 12, 5, {0xFF0000, 0x00FF00}, {100, 200});
  for (bool preload : {false, true}) {
    Cgifreader r(dir.file("ours.gif").c_str(), preload);
    ASSERT_TRUE(r.is_ready());
    EXPECT_EQ(r.frame_count()->frame_count, 2);
    EXPECT_EQ(r.frame_count()->width, 12);
    EXPECT_EQ(r.frame_count()->height, 5);
    EXPECT_STREQ(r.version, "89a");
    EXPECT_EQ(r.global_table_size, 2);
    gif_frame_rec* a = r.next_frame();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->delay, 10u);
    EXPECT_EQ(a->control_present, 1);
    EXPECT_EQ(a->disposal, 2);
    // The second entry's red byte is at 3, where write_animation put the first colour. Pixel 0
    // lies on the stripe of index 0 and pixel 1 beside it.
    EXPECT_EQ(a->local_table_size, 256);
    EXPECT_EQ(a->local_table[3], 0xFF);
    EXPECT_EQ(a->pixels[1], 1);
    EXPECT_EQ(a->pixels[0], 0);
    // The copy keeps the comparison below independent of what later calls of next_frame do to the
    // record.
    const std::vector<std::uint8_t> first = a->pixels;
    gif_frame_rec* b = r.next_frame();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->delay, 20u);
    EXPECT_EQ(b->pixels[1], 2);
    gif_frame_rec* again = r.next_frame();
    ASSERT_NE(again, nullptr) << "frame count + 1 gives the first again";
    EXPECT_EQ(again->pixels, first);
    EXPECT_EQ(again->delay, 10u);
  }
}

TEST(GifReader, ReadsToolMadeGifs) {
  if (!have_tool("ffmpeg") || !have_tool("convert")) GTEST_SKIP() << "ffmpeg or ImageMagick is missing";
  temp_dir dir;
  const std::string ff = dir.file("ff.gif"), im = dir.file("im.gif");
  ASSERT_TRUE(run_quiet("ffmpeg -y -f lavfi -i testsrc=size=32x24:rate=5 -frames:v 4 " + ff));
  ASSERT_TRUE(run_quiet("convert -delay 20 -size 20x10 xc:red xc:blue xc:lime -loop 0 " + im));
  Cgifreader a(ff.c_str(), false);
  ASSERT_TRUE(a.is_ready());
  EXPECT_EQ(a.frame_count()->frame_count, 4);
  EXPECT_EQ(a.frame_count()->width, 32);
  // An encoder may store only the changed part of a later picture, so the buffer is measured by
  // the frame's own size and not by the screen's.
  for (int i = 0; i < 4; ++i) {
    gif_frame_rec* f = a.next_frame();
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->pixels.size(), static_cast<std::size_t>(f->width) * f->height);
  }
  Cgifreader b(im.c_str(), true);
  ASSERT_TRUE(b.is_ready());
  ASSERT_EQ(b.frame_count()->frame_count, 3);
  const std::uint32_t want[3] = {0xFF0000, 0x0000FF, 0x00FF00};
  for (int i = 0; i < 3; ++i) {
    gif_frame_rec* f = b.next_frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->delay, 20u);
    // A frame's own table takes precedence over the global one. Which of them an encoder writes is
    // its own choice, so both are handled.
    const std::uint8_t* table = f->has_local_table ? f->local_table.data() : b.global_table;
    ASSERT_NE(table, nullptr);
    const int index = f->pixels[0];
    EXPECT_EQ((table[3 * index] << 16) | (table[3 * index + 1] << 8) | table[3 * index + 2], want[i]) << i;
  }
  if (have_tool("/usr/bin/python3") && run_quiet(python() + " -c 'import PIL'")) {
    // The first ffmpeg frame against PIL's decoding of it.
    const std::string rgb = capture(python() +
                                    " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]);"
                                    " sys.stdout.write(im.convert('RGB').tobytes().hex())\" " +
                                    ff);
    Cgifreader c(ff.c_str(), false);
    gif_frame_rec* f = c.next_frame();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->width, 32);
    const std::uint8_t* table = f->has_local_table ? f->local_table.data() : c.global_table;
    std::string ours;
    char hex[7];
    for (std::uint8_t p : f->pixels) {
      std::snprintf(hex, sizeof hex, "%02x%02x%02x", table[3 * p], table[3 * p + 1], table[3 * p + 2]);
      ours += hex;
    }
    EXPECT_EQ(ours, rgb);
  }
}

TEST(GifReader, DamagedFilesAreRefused) {
  temp_dir dir;
  // Each call overwrites x.gif, and the answer is the reader's state right after construction,
  // before a frame is asked for.
  auto opens = [&](const bytes& data, bool preload) {
    write_file(dir.file("x.gif"), data);
    Cgifreader r(dir.file("x.gif").c_str(), preload);
    return r.is_ready();
  };
  // clear 4, 1, 1, end 5 (next free 6, width 3): a good 3 x 1 frame.
  const bytes good = pack_codes({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {5, 3}});
  EXPECT_TRUE(opens(hand_gif(3, 1, 0, 0, 3, 1, good), true));
  EXPECT_TRUE(opens(hand_gif(3, 1, 0, 0, 3, 1, good, "87a"), true));
  EXPECT_FALSE(opens(hand_gif(3, 1, 0, 0, 3, 1, good, "90a"), false)) << "a version above 89a";
  // Left 1 plus width 3 is 4, one more than the screen's 3 columns; the next line does the same
  // with the rows.
  EXPECT_FALSE(opens(hand_gif(3, 1, 1, 0, 3, 1, good), false)) << "a frame reaching outside the screen";
  EXPECT_FALSE(opens(hand_gif(3, 1, 0, 1, 3, 1, good), false));
  bytes no_frames{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
  EXPECT_FALSE(opens(no_frames, false)) << "no frames";
  bytes unknown = hand_gif(3, 1, 0, 0, 3, 1, good);
  unknown.insert(unknown.begin() + 13, {0x21, 0x99, 0x00});
  EXPECT_FALSE(opens(unknown, false)) << "an unknown extension label";
  bytes junk = hand_gif(3, 1, 0, 0, 3, 1, good);
  junk.insert(junk.begin() + 13, 0x55);
  EXPECT_FALSE(opens(junk, false)) << "an unknown block";
  EXPECT_FALSE(opens(bytes{'G', 'I', 'F'}, false));
  EXPECT_FALSE(opens(bytes{'J', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, false));
  EXPECT_FALSE(Cgifreader(dir.file("missing.gif").c_str(), false).is_ready());
  EXPECT_FALSE(Cgifreader(nullptr, false).is_ready());
}

TEST(GifReader, BadCodesAndOverlongDataFailTheFrame) {
  temp_dir dir;
  // The static pointer keeps the reader alive after the lambda returns, since the frame may live
  // inside it. Each call deletes the previous reader, so a result must be checked before the next
  // call. A null result covers a file refused on opening as well as a frame that fails to decode.
  auto frame_of = [&](const bytes& data, int w) -> const gif_frame_rec* {
    write_file(dir.file("x.gif"), hand_gif(w, 1, 0, 0, w, 1, data));
    static Cgifreader* r = nullptr;
    delete r;
    r = new Cgifreader(dir.file("x.gif").c_str(), false);
    if (!r->is_ready()) return nullptr;
    return r->next_frame();
  };
  // Code 7 while the next free code is 6.
  EXPECT_EQ(frame_of(pack_codes({{4, 3}, {1, 3}, {7, 3}, {5, 3}}), 3), nullptr);
  // A first code above the clear code.
  EXPECT_EQ(frame_of(pack_codes({{4, 3}, {6, 3}, {5, 3}}), 3), nullptr);
  // Four pixels into a frame of three.
  EXPECT_EQ(frame_of(pack_codes({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {5, 3}}), 3), nullptr);
  // The not-yet-defined next code: 1, then 6 = "1 1".
  const gif_frame_rec* kwk = frame_of(pack_codes({{4, 3}, {1, 3}, {6, 3}, {5, 3}}), 3);
  ASSERT_NE(kwk, nullptr);
  EXPECT_EQ(kwk->pixels, (std::vector<std::uint8_t>{1, 1, 1}));
  // Data that ends before the end code keeps what was decoded.
  const gif_frame_rec* part = frame_of(pack_codes({{4, 3}, {1, 3}}), 4);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->pixels, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  frame_of(bytes{}, 1);  // releases the last reader
}

// An encoder may fill the code table and go on without a clear code (the
// "deferred clear" the standard allows): the decoder keeps the full table
// and reads on at 12 bits.
TEST(GifReader, AFullCodeTableWithoutAClearCodeKeepsDecoding) {
  temp_dir dir;
  const int w = 100, h = 50;  // 5000 single-pixel codes: the table fills after 4090
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7 / 3) % 2);
  // Sending each pixel as a code of its own keeps the data valid while the table fills up with
  // entries that no code refers to.
  std::vector<std::pair<int, int>> codes{{4, 3}, {pixels[0], 3}};
  int width = 3, next = 6;
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    codes.emplace_back(pixels[i], width);
    // Each code after the first adds one entry, and the code is stored before the width grows. Two
    // additions take next from 6 to 8 and the width from 3 to 4, and so on until 2048 gives 12
    // bits. At 4096 next stops, so the remaining codes keep that width.
    if (next < 4096 && ++next == (1 << width) && width < 12) ++width;
  }
  ASSERT_EQ(next, 4096) << "the table is full";
  codes.emplace_back(5, width);
  write_file(dir.file("full.gif"), hand_gif(w, h, 0, 0, w, h, pack_codes(codes)));
  Cgifreader r(dir.file("full.gif").c_str(), false);
  ASSERT_TRUE(r.is_ready());
  const gif_frame_rec* f = r.next_frame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->pixels, pixels);
}

TEST(GifReader, TruncatedFilesKeepOnlyCompleteFrames) {
  temp_dir dir;
  const bytes whole = write_animation(dir, 30, 20, {0xFF0000, 0x00FF00}, {100, 200});
  Cgifreader full(dir.file("ours.gif").c_str(), false);
  ASSERT_EQ(full.frame_count()->frame_count, 2);
  // Cut inside the second frame's data: one frame, which repeats.
  const bytes cut2(whole.begin(), whole.end() - 20);
  write_file(dir.file("cut2.gif"), cut2);
  for (bool preload : {false, true}) {
    Cgifreader r(dir.file("cut2.gif").c_str(), preload);
    ASSERT_TRUE(r.is_ready());
    EXPECT_EQ(r.frame_count()->frame_count, 1);
    // Three reads of a file with one complete frame show that it comes round again. Index 1 at
    // pixel 1 marks the first frame; the second would have 2.
    for (int i = 0; i < 3; ++i) {
      gif_frame_rec* f = r.next_frame();
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->pixels[1], 1);
    }
  }
  // Cut inside the first frame: refused.
  const std::size_t first_frame_data = 13 + 6 + 19 + 8 + 10 + 768 + 5;
  for (std::size_t len = 1; len < first_frame_data; len += 97) {
    write_file(dir.file("cut1.gif"), bytes(whole.begin(), whole.begin() + static_cast<long>(len)));
    EXPECT_FALSE(Cgifreader(dir.file("cut1.gif").c_str(), false).is_ready()) << len;
  }
}
