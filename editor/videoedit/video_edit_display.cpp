/*
 * Shows one frame in a small resizable window, through a scrolling view that OnInitDialog creates
 * in the place of a template control. The picture sizes have to be set before creation, because
 * OnInitDialog passes them on to the view. The flag shown is cleared here and set by the editing
 * window, and OnSize moves the view only while it is set.
 */
#include "videoedit/video_edit_display.h"

#include "shared/resource.h"
#include "videoedit/my_pic_scroll_view.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

#include <algorithm>

namespace {

const dialog_template_registration VIDEO_EDIT_DISPLAY_TEMPLATE{
    {IDD_VIDEO_EDIT_DISPLAY, "图形显示", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 200, 159},
    {
        rc::ltext("", IDC_VIDEO_DISPLAY_FRAME, 7, 7, 186, 145, WS_BORDER),
    }};

RECT client_rect_of(CWnd& window, UINT id) {
  RECT r{};
  window.GetDlgItem(int(id))->GetWindowRect(&r);
  window.ScreenToClient(&r);
  return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(Cvideoeditdisplay, Cskindialog)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

Cvideoeditdisplay::Cvideoeditdisplay(CWnd* parent) : Cskindialog(IDD_VIDEO_EDIT_DISPLAY, parent) {
  caption_buttons_ = skin_button_set::most_dialogs();
  // The close box only hides the display: the editing window ends it.
  caption_buttons_.on_close = [this] { hide(); };
}

Cvideoeditdisplay::~Cvideoeditdisplay() = default;

BOOL Cvideoeditdisplay::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  shown = 0;
  const RECT area = client_rect_of(*this, IDC_VIDEO_DISPLAY_FRAME);
  GetDlgItem(IDC_VIDEO_DISPLAY_FRAME)->ShowWindow(SW_HIDE);
  picture_view = new mypicscrollview;
  picture_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, area, this, IDC_VIDEO_DISPLAY_VIEW);
  picture_view->SetScrollSizes(MM_TEXT, SIZE{100, 100});
  picture_view->page_width = area.right - area.left;
  picture_view->page_height = area.bottom - area.top;
  picture_view->display_mode = PICVIEW_MODE_VIDEO;
  picture_view->frame_width = picture_view->out_width = picture_width;
  picture_view->frame_height = picture_view->out_height = picture_height;
  picture_view->owner_hwnd = m_hWnd;
  // At least 1 x 1, so that sizes still at 0 give a scroll range that is not empty.
  picture_view->SetScrollSizes(MM_TEXT, SIZE{std::max(1, picture_width), std::max(1, picture_height)});
  picture_view->draw_dc = ::GetDC(picture_view->m_hWnd);
  return TRUE;
}

void Cvideoeditdisplay::OnDestroy() {
  // The DC is returned while the view's window still exists: a parent gets WM_DESTROY before its
  // children do. The view then goes with its window, so only the pointer is cleared.
  if (picture_view != nullptr && picture_view->draw_dc != nullptr) {
    ::ReleaseDC(picture_view->m_hWnd, picture_view->draw_dc);
    picture_view->draw_dc = nullptr;
  }
  picture_view = nullptr;
  Cskindialog::OnDestroy();
}

void Cvideoeditdisplay::hide() {
  shown = 0;
  ShowWindow(SW_HIDE);
}

void Cvideoeditdisplay::OnSize(UINT type, int cx, int cy) {
  Cskindialog::OnSize(type, cx, cy);
  if (m_hWnd == nullptr) return;
  RECT window{};
  GetWindowRect(&window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  CWnd* frame = GetDlgItem(IDC_VIDEO_DISPLAY_FRAME);
  // The sizes are those of the whole window, so the margins taken off also cover border and
  // caption: 400 x 300 gives 388 x 268 at (1, 8).
  if (frame != nullptr) frame->MoveWindow(1, 8, width - 12, height - 32);
  if (shown && picture_view != nullptr) picture_view->MoveWindow(1, 8, width - 12, height - 32);
  Invalidate(TRUE);
}
