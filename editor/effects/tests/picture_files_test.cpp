// The palette pictures' files and the 24-bit BMP and JPEG files, read back
// by outside decoders (python3-PIL, gifsicle): what they show is what was
// drawn, the right way up, and every failed write is reported as one.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/jpeg_helpers.h"
#include "effects/palette_bitmap.h"
#include "effects/picture_files.h"
#include "picture/rgbimage.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"

namespace {

using zarvtest::decoded_picture;

bool have_pil() { return zarvtest::run_quiet(std::string(zarvtest::pil_python()) + " -c 'import PIL'"); }

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself; in a
// helper it would leave only the helper. The do-while makes it a single statement.
#define REQUIRE_PIL()                                             \
  do {                                                            \
    if (!have_pil()) GTEST_SKIP() << "python3-PIL not installed"; \
  } while (0)

// Odd sizes, so that 1 and 4-bit rows end inside a byte and 24-bit rows
// carry padding; every row differs, so a picture upside down shows.
constexpr int W = 13, H = 7;

// Packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; index 0 gives red 0, green 40,
// blue 7. The multipliers are odd, so each channel takes 256 different values over indexes 0 to
// 255 and no two palette entries match.
DWORD colour_of(int i) { return DWORD(((i * 53) & 0xFF) << 16 | ((i * 101 + 40) & 0xFF) << 8 | ((i * 29 + 7) & 0xFF)); }

// A paletted picture of the depth, its index at (x, top row y) (x * 3 + y * 5) mod colours.
void make_paletted(Cpalettebitmap& bmp, unsigned bits) {
  // A failed assertion here returns only from this helper; the calling test carries on.
  ASSERT_NE(bmp.create(W, H, bits, 0), nullptr);
  const int colours = 1 << bits;
  for (int i = 0; i < colours; ++i) bmp.set_palette_colour(unsigned(i), int(colour_of(i)));
  // The bitmap counts rows from the bottom, so top row y = 0 goes to row H - 1 = 6. At 1 bit the
  // formula gives a checkerboard; at 8 bits it peaks at 12 * 3 + 6 * 5 = 66, so the upper palette
  // entries go undrawn.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) bmp.set_pixel_index(x, H - 1 - y, unsigned((x * 3 + y * 5) % colours));
}

void make_true_colour(Cpalettebitmap& bmp) {
  ASSERT_NE(bmp.create(W, H, 24, 0), nullptr);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) bmp.set_pixel_colour(x, H - 1 - y, colour_of(x * 7 + y * 3));
}

// The picture's colours as red, green, blue rows, top first.
std::vector<std::uint8_t> expected_rgb(const Cpalettebitmap& bmp) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < bmp.height(); ++y)
    for (int x = 0; x < bmp.width(); ++x) {
      // Undoes the bottom-up row order in the same way as the drawing helpers, to match the
      // top-first rows of the decoder.
      const DWORD c = bmp.get_pixel_colour(x, bmp.height() - 1 - y);
      out.insert(out.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    }
  return out;
}

std::vector<std::uint8_t> head_of(const std::string& path, std::size_t n) {
  std::vector<std::uint8_t> bytes = zarvtest::read_file(path);
  // Taking the smaller size matters: resizing a short file up to n would pad it with zeros and
  // hide the shortfall from the caller's size check.
  bytes.resize(std::min(n, bytes.size()));
  return bytes;
}

// The extension and depth together name the test, so each pair may appear only once in the list.
struct paletted_case {
  unsigned bits;
  int format;
  const char* ext;
};

class PalettedFiles : public testing::TestWithParam<paletted_case> {};

TEST_P(PalettedFiles, DecodeToTheDrawnColoursTheRightWayUp) {
  REQUIRE_PIL();
  const paletted_case c = GetParam();
  zarvtest::temp_dir folder;
  Cpalettebitmap bmp;
  make_paletted(bmp, c.bits);
  const std::string path = folder.file(std::string("picture.") + c.ext);
  ASSERT_TRUE(bmp.save(path.c_str(), c.format)) << bmp.info.error;
  const decoded_picture got = zarvtest::pil_decode(path);
  ASSERT_EQ(got.width, W);
  ASSERT_EQ(got.height, H);
  EXPECT_EQ(got.rgb, expected_rgb(bmp));
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, PalettedFiles,
                         testing::Values(paletted_case{1, PICFILE_GIF, "gif"}, paletted_case{4, PICFILE_GIF, "gif"},
                                         paletted_case{8, PICFILE_GIF, "gif"}, paletted_case{1, PICFILE_PNG, "png"},
                                         paletted_case{4, PICFILE_PNG, "png"}, paletted_case{8, PICFILE_PNG, "png"},
                                         paletted_case{1, PICFILE_BMP, "bmp"}, paletted_case{4, PICFILE_BMP, "bmp"},
                                         paletted_case{8, PICFILE_BMP, "bmp"}),
                         [](const auto& info) {
                           // Gives names such as gif1 or png8; gtest accepts only letters, digits
                           // and underscores here.
                           return std::string(info.param.ext) + std::to_string(info.param.bits);
                         });

TEST(GifFiles, HeaderDeclaresTheTableItCarriesAndGifsicleAcceptsThem) {
  zarvtest::temp_dir folder;
  // The packed byte has bit 7 set for a global table, and its low three bits hold the table size
  // as a power of two less one: 0xB3 ends in 3, so 2^(3 + 1) = 16 entries. The code size equals
  // the depth except at 1 bit, where GIF sets a minimum of 2.
  struct {
    unsigned bits;
    std::uint8_t packed;
    std::size_t table;
    std::uint8_t code_size;
  } const cases[] = {{1, 0x80, 2, 2}, {4, 0xB3, 16, 4}, {8, 0xF7, 256, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    Cpalettebitmap bmp;
    make_paletted(bmp, c.bits);
    // Index 1 exists even in the two-entry palette. Choosing a transparent index is what calls for
    // the graphic control extension checked below.
    bmp.info.transparent_index = 1;
    const std::string path = folder.file("p" + std::to_string(c.bits) + ".gif");
    ASSERT_TRUE(bmp.save(path.c_str(), PICFILE_GIF)) << bmp.info.error;
    // 13 bytes of header and screen descriptor, the table at 3 bytes an entry, 8 of extension, 10
    // of image descriptor and 1 for the code size. For two colours that is 13 + 6 + 19 = 38.
    const std::vector<std::uint8_t> b = head_of(path, 13 + 3 * c.table + 8 + 10 + 1);
    ASSERT_EQ(b.size(), 13 + 3 * c.table + 19);
    // A graphic control extension needs the 89a version.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF89a");
    EXPECT_EQ(b[10], c.packed);
    const std::size_t gce = 13 + 3 * c.table;
    EXPECT_EQ(b[gce], 0x21);
    EXPECT_EQ(b[gce + 1], 0xF9);
    EXPECT_EQ(b[gce + 3], 1) << "transparency flag";
    EXPECT_EQ(b[gce + 6], 1) << "transparent index";
    EXPECT_EQ(b[gce + 8], 0x2C) << "the image follows the table and the extension";
    // Offset 18 is past the 8-byte extension and the 10-byte image descriptor.
    EXPECT_EQ(b[gce + 18], c.code_size);
    // An extra check where the tool is installed; the byte checks above stand without it.
    if (zarvtest::have_tool("gifsicle")) {
      int code = 0;
      zarvtest::capture("gifsicle --info '" + path + "' 2>&1", code);
      EXPECT_EQ(code, 0);
    }
  }
}

TEST(GifFiles, ALargePictureKeepsItsColoursAcrossTableResets) {
  // Noise fills the 4096-entry string table several times over.
  REQUIRE_PIL();
  zarvtest::temp_dir folder;
  Cpalettebitmap bmp;
  ASSERT_NE(bmp.create(301, 203, 8, 0), nullptr);
  for (int i = 0; i < 256; ++i) bmp.set_palette_colour(unsigned(i), int(colour_of(i)));
  // A fixed seed gives the same noise on every run, and unsigned arithmetic wraps by definition.
  unsigned seed = 12345;
  for (int y = 0; y < 203; ++y)
    for (int x = 0; x < 301; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Takes bits 16 to 23, since the low bits of such a generator repeat after short periods.
      // Rows need no flipping here, because the expected colours are read back from the bitmap
      // itself.
      bmp.set_pixel_index(x, y, (seed >> 16) & 0xFF);
    }
  const std::string path = folder.file("noise.gif");
  ASSERT_TRUE(bmp.save(path.c_str(), PICFILE_GIF)) << bmp.info.error;
  EXPECT_EQ(zarvtest::pil_decode(path).rgb, expected_rgb(bmp));
}

TEST(TrueColourFiles, PngAndBmpAreExactJpegIsClose) {
  REQUIRE_PIL();
  zarvtest::temp_dir folder;
  Cpalettebitmap bmp;
  make_true_colour(bmp);
  const std::vector<std::uint8_t> want = expected_rgb(bmp);
  for (const auto& [format, name] : {std::pair{PICFILE_PNG, "a.png"}, std::pair{PICFILE_BMP, "a.bmp"}}) {
    const std::string path = folder.file(name);
    ASSERT_TRUE(bmp.save(path.c_str(), format)) << bmp.info.error;
    const decoded_picture got = zarvtest::pil_decode(path);
    EXPECT_EQ(got.mode, "RGB") << name;
    EXPECT_EQ(got.rgb, want) << name;
  }
  // A smooth picture, which JPEG keeps well.
  Cpalettebitmap smooth;
  // Red reaches 252 and green 235, so neither spills into its neighbour's bits, and blue stays at
  // 200.
  ASSERT_NE(smooth.create(64, 48, 24, 0), nullptr);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) smooth.set_pixel_colour(x, 47 - y, DWORD((x * 4) << 16 | (y * 5) << 8 | 200));
  const std::string jpg = folder.file("a.jpg");
  ASSERT_TRUE(smooth.save(jpg.c_str(), PICFILE_JPEG)) << smooth.info.error;
  const decoded_picture got = zarvtest::pil_decode(jpg);
  // Must hold before the loop, which indexes both buffers by the decoded size.
  ASSERT_EQ(got.rgb.size(), std::size_t(64 * 48 * 3));
  const std::vector<std::uint8_t> smooth_want = expected_rgb(smooth);
  double se = 0;
  for (std::size_t i = 0; i < got.rgb.size(); ++i) se += std::pow(double(got.rgb[i]) - smooth_want[i], 2);
  // 30 dB allows a mean squared error of about 65, or roughly 8 levels per sample.
  EXPECT_GT(10 * std::log10(255.0 * 255.0 / (se / double(got.rgb.size()))), 30.0);
}

TEST(JpegFiles, GreyRampSavesAsOneComponentOtherPalettesAreRefused) {
  REQUIRE_PIL();
  zarvtest::temp_dir folder;
  Cpalettebitmap grey;
  ASSERT_NE(grey.create(W, H, 8, 0), nullptr);
  // Entry i is the grey of level i, the ramp that lets an 8-bit picture be saved as JPEG.
  for (int i = 0; i < 256; ++i) grey.set_palette_index(unsigned(i), BYTE(i), BYTE(i), BYTE(i));
  ASSERT_TRUE(grey.is_grey_palette());
  const std::string path = folder.file("grey.jpg");
  ASSERT_TRUE(grey.save(path.c_str(), PICFILE_JPEG)) << grey.info.error;
  // "L" is PIL's mode for a single 8-bit grey channel.
  EXPECT_EQ(zarvtest::pil_decode(path).mode, "L");

  Cpalettebitmap colours;
  // Entry 0 is already coloured (0, 40, 7), so this palette is no grey ramp.
  make_paletted(colours, 4);
  EXPECT_FALSE(colours.save(folder.file("colours.jpg").c_str(), PICFILE_JPEG));
  EXPECT_STREQ(colours.info.error, "JPEG can save only RGB or GreyScale images");
}

TEST(PictureFileRefusals, GifNeedsAPaletteAndOnlyFourFormatsExist) {
  Cpalettebitmap bmp;
  make_true_colour(bmp);
  zarvtest::temp_dir folder;
  EXPECT_FALSE(bmp.save(folder.file("a.gif").c_str(), PICFILE_GIF));
  EXPECT_STREQ(bmp.info.error, "GIF Images must be 8 bit or less");
  EXPECT_FALSE(std::filesystem::exists(folder.file("a.gif"))) << "no half-made file is left";
  FILE* f = std::tmpfile();
  // save_to works on a stream the caller opened and must leave it open, since the test closes it
  // afterwards.
  EXPECT_FALSE(bmp.save_to(f, 4));
  EXPECT_STREQ(bmp.info.error, "Unsupported operation for this format");
  std::fclose(f);
}

TEST(PngFiles, TheTransparentColourMovesToTheFirstEntry) {
  REQUIRE_PIL();
  zarvtest::temp_dir folder;
  Cpalettebitmap bmp;
  make_paletted(bmp, 8);
  // Taken before saving, because the PNG writer rearranges the bitmap's own palette.
  const std::vector<std::uint8_t> want = expected_rgb(bmp);
  const DWORD see_through = bmp.get_palette_colour(5);
  // Entries 5 and 0 are both drawn, at the left end of the second and the top row, so moving
  // palette entries without remapping the pixels would change the picture.
  bmp.info.transparent_index = 5;
  const std::string path = folder.file("t.png");
  ASSERT_TRUE(bmp.save(path.c_str(), PICFILE_PNG)) << bmp.info.error;
  EXPECT_EQ(bmp.info.transparent_index, 0);
  EXPECT_EQ(bmp.get_palette_colour(0), see_through);
  EXPECT_EQ(expected_rgb(bmp), want) << "the picture looks the same";
  EXPECT_EQ(zarvtest::pil_decode(path).rgb, want);
}

// ---- write failures ----------------------------------------------------------------------------------

// While it lives, files of this process cannot grow past 64 bytes: the
// file opens, but its writes fail as on a full disk, which only a writer
// that checks its writes notices.
class small_file_limit {
public:
  small_file_limit() {
    // Going past the limit raises SIGXFSZ, which by default kills the process. It must be ignored
    // before the limit drops, so that the write returns an error instead.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    // Starts from the old limits so that the hard one stays as it was; an ordinary process could
    // not raise it again, and the destructor could then not restore the soft one.
    rlimit small = old_;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~small_file_limit() {
    // Reverses the constructor's order: the limit goes back up before the signal regains its old
    // handling.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  // A copy would restore the limit when it died, while the original was still meant to hold it
  // down.
  small_file_limit(const small_file_limit&) = delete;
  small_file_limit& operator=(const small_file_limit&) = delete;

private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

class WriteFailures : public testing::TestWithParam<int> {};

TEST_P(WriteFailures, AFullDiskOrAMissingFolderIsAFailure) {
  Cpalettebitmap bmp;
  // Each format gets a picture it can store, as GIF refuses true colour and JPEG refuses coloured
  // palettes; otherwise the save would fail for the wrong reason.
  if (GetParam() == PICFILE_GIF)
    make_paletted(bmp, 8);
  else
    make_true_colour(bmp);
  msgbox_record::clear();
  zarvtest::temp_dir folder;
  const std::string full = folder.file("full.pic");
  {
    // The limit covers the whole process, so it lives in a block around the one call and is lifted
    // before anything else is written.
    small_file_limit disk_full;
    EXPECT_FALSE(bmp.save(full.c_str(), GetParam()));
  }
  EXPECT_NE(bmp.info.error[0], 0);
  EXPECT_FALSE(std::filesystem::exists(full)) << "what the writer left is removed";
  // The parent folder does not exist, so this fails on opening, not on writing.
  const std::string missing = folder.file("no such folder/a.pic");
  EXPECT_FALSE(bmp.save(missing.c_str(), GetParam()));
  EXPECT_TRUE(msgbox_record::shown().empty()) << "the palette writers report, they do not ask";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, WriteFailures,
                         testing::Values(PICFILE_BMP, PICFILE_GIF, PICFILE_JPEG, PICFILE_PNG));

// A plain TEST, so it runs once and takes no format, apart from the parameterised suite that
// shares its name.
TEST(WriteFailures, TheRgbWritersReportFailuresToo) {
  Crgbimage picture(W, H, 0x336699);
  zarvtest::temp_dir folder;
  const std::string full = folder.file("full.pic");
  {
    small_file_limit disk_full;
    EXPECT_EQ(bmp_write_file(&picture, full.c_str()), 0);
  }
  EXPECT_EQ(bmp_write_file(&picture, folder.file("none/a.bmp").c_str()), 0);
  const std::string good = folder.file("a.bmp");
  EXPECT_EQ(bmp_write_file(&picture, good.c_str()), 1);
  // A row of 13 pixels is 39 bytes, which BMP rounds up to 40; with 54 bytes of headers the file
  // has 54 + 40 * 7 = 334. That is well above 64, so the limited write earlier had to fail.
  EXPECT_EQ(zarvtest::read_file(good).size(), std::size_t(54 + Crgbimage::stride_for(W) * H));

  // A library error (its write failing) ends in false and the program goes on.
  const std::vector<unsigned char> rgb(std::size_t(W) * H * 3, 90);
  msgbox_record::clear();
  {
    small_file_limit disk_full;
    EXPECT_FALSE(jpeg_write_file(full, rgb.data(), W, H, true, 75));
  }
  EXPECT_FALSE(std::filesystem::exists(full));
  // Guards the back() call below, which needs at least one recorded box. Unlike the palette
  // writers, this one does show the library's error.
  ASSERT_FALSE(msgbox_record::shown().empty());
  EXPECT_EQ(msgbox_record::shown().back().caption, "JPEG Fatal Error");
  EXPECT_FALSE(jpeg_write_file(folder.file("none/a.jpg"), rgb.data(), W, H, true, 75));
  // Succeeds in the same process after two failures, which shows that neither the limit nor the
  // library error lingers.
  EXPECT_TRUE(jpeg_write_file(folder.file("a.jpg"), rgb.data(), W, H, false, 75));
}

}  // namespace
