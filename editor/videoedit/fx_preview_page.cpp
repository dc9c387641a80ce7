/*
 * Builds the scrolling preview inside its page and fills it from the page's context fields. Those
 * fields are copied once, by the call that creates the view, so later changes to them do not reach
 * it. The page's window must exist before that call; otherwise null comes back.
 */
#include "videoedit/fx_preview_page.h"

#include "shared/resource.h"

#include "controls/resources.h"

BEGIN_MESSAGE_MAP(Cfxpreviewpage, Cskindialog)
END_MESSAGE_MAP()

Cfxpreviewpage::Cfxpreviewpage(UINT template_id, bool skinned) : Cskindialog(template_id, nullptr), skinned_(skinned) {}

// The view is a child window: it goes (and deletes itself) with the page.
Cfxpreviewpage::~Cfxpreviewpage() = default;

BOOL Cfxpreviewpage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  if (skinned_) set_background_bitmap(IDB_SKIN_BACKGROUND);
  return TRUE;
}

mypicscrollview* Cfxpreviewpage::create_preview_view() {
  if (view_ != nullptr || m_hWnd == nullptr) return view_;
  RECT page;
  GetClientRect(&page);
  view_ = new mypicscrollview;
  view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, page, this, view_id);
  view_->SetScrollSizes(MM_TEXT, SIZE{100, 100});
  view_->page_width = page.right;
  view_->page_height = page.bottom;
  // Both fonts start from the system's GUI font and differ only in height, 16 and 12.
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = 16;
  view_->title_font.CreateFontIndirect(&font);
  font.lfHeight = 12;
  view_->label_font.CreateFontIndirect(&font);
  view_->frame_width = view_->out_width = source_width;
  view_->frame_height = view_->out_height = source_height;
  view_->SetScrollSizes(MM_TEXT, SIZE{source_width, source_height});
  view_->owner_hwnd = dialog_hwnd;
  view_->effect_kind = effect_kind;
  // set_rect also sets the corners the hit test uses.
  view_->set_rect(rect_x, rect_y, rect_w, rect_h);
  return view_;
}
