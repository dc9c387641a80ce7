#include "views/video_tab_page.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

namespace {

// The backdrop covers the whole page; its caption line is the page's text.
const dialog_template_registration PAGE_TEMPLATE{
    {IDD_VIDEO_TAB_PAGE, "         FLV视频编辑窗口", WS_CHILD, 0, 0, 300, 160}, {}};

}  // namespace

Cvideotabpage::Cvideotabpage(CWnd* parent) : Csourcetabpage(IDD_VIDEO_TAB_PAGE, 0x19FFFF, 0x37CDEB, parent) {}
