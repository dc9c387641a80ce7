#include "controls/skin_dialog.h"

#include "controls/picture_bitmap.h"
#include "controls/resources.h"

BEGIN_MESSAGE_MAP(Cskindialog, CDialog)
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

void skin_tile_bitmap(HDC dc, HBITMAP bitmap, int width, int height, const RECT& client) {
  if (bitmap == nullptr || width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, reinterpret_cast<HGDIOBJ>(bitmap));
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  for (int i = 0; i <= cw / width; ++i)
    for (int j = 0; j <= ch / height; ++j) BitBlt(dc, i * width, j * height, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

Cskindialog::Cskindialog(UINT template_id, CWnd* parent) : CDialog(template_id, parent) {}

Cskindialog::~Cskindialog() { free_background(); }

BOOL Cskindialog::set_background_bitmap(UINT bitmap_id) {
  return set_background_handle(skin_load_background(bitmap_id));
}

BOOL Cskindialog::set_background_handle(HBITMAP bitmap) {
  if (!skin_take_background(bitmap, background_, background_width_, background_height_)) return FALSE;
  if (::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

void Cskindialog::free_background() {
  if (background_ != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(background_));
  background_ = nullptr;
}

BOOL Cskindialog::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

LRESULT Cskindialog::DefWindowProc(UINT msg, WPARAM w, LPARAM l) {
  skin_button_set* set = skin_buttons();
  // A press on a close button that the skin hit-tests belongs to the skin
  // alone: the system's close (SC_CLOSE, then WM_CLOSE) would end the window
  // whatever the dialog's own close does, or end one whose close does nothing.
  const bool skin_close = set != nullptr && set->hit_close && w == HTCLOSE &&
                          (msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONDBLCLK || msg == WM_NCLBUTTONUP);
  const LRESULT result = skin_close ? 0 : CDialog::DefWindowProc(msg, w, l);
  if (set == nullptr) return result;
  return skin_caption_proc(m_hWnd, msg, w, l, result, *set);
}

void Cskindialog::OnLButtonDown(UINT, CPoint point) {
  // The system moves the window while the button is held, as a caption drag.
  if (drag_by_client_) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  Default();
}

BOOL Cskindialog::OnEraseBkgnd(CDC* dc) {
  const BOOL result = BOOL(Default());
  if (background_ != nullptr) {
    RECT client;
    GetClientRect(&client);
    skin_tile_bitmap(dc->m_hDC, background_, background_width_, background_height_, client);
  }
  return result;
}

void Cskindialog::OnSize(UINT, int, int) {
  Default();
  if (background_ != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}
