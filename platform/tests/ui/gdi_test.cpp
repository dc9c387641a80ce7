#include "zarvtest/bad_input.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"
#include "platform/resources.h"
#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A memory DC with a 32-bit bitmap of the given size, filled with `fill`.
struct canvas {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  int cx, cy;
  canvas(int w, int h, COLORREF fill) : cx(w), cy(h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  }
  ~canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  }
  std::vector<COLORREF> pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  }
  int count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : pixels()) n += p == c;
    return n;
  }
};

}  // namespace

TEST(Gdi, ExclusiveOrPensDrawnTwiceRestoreThePicture) {
  for (int rop : {R2_XORPEN, R2_NOTXORPEN}) {
    canvas c(64, 48, RGB(10, 120, 200));
    SetPixel(c.dc, 5, 5, RGB(255, 0, 0));
    auto before = c.pixels();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(pen));
    SetROP2(c.dc, rop);
    auto marks = [&] {
      MoveToEx(c.dc, 2, 2, nullptr);
      LineTo(c.dc, 60, 40);
      LineTo(c.dc, 2, 40);  // the joint is drawn once, not cancelled
      POINT poly[] = {{10, 3}, {30, 3}, {30, 20}, {10, 3}};
      Polyline(c.dc, poly, 4);
      Rectangle(c.dc, 4, 4, 20, 30);
    };
    marks();
    auto drawn = c.pixels();
    EXPECT_NE(drawn, before) << rop;
    // The joint at (60, 40) and the line's inner points changed exactly once.
    COLORREF base = RGB(10, 120, 200);
    COLORREF expected = rop == R2_XORPEN ? (base ^ RGB(0, 255, 0)) : (~(base ^ RGB(0, 255, 0)) & 0xFFFFFF);
    EXPECT_EQ(GetPixel(c.dc, 31, 21), expected) << rop;
    marks();
    EXPECT_EQ(c.pixels(), before) << rop;
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
  }
}

TEST(Gdi, FillsAndOutlinesCoverExactlyTheirBoxes) {
  canvas c(20, 20, RGB(255, 255, 255));
  RECT r{2, 3, 7, 9};  // 5 x 6 pixels
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(c.dc, &r, red);
  EXPECT_EQ(c.count(RGB(255, 0, 0)), 30);
  EXPECT_EQ(GetPixel(c.dc, 6, 8), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 7, 8), RGB(255, 255, 255));
  RECT f{10, 10, 15, 14};
  FrameRect(c.dc, &f, red);
  EXPECT_EQ(c.count(RGB(255, 0, 0)), 30 + 14);
  // Rectangle: black 1-pixel outline inside the box, brush inside it.
  canvas d(20, 20, RGB(255, 255, 255));
  SelectObject(d.dc, reinterpret_cast<HGDIOBJ>(red));
  Rectangle(d.dc, 1, 1, 6, 6);
  EXPECT_EQ(d.count(RGB(0, 0, 0)), 16);
  EXPECT_EQ(d.count(RGB(255, 0, 0)), 9);
  SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(reinterpret_cast<HGDIOBJ>(red));
}

TEST(Gdi, ClipRegionsLimitDrawing) {
  canvas c(40, 40, RGB(0, 0, 0));
  HRGN a = CreateRectRgn(0, 0, 20, 20);
  HRGN b = CreateRectRgn(10, 10, 30, 30);
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
  SelectClipRgn(c.dc, both);
  ExcludeClipRect(c.dc, 0, 0, 5, 5);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT all{0, 0, 40, 40};
  FillRect(c.dc, &all, white);
  // 400 + 400 - 100 overlap - 25 excluded.
  EXPECT_EQ(c.count(RGB(255, 255, 255)), 675);
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 25, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 25, 25), RGB(255, 255, 255));
  SelectClipRgn(c.dc, nullptr);
  FillRect(c.dc, &all, white);
  EXPECT_EQ(c.count(RGB(255, 255, 255)), 1600);
  // FillRgn and FrameRgn in a region of their own.
  canvas d(10, 10, RGB(0, 0, 0));
  HRGN box = CreateRectRgn(1, 1, 9, 9);
  FrameRgn(d.dc, box, white, 1, 1);
  EXPECT_EQ(d.count(RGB(255, 255, 255)), 28);
  for (HRGN r : {a, b, both, box}) DeleteObject(reinterpret_cast<HGDIOBJ>(r));
  DeleteObject(reinterpret_cast<HGDIOBJ>(white));
}

TEST(Gdi, RegionFromBitmapKeepsTheNonKeyPixels) {
  canvas c(8, 4, RGB(0, 0, 0));
  SetPixel(c.dc, 1, 1, RGB(255, 0, 0));
  SetPixel(c.dc, 2, 1, RGB(1, 0, 0));
  SetPixel(c.dc, 7, 3, RGB(0, 0, 1));
  HRGN r = platform_region_from_bitmap(c.bitmap, RGB(0, 0, 0));
  EXPECT_TRUE(PtInRegion(r, 1, 1));
  EXPECT_TRUE(PtInRegion(r, 2, 1));
  EXPECT_TRUE(PtInRegion(r, 7, 3));
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 8);
  DeleteObject(reinterpret_cast<HGDIOBJ>(r));
}

TEST(Gdi, BlitRasterOperationsAndStretching) {
  canvas src(4, 2, RGB(0, 0, 0));
  SetPixel(src.dc, 0, 0, RGB(0xF0, 0x0F, 0x33));
  SetPixel(src.dc, 1, 0, RGB(0xFF, 0xFF, 0xFF));
  SetPixel(src.dc, 3, 1, RGB(0x12, 0x34, 0x56));
  struct op_case {
    DWORD rop;
    COLORREF expected;  // at (0, 0) over a destination of 0x0F, 0xFF, 0x30
  };
  COLORREF d0 = RGB(0x0F, 0xFF, 0x30), s0 = RGB(0xF0, 0x0F, 0x33);
  for (auto [rop, expected] : {op_case{SRCCOPY, s0}, {SRCAND, d0 & s0}, {SRCPAINT, d0 | s0}, {SRCINVERT, d0 ^ s0}}) {
    canvas dst(4, 2, d0);
    BitBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, rop);
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), expected) << rop;
  }
  // COLORONCOLOR doubling: every source pixel becomes a 2 x 2 block.
  canvas big(8, 4, RGB(9, 9, 9));
  SetStretchBltMode(big.dc, COLORONCOLOR);
  StretchBlt(big.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(big.dc, x, y), GetPixel(src.dc, x / 2, y / 2)) << x << "," << y;
  // Halving keeps whole source pixels, never blends.
  canvas small(2, 1, RGB(9, 9, 9));
  StretchBlt(small.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY);
  for (int x = 0; x < 2; ++x) {
    COLORREF p = GetPixel(small.dc, x, 0);
    bool from_source = false;
    for (COLORREF s : src.pixels()) from_source |= s == p;
    EXPECT_TRUE(from_source) << x;
  }
}

// Every raster operation, over odd sizes, 1:1, mirrored by either extent,
// doubled and astride the destination's edges: each pixel is the operation
// of the destination's pixel and the source pixel the geometry picks.
TEST(Gdi, BlitsCombineEachPixelWithTheSourcePixelTheirGeometryPicks) {
  constexpr int SW = 13, SH = 7, DW = 31, DH = 17;
  auto noise = [](canvas& c, unsigned seed) {
    for (int y = 0; y < c.cy; ++y)
      for (int x = 0; x < c.cx; ++x) {
        seed = seed * 1103515245u + 12345u;
        SetPixel(c.dc, x, y, (seed >> 8) & 0xFFFFFF);
      }
  };
  auto combine = [](DWORD rop, COLORREF d, COLORREF s) -> COLORREF {
    switch (rop) {
      case SRCAND: return d & s;
      case SRCPAINT: return d | s;
      case SRCINVERT: return d ^ s;
      case NOTSRCCOPY: return ~s & 0xFFFFFF;
      case DSTINVERT: return ~d & 0xFFFFFF;
      case BLACKNESS: return 0;
      case WHITENESS: return 0xFFFFFF;
      default: return s;  // an operation not drawn otherwise (0x00C000CA, MERGECOPY) copies
    }
  };
  const struct {
    int x, y, cx, cy, sx, sy, scx, scy;
  } shapes[] = {
      {3, 2, SW, SH, 0, 0, SW, SH},                    // 1:1
      {-4, -3, SW - 2, SH - 1, 2, 1, SW - 2, SH - 1},  // a part, astride the left and top
      {25, 12, SW, SH, 0, 0, SW, SH},                  // astride the right and bottom
      {2, 1, SW, SH, 0, 0, -SW, SH},                   // mirrored left to right by the source
      {2, SH + 2, SW, -SH, 0, 0, SW, SH},              // upside down by the destination, drawn upwards from y
      {SW + 2, SH + 2, -SW, -SH, 0, 0, SW, -SH},       // both ways by it, upside down again by the source
      {1, 1, 2 * SW, 2 * SH, 0, 0, SW, SH},            // doubled
  };
  for (DWORD rop : std::initializer_list<DWORD>{SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, DSTINVERT, BLACKNESS,
                                                WHITENESS, DWORD{0x00C000CA}})
    for (const auto& g : shapes) {
      canvas src(SW, SH, 0), dst(DW, DH, 0);
      noise(src, 7);
      noise(dst, 99);
      const auto before = dst.pixels(), from = src.pixels();
      StretchBlt(dst.dc, g.x, g.y, g.cx, g.cy, src.dc, g.sx, g.sy, g.scx, g.scy, rop);
      const auto after = dst.pixels();
      const int left = g.cx < 0 ? g.x + g.cx : g.x, top = g.cy < 0 ? g.y + g.cy : g.y;
      const int w = std::abs(g.cx), h = std::abs(g.cy);
      for (int y = 0; y < DH; ++y)
        for (int x = 0; x < DW; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * DW + x;
          COLORREF want = before[at];
          if (x >= left && x < left + w && y >= top && y < top + h) {
            // Place in the source picture: the destination's mirroring, the
            // stretch, then the source's mirroring (its rectangle starts at
            // (sx, sy) whatever the extents' signs).
            int u = x - left, v = y - top;
            if (g.cx < 0) u = w - 1 - u;
            if (g.cy < 0) v = h - 1 - v;
            u = u * std::abs(g.scx) / w;
            v = v * std::abs(g.scy) / h;
            const int px = g.scx < 0 ? g.sx + std::abs(g.scx) - 1 - u : g.sx + u;
            const int py = g.scy < 0 ? g.sy + std::abs(g.scy) - 1 - v : g.sy + v;
            want = combine(rop, before[at], from[static_cast<std::size_t>(py) * SW + px]);
          }
          ASSERT_EQ(after[at], want) << "rop " << std::hex << rop << std::dec << ", blit at " << g.x << "," << g.y
                                     << " extent " << g.cx << "x" << g.cy << ", pixel " << x << "," << y;
        }
    }
}

TEST(Gdi, DibRoundTripsAtEveryDepthWithBottomUpRows) {
  // A 5 x 3 picture: each pixel a distinct colour of a 4-entry palette.
  const COLORREF colours[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  canvas c(5, 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(c.dc, x, y, colours[(x + y) % 4]);
  for (int bpp : {4, 8, 24, 32}) {
    std::vector<std::uint8_t> info_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
    info->bmiHeader = BITMAPINFOHEADER{};
    info->bmiHeader.biWidth = 5;
    info->bmiHeader.biHeight = 3;
    info->bmiHeader.biBitCount = WORD(bpp);
    if (bpp <= 8) {
      info->bmiHeader.biClrUsed = 4;
      for (int i = 0; i < 4; ++i)
        info->bmiColors[i] = RGBQUAD{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
    }
    int stride = ((5 * bpp + 31) / 32) * 4;
    std::vector<std::uint8_t> bits(stride * 3, 0xAA);
    ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 3, bits.data(), info, DIB_RGB_COLORS), 3) << bpp;
    // Row 0 of a bottom-up DIB is the picture's last row.
    if (bpp == 24) {
      COLORREF last_row_first = colours[2 % 4];
      EXPECT_EQ(RGB(bits[2], bits[1], bits[0]), last_row_first);
    }
    if (bpp == 8) { EXPECT_EQ(bits[0], 2); }
    canvas back(5, 3, RGB(1, 2, 3));
    ASSERT_EQ(SetDIBits(back.dc, back.bitmap, 0, 3, bits.data(), info, DIB_RGB_COLORS), 3) << bpp;
    EXPECT_EQ(back.pixels(), c.pixels()) << bpp;
  }
}

TEST(Gdi, DibSectionBitsAndDrawingShareOnePicture) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biBitCount = 24;
  void* raw = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto* bits = static_cast<std::uint8_t*>(raw);
  // Bottom row first: byte 0 is the lower-left pixel, in B, G, R order.
  bits[0] = 0x30;
  bits[1] = 0x20;
  bits[2] = 0x10;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(dib));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x10, 0x20, 0x30));
  SetPixel(dc, 2, 0, RGB(0xAB, 0xCD, 0xEF));
  int stride = 12;  // 9 bytes padded to 4
  EXPECT_EQ(bits[stride + 6], 0xEF);
  EXPECT_EQ(bits[stride + 7], 0xCD);
  EXPECT_EQ(bits[stride + 8], 0xAB);
  BITMAP bm;
  ASSERT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(dib), sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmBits, raw);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(dib));
}

TEST(Gdi, MalformedDibHeadersAreRefused) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = -4;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biBitCount = 24;
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biBitCount = 7;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = 1;  // run-length coding is not offered
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(Gdi, ChineseTextIsDrawnInACjkFont) {
  canvas c(120, 30, RGB(255, 255, 255));
  LOGFONTA lf;
  lf.lfHeight = -14;
  std::strcpy(lf.lfFaceName, "宋体");
  HFONT font = CreateFontIndirectA(&lf);
  SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(font));
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(0, 0, 0));
  RECT r{0, 0, 120, 30};
  int h = DrawTextA(c.dc, "视频编辑", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  EXPECT_GT(h, 10);
  int ink = 120 * 30 - c.count(RGB(255, 255, 255));
  EXPECT_GT(ink, 60);  // four CJK glyphs, not empty boxes or nothing
  // Measuring draws nothing and gives a box as wide as the ink.
  RECT m{0, 0, 0, 0};
  DrawTextA(c.dc, "视频编辑", -1, &m, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_GE(m.right, 4 * 12);
  EXPECT_LE(m.right, 4 * 16);
  // End ellipsis keeps the text inside a narrow box.
  canvas n(30, 20, RGB(255, 255, 255));
  SelectObject(n.dc, reinterpret_cast<HGDIOBJ>(font));
  SetBkMode(n.dc, TRANSPARENT);
  RECT narrow{0, 0, 20, 20};
  DrawTextA(n.dc, "很长的文件名称", -1, &narrow, DT_SINGLELINE | DT_END_ELLIPSIS);
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 30; ++x) ASSERT_EQ(GetPixel(n.dc, x, y), RGB(255, 255, 255)) << x << "," << y;
  // An opaque TextOut paints its background colour.
  canvas o(60, 20, RGB(255, 255, 255));
  SelectObject(o.dc, reinterpret_cast<HGDIOBJ>(font));
  SetBkColor(o.dc, RGB(0, 0, 255));
  TextOutA(o.dc, 0, 0, "文", -1);
  EXPECT_GT(o.count(RGB(0, 0, 255)), 50);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

TEST(Gdi, RotatedFontsDrawAlongTheirEscapement) {
  canvas c(60, 60, RGB(255, 255, 255));
  LOGFONTA lf;
  lf.lfHeight = -14;
  lf.lfEscapement = 900;  // upwards
  std::strcpy(lf.lfFaceName, "楷体_GB2312");
  HFONT font = CreateFontIndirectA(&lf);
  SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(font));
  SetBkMode(c.dc, TRANSPARENT);
  TextOutA(c.dc, 20, 58, "时间轴", -1);
  // The ink lies in a tall narrow column above the reference point.
  int left = 60, right = 0, top = 60;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (GetPixel(c.dc, x, y) != RGB(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
      }
  EXPECT_LT(right - left, 20);
  EXPECT_LT(top, 30);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

// Text in an exclusive-or mode changes every pixel the same text drawn
// plainly inks (bold italic, turned, centred, astride the edges), with the
// text colour itself, and nothing else; drawn twice it is gone.
TEST(Gdi, ExclusiveOrTextCoversAllItsInk) {
  const COLORREF ink = RGB(255, 255, 0);
  const struct {
    int escapement, x, y;
    UINT align;
  } cases[] = {
      {0, 2, 2, TA_TOP | TA_LEFT},     {0, 100, 40, TA_TOP | TA_LEFT},         {0, -8, -6, TA_TOP | TA_LEFT},
      {900, 30, 58, TA_TOP | TA_LEFT}, {450, 20, 50, TA_BASELINE | TA_CENTER}, {2700, 40, 59, TA_BOTTOM | TA_RIGHT}};
  for (const auto& k : cases) {
    HFONT font = CreateFontA(20, 10, k.escapement, 10, 900, 1, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "SimHei");
    auto write = [&](canvas& c, int rop) {
      SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(font));
      SetBkMode(c.dc, TRANSPARENT);
      SetTextColor(c.dc, ink);
      SetTextAlign(c.dc, k.align);
      SetROP2(c.dc, rop);
      TextOutA(c.dc, k.x, k.y, "00:12:34 WMfj", 13);
    };
    canvas plain(120, 60, RGB(0, 0, 0)), exclusive(120, 60, RGB(0, 0, 0));
    write(plain, R2_COPYPEN);
    write(exclusive, R2_XORPEN);
    const auto inked = plain.pixels(), changed = exclusive.pixels();
    int inked_count = 0;
    for (std::size_t i = 0; i < inked.size(); ++i) {
      ASSERT_TRUE(changed[i] == 0 || changed[i] == ink) << "escapement " << k.escapement << ", pixel " << i;
      if (inked[i] != 0) {
        ++inked_count;
        ASSERT_EQ(changed[i], ink) << "escapement " << k.escapement << ", x " << i % 120 << ", y " << i / 120;
      }
    }
    EXPECT_GT(inked_count, 20) << "escapement " << k.escapement;
    write(exclusive, R2_XORPEN);
    EXPECT_EQ(exclusive.count(RGB(0, 0, 0)), 120 * 60);
    SelectObject(plain.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(exclusive.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  }
}

namespace {
LRESULT CALLBACK painted_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
    RECT r{5, 5, 15, 15};
    FillRect(dc, &r, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

void register_test_class(const char* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = background;
  RegisterClassA(&wc);
}
}  // namespace

TEST(Gdi, WindowsPaintOnRequestAndRenderWithTheirChildren) {
  register_test_class("zpainted", painted_proc, GetSysColorBrush(COLOR_BTNFACE));
  HWND top = CreateWindowExA(0, "zpainted", "窗口", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60, nullptr, nullptr, nullptr,
                             nullptr);
  HWND child =
      CreateWindowExA(0, "zpainted", "", WS_CHILD | WS_VISIBLE, 50, 20, 30, 30, top, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(ui_test::pixel_at(top, 1, 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ui_test::pixel_at(top, 6, 6), RGB(0, 128, 0));
  EXPECT_EQ(ui_test::pixel_at(top, 56, 26), RGB(0, 128, 0));  // the child's square at (5, 5) of its own
  // A worker draws through the window's DC while the UI thread is busy elsewhere.
  std::thread([child] {
    HDC dc = GetDC(child);
    SetPixel(dc, 0, 0, RGB(200, 0, 0));
    ReleaseDC(child, dc);
  }).join();
  EXPECT_EQ(ui_test::pixel_at(top, 50, 20), RGB(200, 0, 0));
  std::string png = zarvtest::artefact_folder() + "zwindow.png";
  EXPECT_TRUE(ui_test::render_to_png(top, png));
  DestroyWindow(top);
}

// What lies under a child: the parent's pixels and the siblings below the
// child, painted on the spot if they wait for it; never the child itself
// nor the siblings above it.
TEST(Gdi, PaintUnderAChildShowsTheParentAndTheSiblingsBelowIt) {
  register_test_class("zfill_red", DefWindowProcA, CreateSolidBrush(RGB(255, 0, 0)));
  register_test_class("zfill_blue", DefWindowProcA, CreateSolidBrush(RGB(0, 0, 255)));
  register_test_class("zpainted", painted_proc, GetSysColorBrush(COLOR_BTNFACE));
  HWND top = CreateWindowExA(0, "zpainted", "窗口", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60, nullptr, nullptr, nullptr,
                             nullptr);
  // Made first, so above the others.
  HWND over =
      CreateWindowExA(0, "zfill_blue", "", WS_CHILD | WS_VISIBLE, 30, 30, 10, 10, top, nullptr, nullptr, nullptr);
  HWND child =
      CreateWindowExA(0, "zfill_blue", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, top, nullptr, nullptr, nullptr);
  HWND beneath =
      CreateWindowExA(0, "zfill_red", "", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, nullptr, nullptr, nullptr);
  ASSERT_NE(over, nullptr);
  ASSERT_NE(beneath, nullptr);
  canvas c(40, 40, RGB(255, 255, 255));
  // No message pumped yet: nothing has painted.
  ASSERT_TRUE(platform_paint_under(child, c.dc));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(c.dc, 7, 7), RGB(0, 128, 0));  // the parent's own square
  EXPECT_EQ(GetPixel(c.dc, 25, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 35, 35), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(c.count(RGB(0, 0, 255)), 0);
  EXPECT_EQ(c.count(RGB(255, 0, 0)), 100);
  EXPECT_FALSE(platform_paint_under(top, c.dc));  // a window without a parent has nothing under it here
  DestroyWindow(top);
}

TEST(Gdi, AMemoryDcTakesItsOwnBitmapAlongWhenDeleted) {
  // Controls make a memory DC for every copy they paint: the 1 x 1 bitmap
  // each starts with must go with it, the bitmaps selected into it stay.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(nullptr, 4, 4);
  const HGDIOBJ own = SelectObject(dc, reinterpret_cast<HGDIOBJ>(picture));
  EXPECT_EQ(GetObjectType(own), DWORD(OBJ_BITMAP));
  SelectObject(dc, own);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(GetObjectType(own), 0u);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(picture)), DWORD(OBJ_BITMAP));
  // Deleted while the picture is selected: the picture stays too.
  dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ second = SelectObject(dc, reinterpret_cast<HGDIOBJ>(picture));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(GetObjectType(second), 0u);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(picture)), DWORD(OBJ_BITMAP));
  DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
}

TEST(Gdi, FloodFillStopsAtTheBorderColour) {
  canvas c(20, 20, RGB(255, 255, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(pen));
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 2, 2, 12, 12);  // a closed black square, white inside
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(red));
  EXPECT_TRUE(FloodFill(c.dc, 5, 5, RGB(0, 0, 0)));
  EXPECT_EQ(c.count(RGB(255, 0, 0)), 64);  // the 8 x 8 inside
  EXPECT_EQ(GetPixel(c.dc, 15, 15), RGB(255, 255, 255));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(reinterpret_cast<HGDIOBJ>(red));
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

TEST(Gdi, IconsAndKeyedBlitsLeaveTheirTransparentPixels) {
  canvas colour(4, 4, RGB(0, 200, 0));
  canvas mask(4, 4, RGB(0, 0, 0));
  SetPixel(mask.dc, 0, 0, RGB(255, 255, 255));  // transparent corner
  ICONINFO info;
  info.hbmColor = colour.bitmap;
  info.hbmMask = mask.bitmap;
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  canvas target(8, 8, RGB(10, 10, 10));
  EXPECT_TRUE(DrawIconEx(target.dc, 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(target.dc, 2, 2), RGB(10, 10, 10));
  EXPECT_EQ(GetPixel(target.dc, 3, 2), RGB(0, 200, 0));
  EXPECT_EQ(target.count(RGB(0, 200, 0)), 15);
  ICONINFO back;
  ASSERT_TRUE(GetIconInfo(icon, &back));
  EXPECT_EQ(back.xHotspot, 2u);  // width 2 x hot spot, as the skinned buttons read it
  DeleteObject(reinterpret_cast<HGDIOBJ>(back.hbmColor));
  DeleteObject(reinterpret_cast<HGDIOBJ>(back.hbmMask));
  DestroyIcon(icon);
  canvas keyed(8, 8, RGB(1, 1, 1));
  SetPixel(colour.dc, 1, 1, RGB(255, 0, 255));
  EXPECT_TRUE(TransparentBlt(keyed.dc, 0, 0, 4, 4, colour.dc, 0, 0, 4, 4, RGB(255, 0, 255)));
  EXPECT_EQ(GetPixel(keyed.dc, 1, 1), RGB(1, 1, 1));
  EXPECT_EQ(GetPixel(keyed.dc, 2, 1), RGB(0, 200, 0));
}

TEST(Resources, BmpFilesLoadAndMalformedOnesAreRefused) {
  // A 2 x 2, 24-bit bottom-up file written by hand.
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    bmp.push_back(std::uint8_t(v));
    bmp.push_back(std::uint8_t(v >> 8));
  };
  put32(54 + 16);
  put32(0);
  put32(54);
  put32(40);
  put32(2);
  put32(2);
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  // Bottom row: blue, green; top row: red, white (rows padded to 8 bytes).
  for (std::uint8_t b : {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0}) bmp.push_back(b);
  std::string path = testing::TempDir() + "z2x2.bmp";
  auto write = [&](const std::vector<std::uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  write(bmp);
  HBITMAP b = reinterpret_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(b, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(b));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  platform_register_bitmap_file(142, path.c_str());
  HBITMAP by_id = LoadBitmapA(nullptr, MAKEINTRESOURCEA(142));
  EXPECT_NE(by_id, nullptr);
  DeleteObject(reinterpret_cast<HGDIOBJ>(by_id));
  // Cut short, a huge width, a bad palette size: refused, never read past the end.
  for (auto broken : {std::vector<std::uint8_t>(bmp.begin(), bmp.end() - 4),
                      std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 30)}) {
    write(broken);
    EXPECT_EQ(platform_load_bmp_file(path.c_str()), nullptr);
  }
  auto wide = bmp;
  wide[18] = 0xFF;
  wide[19] = 0xFF;
  write(wide);
  EXPECT_EQ(platform_load_bmp_file(path.c_str()), nullptr);
  auto palette = bmp;
  palette[28] = 8;     // 8 bits per pixel
  palette[46] = 0xFF;  // 0x00FF... colours
  palette[49] = 0x01;
  write(palette);
  EXPECT_EQ(platform_load_bmp_file(path.c_str()), nullptr);
  auto no_bits = bmp;
  no_bits[28] = 0;  // 0 bits per pixel
  write(no_bits);
  EXPECT_EQ(platform_load_bmp_file(path.c_str()), nullptr);
  // A colour count of 0xFFFFFFFF once turned negative and shrank the table.
  const zarvtest::bytes all_ones = zarvtest::bad_input("bmp-colour-count-all-ones.bmp");
  ASSERT_FALSE(all_ones.empty());
  EXPECT_EQ(platform_load_bmp(all_ones.data(), all_ones.size()), nullptr);
  EXPECT_EQ(platform_load_bmp_file((path + ".missing").c_str()), nullptr);
  platform_register_string(7001, "输出结束 文件保存在%s");
  char text[8];
  EXPECT_EQ(LoadStringA(nullptr, 7001, text, sizeof text), 6);  // two whole characters fit
  EXPECT_EQ(LoadStringA(nullptr, 7002, text, sizeof text), 0);
  EXPECT_NE(LoadCursorA(nullptr, IDC_HAND), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), LoadCursorA(nullptr, IDC_HAND));
}
