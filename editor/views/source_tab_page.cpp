/*
 * Builds a tab page whose client area is covered by one scrolling backdrop view. OnInitDialog
 * creates the view and gives it fonts, bitmap, caption and colours; layout and OnSize then keep it
 * fitted to the page. The methods that use the view test it for null, because they can be called
 * before the dialog is initialised.
 */
#include "views/source_tab_page.h"

#include "shared/resource.h"
#include "project/settings_file.h"

#include "controls/picture_bitmap.h"
#include "controls/resources.h"

// The backdrop keeps covering the page, whatever room the tab control gives it.
BEGIN_MESSAGE_MAP(Csourcetabpage, Cskindialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

Csourcetabpage::Csourcetabpage(UINT template_id, COLORREF caption_colour, COLORREF frame_colour, CWnd* parent)
    : Cskindialog(template_id, parent), caption_colour_(caption_colour), frame_colour_(frame_colour) {}

Csourcetabpage::~Csourcetabpage() = default;

BOOL Csourcetabpage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);

  RECT page;
  GetClientRect(&page);
  view = new myscrollview;
  const RECT where{0, 0, page.right - 8, page.bottom - 20};
  // Its scroll bars show once the slots' bands outgrow the page, as a scroll view's do.
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL, where, this,
               IDC_DISPLAY_PANEL);
  view->SetScrollSizes(MM_TEXT, SIZE{100, 100});
  view->first_font.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  view->second_font.CreateFont(24, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "楷体_GB2312");
  view->set_bitmap(skin_load_background(IDB_SKIN_BACKGROUND));
  view->caption_colour = caption_colour_;
  view->side_colour = frame_colour_;
  view->background_colour = g_ui_color;
  GetWindowText(view->caption_line, int(sizeof view->caption_line));
  view->display_mode = 2;
  view->UpdateWindow();
  view->Invalidate();
  return TRUE;
}

void Csourcetabpage::layout(int width, int height) {
  // For 800 x 600 the page becomes 798 x 562 and the view 792 x 560, the same size OnSize works
  // out from a borderless page.
  MoveWindow(0, 36, width - 2, height - 38);
  if (view == nullptr) return;
  view->MoveWindow(0, 0, width - 8, height - 40);
  view->ScrollToPosition(POINT{0, 0});
}

void Csourcetabpage::OnSize(UINT, int cx, int cy) {
  // Sizing can arrive before OnInitDialog has made the view, or after the object exists but before
  // its window does, hence both tests.
  if (view != nullptr && ::IsWindow(view->m_hWnd)) view->MoveWindow(0, 0, cx - 6, cy - 2);
}

void Csourcetabpage::reset_scroll() {
  if (view != nullptr) view->SetScrollSizes(MM_TEXT, SIZE{20, 20});
}

void Csourcetabpage::apply_ui_color() {
  if (view == nullptr) return;
  // The view holds its own copy of the colour, so a changed g_ui_color shows after this copy and a
  // repaint.
  view->background_colour = g_ui_color;
  view->Invalidate();
}
