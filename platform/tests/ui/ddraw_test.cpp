/*
 * Checks DirectDraw overlays and blits by reading back the pixels a real window ends up showing.
 * The fixture opens a small window, binds a clipped primary surface to it and hands out overlay
 * surfaces. A test fills a surface through Lock, shows it with UpdateOverlay, Flip or Blt, then
 * compares the window with a colour worked out here. Early tests sample a few points with a small
 * tolerance, while the last two compare pixel by pixel and exactly. Destinations go to DirectDraw
 * in screen coordinates but pixels are read back in client coordinates, so the two must be
 * converted.
 */
#include "platform/ddraw.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Both sides are exactly half the window's, so a full-window overlay doubles each pixel. PIC_W
// must stay a multiple of 8 so that each of the four bars has an even width, and PIC_H must be
// even for the half-height planes of YV12.
constexpr int PIC_W = 32, PIC_H = 16;  // the overlay
constexpr int WIN_W = 64, WIN_H = 32;  // the window it is stretched over
constexpr COLORREF BACKGROUND = RGB(10, 20, 30);
constexpr COLORREF KEY = RGB(255, 0, 255);

// Four vertical bars of distinct colours, as Y, U, V.
struct yuv {
  // Luma counts from 16 as black, and 128 in u and v means no colour, which is why the conversions
  // subtract these offsets.
  int y, u, v;
};
// Through expected_colour these come out as grey (191, 191, 191), yellow (255, 255, 0), red (254,
// 0, 0) and blue (0, 0, 255), so swapped U and V or a swapped bar order would show.
const yuv BARS[4] = {{180, 128, 128}, {210, 16, 146}, {81, 90, 240}, {41, 240, 110}};
// Each bar is 8 pixels wide: x = 7 gives 28 / 32 = 0 and x = 8 gives 32 / 32 = 1. x must lie in 0
// to PIC_W - 1, or the index leaves the array.
yuv bar_at(int x) { return BARS[x * 4 / PIC_W]; }

// The BT.601 video-range formula an overlay shows, in floating point.
COLORREF expected_colour(yuv c) {
  // Clamps before rounding, because the formula overshoots even for plain bars: blue's B is 29.1 +
  // 226.0 = 255.1, and red's B is 75.7 - 76.7 = -1.0.
  auto clamp = [](double v) { return static_cast<int>(std::lround(std::fmin(255, std::fmax(0, v)))); };
  const double y = 1.164 * (c.y - 16);
  return RGB(clamp(y + 1.596 * (c.v - 128)), clamp(y - 0.813 * (c.v - 128) - 0.391 * (c.u - 128)),
             clamp(y + 2.018 * (c.u - 128)));
}

// Compares channel by channel, so that the rounding differences between a fixed-point conversion
// and the floating-point formula pass without letting a wrong colour through.
bool near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Fills the whole picture with the four bars in the byte layout of fourcc. A failed ASSERT here
// returns only from this helper; the calling test goes on.
void write_bars(IDirectDrawSurface7* s, DWORD fourcc) {
  DDSURFACEDESC2 d;
  ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
  auto* bits = static_cast<std::uint8_t*>(d.lpSurface);
  for (int y = 0; y < PIC_H; ++y) {
    // Rows are found by the pitch the lock returned, which may be larger than the width in bytes.
    std::uint8_t* row = bits + y * d.lPitch;
    // Goes by pairs, since two neighbouring pixels share one U and one V in these formats. The
    // even bar width keeps a pair from straddling two colours.
    for (int x = 0; x < PIC_W; x += 2) {
      const yuv c = bar_at(x);
      std::uint8_t* p = row + x * 2;
      if (fourcc == MAKEFOURCC('Y', 'U', 'Y', '2')) p[0] = p[2] = c.y, p[1] = c.u, p[3] = c.v;
      if (fourcc == MAKEFOURCC('U', 'Y', 'V', 'Y')) p[1] = p[3] = c.y, p[0] = c.u, p[2] = c.v;
      if (fourcc == MAKEFOURCC('Y', 'V', '1', '2')) {
        row[x] = row[x + 1] = c.y;
        // The V plane follows the PIC_H rows of Y, and U follows V, each with half the pitch and
        // half the rows. With a pitch of 32, V starts at byte 512 and U at 640, and the picture
        // ends at 768. Rows y and y + 1 write the same chroma sample with the same value.
        std::uint8_t* v_plane = bits + d.lPitch * PIC_H;
        std::uint8_t* u_plane = v_plane + (d.lPitch / 2) * (PIC_H / 2);
        v_plane[(y / 2) * (d.lPitch / 2) + x / 2] = c.v;
        u_plane[(y / 2) * (d.lPitch / 2) + x / 2] = c.u;
      }
    }
  }
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// A shown window, DirectDraw set up on it as the video windows do: normal
// level, a primary surface whose clipper is bound to the window.
class Overlay : public ::testing::Test {
protected:
  // A failed ASSERT leaves the later pointers null and skips the test body, but TearDown still
  // runs, hence its null checks.
  void SetUp() override {
    static HBRUSH background = CreateSolidBrush(BACKGROUND);  // the class keeps it
    hwnd = ui_test::make_window("zoverlaytest", plain_proc, WS_POPUP | WS_VISIBLE, RECT{40, 30, 40 + WIN_W, 30 + WIN_H},
                                background);
    ASSERT_NE(hwnd, nullptr);
    ui_test::pump();
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS;
    // The primary surface stands for the whole screen, so it takes no size, and the clipper
    // attached below is what confines blits to this window.
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, hwnd), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  }
  void TearDown() override {
    if (clipper) clipper->Release();
    if (primary) primary->Release();
    if (dd) dd->Release();
    DestroyWindow(hwnd);
  }

  // Creates an overlay of the picture's size; with back_buffers it becomes the front of a flipping
  // chain. The caller must release the result, as TearDown does not know of it. A failed creation
  // is recorded without ending the test, and s then stays null unless the call wrote to it, so
  // callers can check it.
  IDirectDrawSurface7* overlay(DWORD fourcc, DWORD back_buffers = 0) {
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = PIC_W;
    d.dwHeight = PIC_H;
    d.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
    if (back_buffers) {
      d.dwFlags |= DDSD_BACKBUFFERCOUNT;
      d.dwBackBufferCount = back_buffers;
      // A surface with back buffers has to be declared as a flippable, complex one, or the back
      // buffer count does not fit its capabilities.
      d.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    }
    d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    d.ddpfPixelFormat.dwFourCC = fourcc;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    return s;
  }

  // Paints the window's client rectangle r in the key colour.
  void paint_key(RECT r) {
    // Draws straight to the window rather than in a paint handler, so the key lasts only until
    // something repaints that area.
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(KEY);
    FillRect(dc, &r, brush);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
    ReleaseDC(hwnd, dc);
  }

  // The effects that show an overlay only where the window shows the key.
  static DDOVERLAYFX keyed_fx() {
    DDOVERLAYFX fx;
    // Equal low and high values make the key a single colour instead of a range. The byte order is
    // the reverse of a COLORREF's, but magenta reads the same both ways.
    fx.dckDestColorkey.dwColorSpaceLowValue = fx.dckDestColorkey.dwColorSpaceHighValue = 0xFF00FF;  // 0x00RRGGBB
    return fx;
  }

  // UpdateOverlay and Blt on the primary surface take destinations in screen coordinates, so tests
  // start from this rectangle.
  RECT window_on_screen() {
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    return RECT{p.x, p.y, p.x + WIN_W, p.y + WIN_H};
  }

  HWND hwnd = nullptr;
  IDirectDraw7* dd = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawClipper* clipper = nullptr;
};

}  // namespace

TEST_F(Overlay, EachFormatShowsItsColourBarsStretchedOverTheWindow) {
  for (DWORD fourcc :
       {MAKEFOURCC('Y', 'U', 'Y', '2'), MAKEFOURCC('U', 'Y', 'V', 'Y'), MAKEFOURCC('Y', 'V', '1', '2')}) {
    // Names the format in failure messages: the code's first character sits in its lowest byte, so
    // its memory reads as the four letters.
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&fourcc), 4));
    IDirectDrawSurface7* s = overlay(fourcc);
    ASSERT_NE(s, nullptr);
    write_bars(s, fourcc);
    RECT src{0, 0, PIC_W, PIC_H}, dst = window_on_screen();
    ASSERT_EQ(s->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW, nullptr), DD_OK);
    for (int bar = 0; bar < 4; ++bar) {
      // Bar 1 is sampled at 16 + 8 = 24, which maps back to source pixel 12, well inside bar 1 (8
      // to 15), so that the exact treatment of bar edges does not matter here.
      const int x = bar * WIN_W / 4 + WIN_W / 8;  // the middle of each bar, twice as wide on screen
      EXPECT_TRUE(near(ui_test::pixel_at(hwnd, x, WIN_H / 2), expected_colour(BARS[bar]), 2))
          << "bar " << bar << " shows " << std::hex << ui_test::pixel_at(hwnd, x, WIN_H / 2);
    }
    s->Release();
  }
}

TEST_F(Overlay, DestinationColourKeyShowsOnlyWhereTheKeyWasPainted) {
  paint_key(RECT{0, 0, WIN_W / 2, WIN_H});
  IDirectDrawSurface7* s = overlay(MAKEFOURCC('Y', 'U', 'Y', '2'));
  write_bars(s, MAKEFOURCC('Y', 'U', 'Y', '2'));
  DDOVERLAYFX fx = keyed_fx();
  RECT src{0, 0, PIC_W, PIC_H}, dst = window_on_screen();
  // DDOVER_KEYDESTOVERRIDE takes the destination key from fx instead of from the surface, and
  // DDOVER_DDFX says that fx is passed. The key covers x 0 to 31, so the checks at x = 8 and x =
  // 40 fall on either side of its edge.
  ASSERT_EQ(s->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &fx), DD_OK);
  EXPECT_TRUE(near(ui_test::pixel_at(hwnd, WIN_W / 8, 5), expected_colour(BARS[0]), 2));
  EXPECT_EQ(ui_test::pixel_at(hwnd, WIN_W * 5 / 8, 5), BACKGROUND) << "no key colour there: the window stays";

  // The next frame still shows where the key was, although the first one
  // painted over the key colour, and still not elsewhere.
  DDSURFACEDESC2 d;
  ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  std::memset(d.lpSurface, 0, static_cast<std::size_t>(d.lPitch) * PIC_H);  // Y 0, U and V 0
  for (int y = 0; y < PIC_H; ++y)
    for (int x = 0; x < PIC_W; x += 2) {
      std::uint8_t* p = static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * 2;
      // Luma 235 with neutral chroma gives 1.164 * 219 = 254.9, which rounds to 255. The frame
      // must differ from the bars, or the check below could pass on the first frame's leftovers.
      p[0] = p[2] = 235, p[1] = p[3] = 128;  // white
    }
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  ASSERT_EQ(s->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &fx), DD_OK);
  EXPECT_TRUE(near(ui_test::pixel_at(hwnd, WIN_W / 8, 5), RGB(255, 255, 255), 2));
  EXPECT_EQ(ui_test::pixel_at(hwnd, WIN_W * 5 / 8, 5), BACKGROUND);
  s->Release();
}

TEST_F(Overlay, KeyedOverlayPartlyOffTheWindowShowsItsPartInside) {
  // The key painted over the whole window; the overlay's destination starts
  // a quarter of the window to its left and ends a quarter below it.
  paint_key(RECT{0, 0, WIN_W, WIN_H});
  IDirectDrawSurface7* s = overlay(MAKEFOURCC('Y', 'U', 'Y', '2'));
  write_bars(s, MAKEFOURCC('Y', 'U', 'Y', '2'));
  DDOVERLAYFX fx = keyed_fx();
  RECT src{0, 0, PIC_W, PIC_H}, dst = window_on_screen();
  // Moves the destination 16 pixels left and 8 down, so in client coordinates it spans x -16 to 47
  // and y 8 to 39, of which the window can show x 0 to 47 and y 8 to 31.
  OffsetRect(&dst, -WIN_W / 4, WIN_H / 4);
  for (int frame = 0; frame < 2; ++frame) {  // the second one through what the first drew
    ASSERT_EQ(s->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &fx), DD_OK);
    for (int bar = 1; bar < 4; ++bar) {  // bar 0 lies left of the window
      // The last term follows the shift to the left: bars 1, 2 and 3 are sampled at x = 8, 24 and
      // 40.
      const int x = bar * WIN_W / 4 + WIN_W / 8 - WIN_W / 4;
      EXPECT_TRUE(near(ui_test::pixel_at(hwnd, x, WIN_H / 2), expected_colour(BARS[bar]), 2))
          << "frame " << frame << ", bar " << bar << " shows " << std::hex << ui_test::pixel_at(hwnd, x, WIN_H / 2);
    }
    // Row 2 lies above the overlay's first row, 8, so the key must survive there untouched, which
    // is why the match is exact.
    EXPECT_EQ(ui_test::pixel_at(hwnd, WIN_W / 2, 2), KEY) << "above the overlay: the key stays";
    EXPECT_EQ(ui_test::pixel_at(hwnd, WIN_W - 2, 2), KEY);
  }
  s->Release();
}

TEST_F(Overlay, FlipShowsTheBackBuffer) {
  IDirectDrawSurface7* front = overlay(MAKEFOURCC('Y', 'U', 'Y', '2'), 1);
  DDSCAPS2 caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* back = nullptr;
  // The attached surface comes with a reference of its own, so back is released separately from
  // front.
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
  RECT src{0, 0, PIC_W, PIC_H}, dst = window_on_screen();
  ASSERT_EQ(front->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW, nullptr), DD_OK);
  // Nothing has been drawn into the front buffer, so its colour is recorded rather than assumed;
  // only its staying the same is checked until the flip.
  const COLORREF before = ui_test::pixel_at(hwnd, WIN_W / 8, 5);
  write_bars(back, MAKEFOURCC('Y', 'U', 'Y', '2'));
  EXPECT_EQ(ui_test::pixel_at(hwnd, WIN_W / 8, 5), before) << "the back buffer is not shown yet";
  // No second UpdateOverlay follows: the flip alone has to bring the new picture to the window.
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_TRUE(near(ui_test::pixel_at(hwnd, WIN_W / 8, 5), expected_colour(BARS[0]), 2));
  back->Release();
  front->Release();
}

TEST_F(Overlay, RefusesWhatTheVideoWindowsTestFor) {
  DDCAPS caps;
  ASSERT_EQ(dd->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDCAPS_OVERLAY);
  EXPECT_TRUE(caps.dwCaps & DDCAPS_OVERLAYSTRETCH);
  // The stretch factor is in thousandths, so 1000 means 1:1.
  EXPECT_GE(caps.dwMinOverlayStretch, 1000u);

  // The preview window tries these formats in order and takes the first.
  DDSURFACEDESC2 d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = PIC_W;
  d.dwHeight = PIC_H;
  d.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
  d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
  d.ddpfPixelFormat.dwFourCC = MAKEFOURCC('R', 'G', 'B', '8');
  IDirectDrawSurface7* s = nullptr;
  EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(s, nullptr);
  d.dwWidth = 0;
  // A format accepted elsewhere in these tests is put back, so that the zero width is the only
  // thing left to refuse.
  d.ddpfPixelFormat.dwFourCC = MAKEFOURCC('Y', 'U', 'Y', '2');
  EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPARAMS);

  IDirectDrawSurface7* o = overlay(MAKEFOURCC('Y', 'U', 'Y', '2'));
  DDSURFACEDESC2 locked;
  ASSERT_EQ(o->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // YUY2 takes two bytes per pixel, so a row needs at least 64 bytes.
  EXPECT_GE(locked.lPitch, PIC_W * 2);
  // Locks do not nest: the second one is refused while the first is held, and one Unlock is enough
  // to end it, so another finds nothing locked.
  EXPECT_EQ(o->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(o->Unlock(nullptr), DD_OK);
  EXPECT_EQ(o->Unlock(nullptr), DDERR_NOTLOCKED);
  // One pixel wider than the surface, the smallest overrun there is; the destination stays valid
  // so that the source rectangle must be the cause.
  RECT bad{0, 0, PIC_W + 1, PIC_H}, dst = window_on_screen();
  EXPECT_EQ(o->UpdateOverlay(&bad, primary, &dst, DDOVER_SHOW, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(primary->UpdateOverlay(nullptr, primary, &dst, DDOVER_SHOW, nullptr), DDERR_NOTAOVERLAYSURFACE);
  o->Release();

  DDSURFACEDESC2 mode;
  ASSERT_EQ(dd->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(static_cast<int>(mode.dwWidth), GetSystemMetrics(SM_CXSCREEN));
  // keyed_fx depends on this depth, as it writes the key as a 32-bit pixel value.
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 32u);
}

TEST_F(Overlay, RgbSurfaceBlitsStretchedOntoTheWindow) {
  DDSURFACEDESC2 d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = 4;
  d.dwHeight = 2;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  d.ddpfPixelFormat.dwFlags = DDPF_RGB;
  d.ddpfPixelFormat.dwRGBBitCount = 16;
  d.ddpfPixelFormat.dwRBitMask = 0xF800;
  d.ddpfPixelFormat.dwGBitMask = 0x07E0;
  d.ddpfPixelFormat.dwBBitMask = 0x001F;
  IDirectDrawSurface7* s = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
  DDBLTFX fill;
  // The fill value is a raw pixel in the surface's own format, not a COLORREF.
  fill.dwFillColor = 0xF800;  // pure red in 5-6-5
  ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DD_OK);
  RECT dst = window_on_screen();
  ASSERT_EQ(primary->Blt(&dst, s, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // The last pixel of the window turns red only if the 4 x 2 surface is stretched all the way to
  // the far corner, 16 times in each direction.
  EXPECT_EQ(ui_test::pixel_at(hwnd, WIN_W - 1, WIN_H - 1), RGB(255, 0, 0));
  s->Release();
}

// Blits of RGB surfaces onto the window: every pixel is the one the nearest
// pixel rule x * source width / destination width picks, read at the
// surface's depth, wherever the destination lies (in, astride or off the
// window's edges), for 1:1 copies, stretches and shrinks of odd sizes.
TEST_F(Overlay, RgbBlitsShowTheNearestSourcePixelAtEveryDepthAndPlace) {
  constexpr int SRC_W = 37, SRC_H = 23;
  // 0x00RRGGBB of the surface's pixel (x, y) as the blit reads it.
  auto read = [](const std::uint8_t* p, int bits) -> COLORREF {
    // Widens 5-6-5 by repeating the top bits at the bottom, so the full range is reached: 31
    // becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
    if (bits == 16) {
      const int v = p[0] | p[1] << 8, r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
      return RGB(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
    }
    // Both deeper formats store blue first. The fourth byte of a 32-bit pixel is ignored, so
    // random values there must not affect the result.
    return RGB(p[2], p[1], p[0]);
  };
  const struct {
    RECT src;
    RECT dst;  // in client coordinates
  } cases[] = {
      {{0, 0, SRC_W, SRC_H}, {0, 0, SRC_W, SRC_H}},              // 1:1
      {{0, 0, SRC_W, SRC_H}, {40, 20, 40 + SRC_W, 20 + SRC_H}},  // 1:1 astride the right and bottom edges
      {{3, 2, 30, 21}, {-5, -4, 22, 15}},                        // a part, astride the left and top edges
      {{0, 0, SRC_W, SRC_H}, {0, 0, WIN_W, WIN_H}},              // stretched
      {{1, 1, SRC_W, SRC_H}, {2, 3, 21, 14}},                    // shrunk
      {{0, 0, SRC_W, SRC_H}, {5, 5, 5 + 2 * SRC_W + 1, 5 + SRC_H / 2}},
  };
  for (int bits : {16, 24, 32}) {
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = SRC_W;
    d.dwHeight = SRC_H;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.ddpfPixelFormat.dwFlags = DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(bits);
    IDirectDrawSurface7* s = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    auto* memory = static_cast<std::uint8_t*>(d.lpSurface);
    const long pitch = d.lPitch;
    unsigned seed = 12345u + static_cast<unsigned>(bits);
    for (long i = 0; i < pitch * SRC_H; ++i) {
      // Unsigned arithmetic wraps around by definition, so a fixed seed per depth gives the same
      // bytes on each run and a failure can be repeated. The byte is taken from the upper half
      // because the low bits of such a generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      memory[i] = static_cast<std::uint8_t>(seed >> 16);  // the fourth byte of 32-bit pixels too
    }
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    for (const auto& c : cases) {
      HDC dc = GetDC(hwnd);
      HBRUSH brush = CreateSolidBrush(BACKGROUND);
      RECT whole{0, 0, WIN_W, WIN_H};
      // Wipes the previous case's picture, since pixels outside the new destination are expected
      // to show the plain background.
      FillRect(dc, &whole, brush);
      DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
      ReleaseDC(hwnd, dc);
      POINT at{c.dst.left, c.dst.top};
      ClientToScreen(hwnd, &at);
      // The size comes from the case and only the corner is converted, so the rectangle may reach
      // past the window; the clipper cuts off the rest.
      RECT dst{at.x, at.y, at.x + c.dst.right - c.dst.left, at.y + c.dst.bottom - c.dst.top};
      RECT src = c.src;
      ASSERT_EQ(primary->Blt(&dst, s, &src, DDBLT_WAIT, nullptr), DD_OK);
      const ui_test::picture shot = ui_test::capture(hwnd);
      ASSERT_EQ(shot.width, WIN_W);
      const long sw = src.right - src.left, sh = src.bottom - src.top;
      const long dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
      for (int y = 0; y < WIN_H; ++y)
        for (int x = 0; x < WIN_W; ++x) {
          COLORREF want = BACKGROUND;
          if (x >= c.dst.left && x < c.dst.right && y >= c.dst.top && y < c.dst.bottom) {
            // The test above keeps both differences non-negative, so the division rounds down. In
            // the last case, 37 x 23 onto 75 x 11, pixel (63, 15) reads column 58 * 37 / 75 = 28
            // and row 10 * 23 / 11 = 20.
            const long sx = src.left + (x - c.dst.left) * sw / dw, sy = src.top + (y - c.dst.top) * sh / dh;
            want = read(memory + sy * pitch + sx * (bits / 8), bits);
          }
          // Stops at the first wrong pixel, instead of reporting up to 2048 of them for one bad
          // blit.
          ASSERT_EQ(shot.at(x, y), want) << bits << " bits, destination from " << c.dst.left << "," << c.dst.top
                                         << ", pixel " << x << "," << y;
        }
    }
    s->Release();
  }
}

// Overlays of every format, 1:1 and stretched: each pixel of the window is
// the integer BT.601 conversion of the Y, U and V the nearest source pixel
// has (random samples, so that clamping at both ends is met).
TEST_F(Overlay, OverlayPixelsAreTheIntegerConversionOfTheNearestSample) {
  auto clamp8 = [](int v) { return std::min(255, std::max(0, v)); };
  auto convert = [&](int y, int u, int v) {
    // The factors are the formula's scaled by 256 (298 / 256 is about 1.164), and the 128 makes
    // the shift round to nearest. Y = 0 with neutral chroma gives -4640 >> 8 = -19, clamped to 0;
    // Y = 255 gives 71350 >> 8 = 278, clamped to 255.
    const int c = 298 * (y - 16) + 128, d = u - 128, e = v - 128;
    return RGB(clamp8((c + 409 * e) >> 8), clamp8((c - 100 * d - 208 * e) >> 8), clamp8((c + 516 * d) >> 8));
  };
  for (DWORD fourcc :
       {MAKEFOURCC('Y', 'U', 'Y', '2'), MAKEFOURCC('U', 'Y', 'V', 'Y'), MAKEFOURCC('Y', 'V', '1', '2')}) {
    IDirectDrawSurface7* s = overlay(fourcc);
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    auto* bits = static_cast<std::uint8_t*>(d.lpSurface);
    const long pitch = d.lPitch;
    // The two quarter-size chroma planes of YV12 add half as much again to the Y plane; the packed
    // formats hold everything within the pitch.
    const long bytes = fourcc == MAKEFOURCC('Y', 'V', '1', '2') ? pitch * PIC_H * 3 / 2 : pitch * PIC_H;
    unsigned seed = fourcc;
    for (long i = 0; i < bytes; ++i) {
      seed = seed * 1103515245u + 12345u;
      bits[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    auto sample = [&](int x, int y) {
      const std::uint8_t* row = bits + y * pitch;
      if (fourcc == MAKEFOURCC('Y', 'V', '1', '2')) {
        const std::uint8_t* v_plane = bits + pitch * PIC_H;
        const std::uint8_t* u_plane = v_plane + (pitch / 2) * (PIC_H / 2);
        const long at = (y / 2) * (pitch / 2) + x / 2;
        return convert(row[x], u_plane[at], v_plane[at]);
      }
      // Finds the four bytes shared by a pair of pixels, then picks the luma by the odd bit. For x
      // = 5 the pair starts at byte 8, and Y is p[2] in YUY2 or p[3] in UYVY.
      const std::uint8_t* p = row + (x & ~1) * 2;
      if (fourcc == MAKEFOURCC('U', 'Y', 'V', 'Y')) return convert(p[1 + (x & 1) * 2], p[0], p[2]);
      return convert(p[(x & 1) * 2], p[1], p[3]);
    };
    // The last size, 57 x 27, is no whole multiple of the picture, so source pixels repeat
    // unevenly. Its final column still maps inside: 56 * 32 / 57 = 31. Only the destination's own
    // pixels are compared, because what an earlier size drew may remain around it.
    for (const SIZE size : {SIZE{PIC_W, PIC_H}, SIZE{WIN_W, WIN_H}, SIZE{WIN_W - 7, WIN_H - 5}}) {
      POINT at{0, 0};
      ClientToScreen(hwnd, &at);
      RECT src{0, 0, PIC_W, PIC_H}, dst{at.x, at.y, at.x + size.cx, at.y + size.cy};
      ASSERT_EQ(s->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW, nullptr), DD_OK);
      const ui_test::picture shot = ui_test::capture(hwnd);
      for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
          ASSERT_EQ(shot.at(x, y), sample(x * PIC_W / size.cx, y * PIC_H / size.cy))
              << "format " << std::hex << fourcc << std::dec << ", " << size.cx << "x" << size.cy << ", pixel " << x
              << "," << y;
    }
    s->Release();
  }
}
