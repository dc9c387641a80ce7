/*
 * Defines the popup dialog that serves as the picture window, with its template built in code, and
 * has it repainted whenever its size changes.
 */
#include "video/video_window.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

namespace {

const dialog_template_registration VIDEO_WINDOW_TEMPLATE{
    {IDD_VIDEO_WINDOW, "", WS_POPUP | WS_THICKFRAME | DS_SETFOREGROUND | DS_SETFONT, 0, 0, 188, 101, "宋体", 9,
     WS_EX_TOOLWINDOW},
    {}};

}  // namespace

BEGIN_MESSAGE_MAP(Cvideowindow, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

Cvideowindow::Cvideowindow(CWnd* parent) : CDialog(IDD_VIDEO_WINDOW, parent) {}

Cvideowindow::~Cvideowindow() = default;

void Cvideowindow::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Marks the whole client area, background included, not just the newly uncovered strip.
  Invalidate(TRUE);
}
