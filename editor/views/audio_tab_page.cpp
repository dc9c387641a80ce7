#include "views/audio_tab_page.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

namespace {

// The backdrop covers the whole page; its caption line is the page's text.
const dialog_template_registration PAGE_TEMPLATE{
    {IDD_AUDIO_TAB_PAGE, "         音频编辑窗口", WS_CHILD, 0, 0, 300, 160}, {}};

}  // namespace

Caudiotabpage::Caudiotabpage(CWnd* parent) : Csourcetabpage(IDD_AUDIO_TAB_PAGE, 0xFFFFFF, 0x9BB9CD, parent) {}
