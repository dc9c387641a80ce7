/*
 * Loads bitmap resources into GDI bitmaps, draws them opaque or with one key colour left out, and
 * can turn their non-key pixels into a region. Loading runs from the resource bytes through
 * bmp_file_from_resource and bmp_decode to load_pixels, which builds the bitmap and attaches it to
 * the object. The free functions at the end load a background and pass its ownership on.
 */
#include "controls/picture_bitmap.h"

#include "controls/bmp_file.h"
#include "controls/resources.h"

#include <cstring>
#include <vector>

namespace {

// A memory DC holding a bitmap for the length of one copy.
class selected_bitmap {
public:
  explicit selected_bitmap(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(bitmap));
  }
  // The old bitmap goes back first, so the picture is free for the next DC that selects it.
  ~selected_bitmap() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

private:
  HDC dc_;
  HGDIOBJ old_;
};

BITMAPINFO top_down_32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

BOOL Cpicturebitmap::load_resource_picture(UINT resource_id, LPCSTR resource_type, HINSTANCE module, COLORREF fill) {
  if (m_hObject != nullptr) return FALSE;
  const std::vector<BYTE>* resource = platform_find_resource(module, resource_type, resource_id);
  if (resource == nullptr || resource->empty()) return FALSE;
  const std::vector<BYTE> file = bmp_file_from_resource(*resource);
  auto picture = bmp_decode(file.data(), file.size());
  if (!picture) return FALSE;
  return load_pixels(picture->width, picture->height, picture->pixels.data(), picture->pixels.size(), fill);
}

BOOL Cpicturebitmap::load_pixels(int width, int height, const COLORREF* pixels, std::size_t count, COLORREF fill) {
  if (m_hObject != nullptr || width <= 0 || height <= 0 || pixels == nullptr ||
      count != std::size_t(width) * std::size_t(height))
    return FALSE;
  HBITMAP bitmap = ::CreateCompatibleBitmap(nullptr, width, height);
  if (bitmap == nullptr) return FALSE;
  // The scope ends before SetDIBits, which needs the bitmap not to be selected into a DC.
  if (fill != PICTURE_NO_FILL) {
    selected_bitmap target(bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, width, height};
    FillRect(target.dc(), &all, brush);
    ::DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  }
  // The decoded pixels cover the whole bitmap (the pictures have no transparency).
  std::vector<DWORD> rows(count);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const COLORREF c = pixels[i];
    // COLORREF keeps red in the low byte, while the DIB row keeps blue there: RGB(1, 2, 3) is
    // 0x030201 and becomes 0x010203.
    rows[i] = DWORD(GetBValue(c)) | (DWORD(GetGValue(c)) << 8) | (DWORD(GetRValue(c)) << 16);
  }
  BITMAPINFO info = top_down_32(width, height);
  if (SetDIBits(nullptr, bitmap, 0, UINT(height), rows.data(), &info, DIB_RGB_COLORS) != height) {
    ::DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    return FALSE;
  }
  // The object takes the bitmap over here; the failure path above deletes it instead.
  return Attach(reinterpret_cast<HGDIOBJ>(bitmap));
}

SIZE Cpicturebitmap::size() const {
  BITMAP b;
  if (m_hObject == nullptr || GetBitmap(&b) == 0) return SIZE{0, 0};
  return SIZE{b.bmWidth, b.bmHeight};
}

// The result is 1 whether or not anything was drawn, so a caller cannot detect a missing picture
// from it. A null source means the whole picture.
int Cskinbitmap::draw_part(CDC* dc, int x, int y, const RECT* source) const {
  if (m_hObject == nullptr) return 1;
  const SIZE s = size();
  const RECT all{0, 0, s.cx, s.cy};
  const RECT& from = source == nullptr ? all : *source;
  selected_bitmap src(*this);
  BitBlt(*dc, x, y, from.right - from.left, from.bottom - from.top, src.dc(), from.left, from.top, SRCCOPY);
  return 1;
}

int Cskinbitmap::draw(CDC* dc, int x, int y, const RECT* source, COLORREF key, BOOL transparent) const {
  if (!transparent) return draw_part(dc, x, y, source);
  if (m_hObject == nullptr) return 1;
  const SIZE s = size();
  const RECT all{0, 0, s.cx, s.cy};
  const RECT& from = source == nullptr ? all : *source;
  skin_blit_transparent(*dc, x, y, from.right - from.left, from.bottom - from.top, *this, from.left, from.top, key,
                        nullptr);
  return 1;
}

// The target sets how much is copied from the picture's top left corner; nothing is stretched.
int Cskinbitmap::draw_into(CDC* dc, const RECT* target) const {
  if (m_hObject == nullptr || target == nullptr) return 1;
  selected_bitmap src(*this);
  BitBlt(*dc, target->left, target->top, target->right - target->left, target->bottom - target->top, src.dc(), 0, 0,
         SRCCOPY);
  return 1;
}

// Splits each row into runs of pixels that differ from the key, one rectangle per run. In a row
// five wide with key pixels at 0 and 3, the runs are 1 to 3 and 4 to 5, right ends excluded. The
// caller owns the returned region.
HRGN Cskinbitmap::make_region(COLORREF key) const {
  const SIZE s = size();
  if (s.cx <= 0 || s.cy <= 0) return CreateRectRgn(0, 0, 0, 0);
  std::vector<DWORD> pixels(std::size_t(s.cx) * s.cy);
  BITMAPINFO info = top_down_32(s.cx, s.cy);
  GetDIBits(nullptr, *this, 0, UINT(s.cy), pixels.data(), &info, DIB_RGB_COLORS);
  // The key in the pixels' order (0x00RRGGBB); the fourth byte is not colour.
  const DWORD wanted = DWORD(GetBValue(key)) | (DWORD(GetGValue(key)) << 8) | (DWORD(GetRValue(key)) << 16);

  std::vector<RECT> runs;
  runs.reserve(std::size_t(s.cy));
  for (int y = 0; y < s.cy; ++y) {
    const DWORD* row = pixels.data() + std::size_t(y) * s.cx;
    int start = -1;
    // The extra step at x == s.cx counts as a key pixel and closes a run that reaches the right
    // edge; the row is not read there.
    for (int x = 0; x <= s.cx; ++x) {
      const bool differs = x < s.cx && (row[x] & 0xFFFFFFu) != wanted;
      if (differs && start < 0) start = x;
      if (!differs && start >= 0) {
        runs.push_back(RECT{start, y, x, y + 1});
        start = -1;
      }
    }
  }
  std::vector<BYTE> block(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER header;
  header.nCount = DWORD(runs.size());
  header.rcBound = RECT{0, 0, s.cx, s.cy};
  std::memcpy(block.data(), &header, sizeof header);
  if (!runs.empty()) std::memcpy(block.data() + sizeof header, runs.data(), runs.size() * sizeof(RECT));
  return ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<const RGNDATA*>(block.data()));
}

void skin_blit_transparent(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int source_x, int source_y,
                           COLORREF key, HPALETTE) {
  // The layer's surfaces are true colour: no palette to realise, and the
  // key test of the mask copy is what TransparentBlt does in one pass.
  selected_bitmap src(bitmap);
  TransparentBlt(dc, x, y, width, height, src.dc(), source_x, source_y, width, height, UINT(key));
}

HBITMAP skin_load_background(UINT bitmap_id) {
  skin_register_pictures();
  Cpicturebitmap picture;
  const bool loaded = picture.load_resource_picture(bitmap_id, RT_BITMAP, nullptr, PICTURE_NO_FILL);
  // Detach passes the bitmap to the caller, as the local picture would otherwise delete it on
  // return.
  return loaded ? reinterpret_cast<HBITMAP>(picture.Detach()) : nullptr;
}

// Takes ownership of bitmap: it is stored, or deleted when its size cannot be read. The old
// background is deleted first, so the two must not be the same handle. With null, the background
// is cleared while width and height keep their old values.
BOOL skin_take_background(HBITMAP bitmap, HBITMAP& background, int& width, int& height) {
  if (background != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(background));
  background = nullptr;
  if (bitmap == nullptr) return TRUE;
  BITMAP b;
  if (GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), sizeof b, &b) == 0) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    return FALSE;
  }
  background = bitmap;
  width = b.bmWidth;
  height = b.bmHeight;
  return TRUE;
}
