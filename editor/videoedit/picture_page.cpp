/*
 * Hosts the scrolling picture view inside the page and feeds it what load_picture decodes. The
 * dialog sets owner before create_view, which passes it on to the view, and kind before
 * load_picture, which reads it to decide about animation.
 */
#include "videoedit/picture_page.h"

#include "shared/resource.h"

#include <cstdio>

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration PICTURE_PAGE_TEMPLATE{{IDD_PICTURE_PAGE, "", WS_CHILD, 0, 0, 314, 218}, {}};

}  // namespace

BEGIN_MESSAGE_MAP(Cpicturepage, CDialog)
END_MESSAGE_MAP()

Cpicturepage::Cpicturepage() : CDialog(IDD_PICTURE_PAGE, nullptr) {}

// The view is a child window: it goes (and deletes itself) with the page.
Cpicturepage::~Cpicturepage() = default;

void Cpicturepage::create_view() {
  // A second call does nothing, and neither does a call before the page has a window, since the
  // view needs a parent and the page's client size.
  if (view != nullptr || m_hWnd == nullptr) return;
  RECT page;
  GetClientRect(&page);
  const int w = page.right, h = page.bottom;
  view = new mypicscrollview;
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, w, h}, this, IDC_PLACEMENT_VIEW_PICTURE_PAGE);
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = 16;
  // Creating a font copies the LOGFONT, so the same structure can be altered afterwards for the
  // bold label font.
  view->title_font.CreateFontIndirect(&font);
  font.lfWeight = FW_BOLD;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "楷体_GB2312");
  view->label_font.CreateFontIndirect(&font);
  view->display_mode = PICVIEW_MODE_PICTURE;
  view->page_width = w;
  view->page_height = h;
  view->owner_hwnd = owner;
  view->out_width = view->frame_width = w - 20;
  view->out_height = view->frame_height = h - 20;
  view->SetScrollSizes(MM_TEXT, SIZE{w - 20, h - 20});
  view->Invalidate();
}

int Cpicturepage::load_picture(const char* path) {
  const bool animate = kind == 20 || kind == 23;
  const int result = picture_load(path, animate, loaded);
  // Loading also works without a view: loaded is filled and the result returned, only the display
  // is skipped.
  if (view == nullptr) return result;
  view->anim_frame_count = loaded.anim_count;
  if (result > 0 && loaded.picture) {
    // The view shows a copy; the page keeps the picture and the frames.
    view->frame_width = loaded.picture->width;
    view->frame_height = loaded.picture->height;
    view->SetScrollSizes(MM_TEXT, SIZE{loaded.picture->width, loaded.picture->height});
    view->set_picture(new Crgbimage(*loaded.picture));
  }
  return result;
}
