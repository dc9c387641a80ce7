/*
 * Draws the player's icons and bitmaps with GDI, builds its menus and registers them under their
 * resource numbers. Glyphs and icons are painters: draw_bitmap gives them a filled surface and
 * draw_icon adds a mask made from the key colour. Most pictures and the menus are registered as
 * functions that build a new handle, while the skin parts and a second copy of the background go
 * in as bitmap bytes. player_register_resources does this once, and player_builtin_skin calls it
 * before it reads the skin pictures by number.
 */
#include "app/player_resources.h"

#include "shared/resource.h"

#include "skin/player_skin_art.h"
#include "skin/player_skin_frame.h"

#include "controls/resources.h"

#include "platform/resources.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Skin 0's pictures, in the order of player_skin_part.
constexpr std::array<UINT, PLAYER_SKIN_PART_COUNT> SKIN_PICTURES = {
    IDB_PLAYER_SKIN_DIALOG, IDB_PLAYER_SKIN_TOP,   IDB_PLAYER_SKIN_LEFT,    IDB_PLAYER_SKIN_RIGHT,
    IDB_PLAYER_SKIN_BOTTOM, IDB_PLAYER_SKIN_CLOSE, IDB_PLAYER_SKIN_MINIMISE};

// The see-through colour of the drawn icons.
constexpr COLORREF KEY = RGB(255, 0, 255);
constexpr COLORREF WHITE = RGB(255, 255, 255);

using painter = std::function<void(HDC dc, int size)>;

// A size x size picture drawn by `paint` over `back`.
HBITMAP draw_bitmap(int width, int height, COLORREF back, const std::function<void(HDC)>& paint) {
  // The memory DC lives only as long as the drawing. The returned bitmap belongs to the caller,
  // who deletes it or hands it on.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(back);
  // Pixels that paint leaves alone keep this colour, which draw_icon later looks for to build its
  // mask.
  FillRect(dc, &all, brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  paint(dc);
  // The bitmap has to leave the DC before it is returned: GDI can't select it into a second DC, as
  // draw_icon and tray_strip do, while it is still selected here.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// An icon of the picture `paint` draws: what it leaves in the key colour is see-through.
HICON draw_icon(int size, const painter& paint) {
  // No shape in an icon may use RGB(255, 0, 255) itself, since the loop below can't tell such a
  // pixel from untouched background.
  HBITMAP colour = draw_bitmap(size, size, KEY, [&](HDC dc) { paint(dc, size); });
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(colour));
  // 1-bit rows, padded to 16 bits: a set bit is see-through.
  const int row = (size + 15) / 16 * 2;
  // A row takes (32 + 15) / 16 * 2 = 4 bytes for a 32-pixel icon and 2 bytes for a 16-pixel one.
  // All bits start clear, which means opaque.
  std::vector<BYTE> mask(std::size_t(row) * size, 0);
  // The leftmost pixel of a byte is its highest bit: x = 10 goes to byte 1 of the row, bit 0x80 >>
  // 2 = 0x20.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (GetPixel(dc, x, y) == KEY) mask[std::size_t(y) * row + x / 8] |= BYTE(0x80 >> (x % 8));
  SelectObject(dc, old);
  DeleteDC(dc);
  ICONINFO info;
  info.fIcon = TRUE;
  info.xHotspot = info.yHotspot = DWORD(size / 2);
  info.hbmColor = colour;
  info.hbmMask = CreateBitmap(size, size, 1, 1, mask.data());
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own copies of both bitmaps, so the colour picture and the mask
  // are still owned here and would leak without these calls.
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmColor));
  DeleteObject(reinterpret_cast<HGDIOBJ>(info.hbmMask));
  return icon;
}

// The bitmap as the packed device-independent bitmap a bitmap resource
// holds (24 bits, bottom-up), for the controls that read the resource's bytes.
void register_packed_bitmap(UINT id, HBITMAP bitmap) {
  BITMAP b;
  GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), sizeof b, &b);
  BITMAPINFO info{};
  info.bmiHeader.biWidth = b.bmWidth;
  // A positive height asks GetDIBits for the bottom row first, as a packed bitmap resource stores
  // it.
  info.bmiHeader.biHeight = b.bmHeight;
  info.bmiHeader.biBitCount = 24;
  // Rows of a DIB are padded to a multiple of 4 bytes: a width of 32 gives 96 bytes, and a width
  // of 33 gives 99, rounded up to 100.
  const std::size_t stride = std::size_t(b.bmWidth * 3 + 3) & ~std::size_t(3);
  // A 24-bit picture has no colour table, so the rows follow the header directly.
  std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + stride * std::size_t(b.bmHeight));
  info.bmiHeader.biSizeImage = DWORD(dib.size() - sizeof(BITMAPINFOHEADER));
  GetDIBits(nullptr, bitmap, 0, UINT(b.bmHeight), dib.data() + sizeof(BITMAPINFOHEADER), &info, DIB_RGB_COLORS);
  // The header is copied after GetDIBits, because that call may fill in fields of info.
  std::memcpy(dib.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
  platform_register_resource(nullptr, RT_BITMAP, id, std::move(dib));
  // This function takes over the bitmap it is given. Its pixels are now in the registered bytes,
  // so the caller must not use the handle again.
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
}

// ---- drawing helpers: shapes in one colour, without outline -------------------------------------
void fill_shape(HDC dc, COLORREF colour, const std::function<void(HDC)>& shape) {
  // GDI fills a shape with the selected brush and outlines it with the selected pen. Giving both
  // the same colour makes the outline part of the shape.
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old_brush = SelectObject(dc, reinterpret_cast<HGDIOBJ>(brush));
  HGDIOBJ old_pen = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  shape(dc);
  // The old brush and pen go back first, since GDI does not delete an object that is still
  // selected into a DC.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}
// The right and bottom edges are exclusive, here and in box: 3 to 30 covers the pixels 3 to 29.
void disc(HDC dc, COLORREF c, int l, int t, int r, int b) {
  fill_shape(dc, c, [&](HDC d) { Ellipse(d, l, t, r, b); });
}
void box(HDC dc, COLORREF c, int l, int t, int r, int b) {
  fill_shape(dc, c, [&](HDC d) { Rectangle(d, l, t, r, b); });
}
// Polygon joins the last point to the first, so callers don't repeat the starting point.
void polygon(HDC dc, COLORREF c, std::vector<POINT> points) {
  fill_shape(dc, c, [&](HDC d) { Polygon(d, points.data(), int(points.size())); });
}
// The pen's width is centred on the line, so a wide stroke reaches about half its width past both
// sides and both ends.
void thick_line(HDC dc, COLORREF c, int width, int x0, int y0, int x1, int y1) {
  HPEN pen = CreatePen(PS_SOLID, width, c);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}
// A centred letter in the given box, in a bold face.
void letter(HDC dc, const char* text, COLORREF c, int height, RECT r) {
  LOGFONTA lf{};
  // A negative height sets the size of the characters themselves; a positive one would include the
  // spacing above them and give smaller letters.
  lf.lfHeight = -height;
  lf.lfWeight = FW_BOLD;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  // Without this the text would be drawn on a filled rectangle that covers part of the disc or
  // square beneath it.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, c);
  // DT_VCENTER has an effect only together with DT_SINGLELINE.
  DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

// ---- the glyphs, each in a size x size square ---------------------------------------------------
int at(int size, int of32) { return of32 * size / 32; }

// Glyph positions are given in 32nds of the square and rounded down. At 16 pixels the corners are
// (4, 2), (13, 8) and (4, 13), the last from 27 * 16 / 32 = 13.
void play_glyph(HDC dc, int s, COLORREF c) {
  polygon(dc, c, {{at(s, 8), at(s, 5)}, {at(s, 27), at(s, 16)}, {at(s, 8), at(s, 27)}});
}
// At 32 pixels both bars are 7 wide with a gap of 4. At 16 pixels rounding puts them at 3 to 7 and
// 9 to 12, so the left one is a pixel wider.
void pause_glyph(HDC dc, int s, COLORREF c) {
  box(dc, c, at(s, 7), at(s, 6), at(s, 14), at(s, 27));
  box(dc, c, at(s, 18), at(s, 6), at(s, 25), at(s, 27));
}
void stop_glyph(HDC dc, int s, COLORREF c) { box(dc, c, at(s, 7), at(s, 7), at(s, 26), at(s, 26)); }
void exit_glyph(HDC dc, int s, COLORREF c) {
  disc(dc, c, at(s, 3), at(s, 3), at(s, 30), at(s, 30));
  // The cross is 4 pixels thick at size 32 and 2 at size 16; the max keeps it from getting thinner
  // at smaller sizes.
  thick_line(dc, WHITE, std::max(at(s, 4), 2), at(s, 11), at(s, 11), at(s, 22), at(s, 22));
  thick_line(dc, WHITE, std::max(at(s, 4), 2), at(s, 22), at(s, 11), at(s, 11), at(s, 22));
}
void help_glyph(HDC dc, int s, COLORREF c) {
  disc(dc, c, at(s, 3), at(s, 3), at(s, 30), at(s, 30));
  // The letter is centred in the same rectangle as the disc, so a change to one has to be made to
  // the other.
  letter(dc, "?", WHITE, at(s, 22), {at(s, 3), at(s, 3), at(s, 30), at(s, 30)});
}

// The smaller disc lies 3 pixels inside the larger, which leaves a dark rim. These insets are
// whole pixels, while the triangle scales with the size.
void program_icon(HDC dc, int s) {
  disc(dc, RGB(24, 64, 176), 1, 1, s - 1, s - 1);
  disc(dc, RGB(48, 112, 232), 4, 4, s - 4, s - 4);
  polygon(dc, RGB(255, 214, 40), {{at(s, 12), at(s, 8)}, {at(s, 25), at(s, 16)}, {at(s, 12), at(s, 24)}});
}
// Laid out in fixed pixels for a 32 x 32 icon, the size it is registered with; the size parameter
// is there to fit the painter type. The loop draws three text lines, at y = 17, 20 and 23.
void file_manager_icon(HDC dc, int s) {
  polygon(dc, RGB(214, 160, 24), {{3, 7}, {12, 7}, {15, 10}, {29, 10}, {29, 27}, {3, 27}});
  box(dc, RGB(255, 214, 80), 3, 13, 30, 28);
  for (int y = 17; y <= 23; y += 3) box(dc, RGB(120, 80, 8), 8, y, 25, y + 2);
}
// Also fixed to 32 x 32. The later shapes cover the earlier ones: the pale screen lies on its dark
// frame, and the arrow starts over the screen and points at the bar below.
void tray_icon(HDC dc, int s) {
  box(dc, RGB(90, 100, 120), 3, 4, 29, 22);
  box(dc, RGB(200, 220, 255), 5, 8, 27, 20);
  polygon(dc, RGB(16, 96, 220), {{10, 17}, {22, 17}, {16, 27}});
  box(dc, RGB(90, 100, 120), 3, 27, 29, 30);
}
void settings_icon(HDC dc, int s) {
  for (int i = 0; i < 3; ++i) {
    // The three tracks lie at y = 8, 16 and 24, with their knobs at x = 9, 19 and 14. A knob is 9
    // pixels across and centred on the middle row of its 3-pixel track.
    const int y = 8 + i * 8;
    box(dc, RGB(200, 200, 210), 4, y, 28, y + 3);
    const int knob = i == 1 ? 19 : (i == 0 ? 9 : 14);
    disc(dc, RGB(240, 120, 16), knob - 4, y - 3, knob + 5, y + 6);
  }
}
// A file kind's small picture: a coloured square with its letter.
void kind_picture(HDC dc, int s, int x, COLORREF c, const char* text) {
  // x is the left edge of this picture's square, so the same drawing serves a single icon at 0 and
  // a place in a strip. The one-pixel margin keeps the background colour.
  box(dc, c, x + 1, 1, x + s - 1, s - 1);
  letter(dc, text, WHITE, s - 4, {x, 0, x + s, s});
}
struct kind {
  COLORREF colour;
  const char* letter;
};
// In the order of the list's images: other, AS, MO, RM.
constexpr kind KINDS[] = {
    {RGB(32, 128, 64), "M"}, {RGB(224, 112, 16), "W"}, {RGB(128, 48, 176), "Q"}, {RGB(24, 72, 200), "R"}};

// k indexes KINDS and must be 0 to 3. The icon shows the same picture as image k of the
// IDB_FILE_TYPES strip.
HICON kind_icon(int k) {
  return draw_icon(16, [k](HDC dc, int s) { kind_picture(dc, s, 0, KINDS[k].colour, KINDS[k].letter); });
}

// The background every window of the player lies on: a pale blue with a
// fine diagonal weave, light enough for the dark texts laid over it.
HBITMAP background_tile() {
  // The side has to stay a multiple of the 8-pixel weave, or the diagonals would break where two
  // tiles meet. Adding SIZE to x - y keeps it positive and leaves the remainder by 8 unchanged.
  constexpr int SIZE = 32;
  return draw_bitmap(SIZE, SIZE, RGB(178, 198, 238), [](HDC dc) {
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x)
        if ((x + y) % 8 == 0 || (x - y + SIZE) % 8 == 0) SetPixel(dc, x, y, RGB(162, 184, 230));
  });
}

// The tray menu's pictures: 16 x 16 glyphs on blue, the menus' see-through colour.
constexpr COLORREF MENU_BACK = RGB(0, 0, 255);
using glyph = void (*)(HDC, int, COLORREF);
// The caller owns the new bitmap. The lambda may capture by reference because draw_bitmap runs it
// before returning.
HBITMAP menu_picture(glyph g, COLORREF c) {
  return draw_bitmap(16, 16, MENU_BACK, [&](HDC dc) { g(dc, 16, c); });
}
struct menu_glyph {
  UINT bitmap;
  glyph draw;
  COLORREF colour;
};
// The order matters: tray_strip copies the entries by position, the registrations below pick them
// by index, and the toolbar lists its commands in the same sequence. Moving an entry means
// changing all of these.
constexpr menu_glyph TRAY_GLYPHS[] = {
    {IDB_PLAYER_TRAY_PLAY, play_glyph, RGB(32, 192, 64)},  {IDB_PLAYER_TRAY_PAUSE, pause_glyph, RGB(255, 160, 0)},
    {IDB_PLAYER_TRAY_STOP, stop_glyph, RGB(224, 32, 32)},  {IDB_PLAYER_TRAY_EXIT, exit_glyph, RGB(200, 24, 24)},
    {IDB_PLAYER_TRAY_HELP, help_glyph, RGB(24, 120, 224)},
};
// The tray menu's toolbar: the pictures above side by side, in the order of its commands.
HBITMAP tray_strip() {
  // The width and the loop count both stand for the five entries of TRAY_GLYPHS and have to grow
  // with it.
  return draw_bitmap(16 * 5, 16, MENU_BACK, [](HDC dc) {
    HDC from = CreateCompatibleDC(nullptr);
    for (int i = 0; i < 5; ++i) {
      HBITMAP one = menu_picture(TRAY_GLYPHS[i].draw, TRAY_GLYPHS[i].colour);
      HGDIOBJ old = SelectObject(from, reinterpret_cast<HGDIOBJ>(one));
      // Picture i lands at x = i * 16, so the help glyph, entry 4, fills the columns 64 to 79.
      BitBlt(dc, i * 16, 0, 16, 16, from, 0, 0, SRCCOPY);
      // The picture is taken out of the DC so that it can be deleted; the strip already holds its
      // pixels.
      SelectObject(from, old);
      DeleteObject(reinterpret_cast<HGDIOBJ>(one));
    }
    DeleteDC(from);
  });
}

// ---- menus: a bar whose first popup is the menu ---------------------------------------------------
struct item {
  UINT id;  // 0: a separator
  const char* text;
};
HMENU popup_of(std::initializer_list<item> items) {
  HMENU popup = CreatePopupMenu();
  // For a separator AppendMenuA ignores the number and the text, so the entry {0, nullptr} is
  // enough.
  for (const item& i : items) AppendMenuA(popup, i.id == 0 ? MF_SEPARATOR : MF_STRING, i.id, i.text);
  return popup;
}
// Once appended, the popup belongs to the bar and is destroyed with it. It sits at position 0,
// where GetSubMenu(bar, 0) finds it.
HMENU bar_of(HMENU popup) {
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "");
  return bar;
}
void append_submenu(HMENU menu, const char* text, std::initializer_list<item> items) {
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup_of(items)), text);
}

HMENU help_menu() {
  return bar_of(popup_of({{ID_PLAYER_ABOUT_KEYS, "关于及热键"},
                          {ID_PLAYER_MEDIA_PROPERTIES, "媒体属性"},
                          {ID_PLAYER_HELP, "帮助"},
                          {ID_PLAYER_HOME_PAGE, "公司主页"},
                          {ID_PLAYER_SUPPORT, "技术支持"},
                          {0, nullptr},
                          {ID_PLAYER_NEXT_SKIN, "换肤"}}));
}

// The five commands stand in the same order as in the toolbar registered under this menu's number;
// keep the two lists in step.
HMENU tray_menu() {
  return bar_of(popup_of({{ID_PLAYER_TRAY_PLAY, "播放"},
                          {ID_PLAYER_TRAY_PAUSE, "暂停"},
                          {ID_PLAYER_TRAY_STOP, "停止"},
                          {0, nullptr},
                          {ID_PLAYER_TRAY_EXIT, "退出"},
                          {0, nullptr},
                          {ID_PLAYER_HELP, "帮助"}}));
}

// The two grab commands have their own numbers, which Cplayerdialog::on_grab sends to
// grab_numbered. The settings menu's grab commands lead to grab_to_file instead.
HMENU play_menu() {
  return bar_of(popup_of({{ID_PLAYER_PLAY_ALL, "播放所有视频"},
                          {ID_PLAYER_PLAY_I, "播放I帧"},
                          {ID_PLAYER_PLAY_P, "播放P帧"},
                          {ID_PLAYER_PLAY_B, "播放B帧"},
                          {ID_PLAYER_PLAY_SOUND_ONLY, "不播视频播放声音"},
                          {ID_PLAYER_MENU_GRAB_JPEG, "抓取视频保存JPG"},
                          {ID_PLAYER_MENU_GRAB_BMP, "抓取视频保存BMP"}}));
}

HMENU settings_menu() {
  // Built step by step, because popup_of takes only plain items and separators, and this menu
  // consists mostly of submenus.
  HMENU popup = CreatePopupMenu();
  append_submenu(popup, "视频大小调整",
                 {{ID_PLAYER_SIZE_PICTURE, "原始尺寸"},
                  {ID_PLAYER_SIZE_HALF, "1/2原始尺寸"},
                  {ID_PLAYER_SIZE_FULL_SCREEN, "全屏"}});
  append_submenu(popup, "音频大小调整",
                 {{ID_PLAYER_LEFT_CHANNEL, "左声道"},
                  {ID_PLAYER_RIGHT_CHANNEL, "右声道"},
                  {ID_PLAYER_STEREO, "立体声"},
                  {ID_PLAYER_MUTE, "静音"}});
  append_submenu(popup, "视频窗口调整",
                 {{ID_PLAYER_STYLE_CAPTION, "带标题窗口"},
                  {ID_PLAYER_STYLE_RESIZABLE, "不带标题可变大小窗口"},
                  {ID_PLAYER_STYLE_PLAIN, "不带标题窗口"}});
  AppendMenuA(popup, MF_STRING, ID_PLAYER_SOUND_EFFECTS, "音效调整");
  // The MPEG pictures' adjustments (only while an MPEG file plays).
  append_submenu(popup, "视频图像调整",
                 {{ID_PLAYER_PICTURE_RGB, "图像RGB调整"},
                  {ID_PLAYER_PICTURE_HUE, "图像色调饱和度调整"},
                  {ID_PLAYER_PICTURE_CONTRAST, "图像对比度亮度调整"},
                  {ID_PLAYER_PICTURE_RESET, "恢复原始图像"}});
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  // on_grab handles these numbers in the same cases as the hot keys named in the texts, so both
  // ways write a file with a dated name.
  append_submenu(popup, "视频图形抓取",
                 {{ID_PLAYER_GRAB_BMP, "保存BMP文件[ALT B]"},
                  {ID_PLAYER_GRAB_JPEG, "保存JPG文件[ALT J]"},
                  {ID_PLAYER_GRAB_GIF, "保存GIF文件[ALT G]"},
                  {ID_PLAYER_GRAB_PNG, "保存PNG文件[ALT P]"}});
  return bar_of(popup);
}

}  // namespace

// The work sits in the initialiser of a static variable, which C++ runs on the first call only; a
// second thread calling meanwhile waits until it has finished.
void player_register_resources() {
  static const bool registered = [] {
    skin_register_pictures();
    // Icons are registered as functions that draw them, so no icon handle is created or owned
    // here.
    platform_register_icon(IDI_MAINFRAME, [] { return draw_icon(32, program_icon); });
    platform_register_icon(IDI_ADD, [] { return draw_icon(32, file_manager_icon); });
    platform_register_icon(IDI_PLAY,
                           [] { return draw_icon(32, [](HDC dc, int s) { play_glyph(dc, s, RGB(32, 200, 72)); }); });
    platform_register_icon(IDI_PAUSE,
                           [] { return draw_icon(32, [](HDC dc, int s) { pause_glyph(dc, s, RGB(255, 168, 0)); }); });
    platform_register_icon(IDI_STOP,
                           [] { return draw_icon(32, [](HDC dc, int s) { stop_glyph(dc, s, RGB(232, 40, 40)); }); });
    platform_register_icon(IDI_EXIT,
                           [] { return draw_icon(32, [](HDC dc, int s) { exit_glyph(dc, s, RGB(200, 24, 24)); }); });
    platform_register_icon(IDI_TRAY, [] { return draw_icon(32, tray_icon); });
    // The file manager's delete, the adjustment windows' confirm and give-up.
    platform_register_icon(IDI_DELETE,
                           [] { return draw_icon(32, [](HDC dc, int s) { stop_glyph(dc, s, RGB(200, 24, 24)); }); });
    platform_register_icon(IDI_CONFIRM,
                           [] { return draw_icon(32, [](HDC dc, int s) { play_glyph(dc, s, RGB(32, 200, 72)); }); });
    platform_register_icon(IDI_GIVE_UP,
                           [] { return draw_icon(32, [](HDC dc, int s) { exit_glyph(dc, s, RGB(255, 140, 0)); }); });
    platform_register_icon(IDI_HELP,
                           [] { return draw_icon(32, [](HDC dc, int s) { help_glyph(dc, s, RGB(24, 120, 224)); }); });
    platform_register_icon(IDI_SETTINGS, [] { return draw_icon(32, settings_icon); });
    platform_register_icon(IDI_FILE_OTHER, [] { return kind_icon(0); });
    platform_register_icon(IDI_FILE_AS, [] { return kind_icon(1); });
    platform_register_icon(IDI_FILE_MO, [] { return kind_icon(2); });
    platform_register_icon(IDI_FILE_RM, [] { return kind_icon(3); });
    platform_register_bitmap(IDB_BACKGROUND, background_tile);
    // The background is registered a second time as packed bytes, for the controls that read the
    // resource itself and not a bitmap handle.
    register_packed_bitmap(IDB_BACKGROUND, background_tile());
    // Four 16-pixel pictures side by side make the width of 64. Their order is that of KINDS, so
    // an image's position in the list is its kind's index.
    platform_register_bitmap(IDB_FILE_TYPES, [] {
      return draw_bitmap(64, 16, KEY, [](HDC dc) {
        for (int k = 0; k < 4; ++k) kind_picture(dc, 16, k * 16, KINDS[k].colour, KINDS[k].letter);
      });
    });
    platform_register_bitmap(IDB_PLAYER_TRAY_PLAY,
                             [] { return menu_picture(TRAY_GLYPHS[0].draw, TRAY_GLYPHS[0].colour); });
    platform_register_bitmap(IDB_PLAYER_TRAY_PAUSE,
                             [] { return menu_picture(TRAY_GLYPHS[1].draw, TRAY_GLYPHS[1].colour); });
    platform_register_bitmap(IDB_PLAYER_TRAY_STOP,
                             [] { return menu_picture(TRAY_GLYPHS[2].draw, TRAY_GLYPHS[2].colour); });
    platform_register_bitmap(IDB_PLAYER_TRAY_EXIT,
                             [] { return menu_picture(TRAY_GLYPHS[3].draw, TRAY_GLYPHS[3].colour); });
    platform_register_bitmap(IDB_PLAYER_TRAY_HELP,
                             [] { return menu_picture(TRAY_GLYPHS[4].draw, TRAY_GLYPHS[4].colour); });
    platform_register_bitmap(IDB_PLAYER_TRAY_STRIP, tray_strip);
    // The command at position i goes with the picture at x = i * 16 in the strip, so this list
    // must follow TRAY_GLYPHS.
    platform_register_toolbar(
        IDR_PLAYER_TRAY_MENU, IDB_PLAYER_TRAY_STRIP,
        {ID_PLAYER_TRAY_PLAY, ID_PLAYER_TRAY_PAUSE, ID_PLAYER_TRAY_STOP, ID_PLAYER_TRAY_EXIT, ID_PLAYER_HELP});
    platform_register_menu(IDR_PLAYER_HELP_MENU, help_menu);
    platform_register_menu(IDR_PLAYER_TRAY_MENU, tray_menu);
    platform_register_menu(IDR_PLAYER_PLAY_MENU, play_menu);
    platform_register_menu(IDR_PLAYER_SETTINGS_MENU, settings_menu);
    platform_register_string(IDS_ABOUTBOX, "关于 zarvviewer(&A)...");
    // The part number picks both the resource number and the drawing, so SKIN_PICTURES must keep
    // the order of player_skin_part; otherwise a picture would be registered under another part's
    // number.
    for (int part = 0; part < PLAYER_SKIN_PART_COUNT; ++part)
      platform_register_resource(nullptr, RT_BITMAP, SKIN_PICTURES[part],
                                 player_skin_draw(player_skin_look_of(0), player_skin_part(part)).dib());
    return true;
  }();
  (void)registered;
}

player_skin_set player_builtin_skin() {
  // The numbers in SKIN_PICTURES must be registered before the skin is read through them; after
  // the first call this costs next to nothing.
  player_register_resources();
  return player_skin_from_resources(SKIN_PICTURES);
}
