/*
 * Moves the output settings between the page's controls and the parameter record shared with the
 * dialog. refresh() writes the record to the controls, and each handler stores its own control's
 * value back. The codec and size handlers then call refresh() again, because their choice decides
 * what other controls offer or allow. While filling_ is set, the list and edit handlers leave the
 * record alone.
 */
#include "outputui/video_param_page.h"

#include "shared/resource.h"
#include "project/project_tables.h"

#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "platform/dialog_template.h"

#include <algorithm>
#include <cstdio>

namespace {

// TBS_ENABLESELRANGE is what lets refresh() mark a span on the key-frame slider with TBM_SETSEL.
// The drop-down lists take no typed text, so their handlers work with row numbers only.
const dialog_template_registration VIDEO_PAGE_TEMPLATE{
    {IDD_VIDEO_PARAM_PAGE, "", WS_CHILD, 0, 0, 300, 150},
    {
        rc::ltext("视频编码方式", IDC_STATIC, 6, 8, 60, 10),
        rc::combobox(IDC_VIDEO_PAGE_CODEC, 70, 6, 110, 80, CBS_DROPDOWNLIST),
        rc::ltext("视频编码尺寸", IDC_STATIC, 6, 26, 60, 10),
        rc::combobox(IDC_VIDEO_PAGE_SIZE, 70, 24, 110, 120, CBS_DROPDOWNLIST),
        rc::ltext("自定义尺寸  宽度", IDC_STATIC, 6, 44, 62, 10),
        rc::edittext(IDC_VIDEO_PAGE_WIDTH, 70, 42, 40, 12, ES_NUMBER),
        rc::ltext("高度", IDC_STATIC, 116, 44, 20, 10),
        rc::edittext(IDC_VIDEO_PAGE_HEIGHT, 140, 42, 40, 12, ES_NUMBER),
        rc::ltext("视频匹配方式", IDC_STATIC, 6, 62, 60, 10),
        rc::combobox(IDC_VIDEO_PAGE_FIT, 70, 60, 220, 80, CBS_DROPDOWNLIST),
        rc::ltext("关键帧速率", IDC_STATIC, 6, 82, 60, 10),
        rc::control("", IDC_VIDEO_PAGE_KEYFRAME, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_ENABLESELRANGE | WS_TABSTOP, 66,
                    78, 130, 16),
        rc::ltext("", IDC_VIDEO_PAGE_KEYFRAME_TEXT, 200, 82, 96, 10),
        rc::ltext("输出文件保存路径", IDC_STATIC, 6, 104, 70, 10),
        rc::edittext(IDC_VIDEO_PAGE_FOLDER, 6, 116, 240, 12, ES_READONLY | ES_AUTOHSCROLL),
        rc::pushbutton("选择", IDC_VIDEO_PAGE_FOLDER_CHOOSE, 250, 114, 40, 16),
    }};

}  // namespace

BEGIN_MESSAGE_MAP(Cvideoparampage, Cparampage)
ON_CBN_SELCHANGE(IDC_VIDEO_PAGE_CODEC, on_codec)
ON_CBN_SELCHANGE(IDC_VIDEO_PAGE_SIZE, on_size)
ON_CBN_SELCHANGE(IDC_VIDEO_PAGE_FIT, on_fit)
ON_EN_CHANGE(IDC_VIDEO_PAGE_WIDTH, on_edit)
ON_EN_CHANGE(IDC_VIDEO_PAGE_HEIGHT, on_edit)
ON_BN_CLICKED(IDC_VIDEO_PAGE_FOLDER_CHOOSE, on_choose_folder)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

Cvideoparampage::Cvideoparampage(output_params& params) : Cparampage(IDD_VIDEO_PARAM_PAGE, params) {}

void Cvideoparampage::refresh() {
  const codec_list codecs = codec_list_of(p.type_row);
  // A list with a single entry shows row 0 whatever video_codec holds, and the stored codec stays
  // as it is.
  fill_list(IDC_VIDEO_PAGE_CODEC, codecs.entries, codecs.entries.size() > 1 ? p.video_codec : 0);
  enable(IDC_VIDEO_PAGE_CODEC, codecs.enabled);
  fill_list(IDC_VIDEO_PAGE_SIZE, size_list(only_h263_sizes(p.type_row, p.video_codec)), p.size_choice);
  fill_list(IDC_VIDEO_PAGE_FIT,
            std::vector<const char*>{"按指定宽高拉伸填充", "按原始尺寸比例拉伸,多余黑色填充",
                                     "按原始尺寸裁减，距中多余黑色填充"},
            p.fit_mode);
  set_number(IDC_VIDEO_PAGE_WIDTH, p.custom_width);
  set_number(IDC_VIDEO_PAGE_HEIGHT, p.custom_height);
  // Row 7 means a custom size only in the full size list, so the type and codec are checked as
  // well as the row.
  const bool custom = !only_h263_sizes(p.type_row, p.video_codec) && p.size_choice == 7;
  enable(IDC_VIDEO_PAGE_WIDTH, custom);
  enable(IDC_VIDEO_PAGE_HEIGHT, custom);
  SetDlgItemText(IDC_VIDEO_PAGE_FOLDER, p.folder.c_str());
  // The range goes in before the position, since a trackbar limits a position to its current
  // range. The selection from 16 to 32 is only a mark; the thumb still moves over 1 to 64.
  const HWND slider = ::GetDlgItem(m_hWnd, IDC_VIDEO_PAGE_KEYFRAME);
  ::SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(1, 64));
  ::SendMessageA(slider, TBM_SETSEL, TRUE, MAKELPARAM(16, 32));
  ::SendMessageA(slider, TBM_SETPOS, TRUE, p.keyframe_rate);
  char text[64];
  std::snprintf(text, sizeof text, "每隔%d帧出现一个关键帧", p.keyframe_rate);
  SetDlgItemText(IDC_VIDEO_PAGE_KEYFRAME_TEXT, text);
}

void Cvideoparampage::on_codec() {
  const codec_list codecs = codec_list_of(p.type_row);
  if (filling_ || !codecs.enabled) return;
  if (codecs.picks_h263_path) {
    p.swf_mode = 0;
    return;
  }
  // The size list and the custom fields depend on the codec, so they are rebuilt after it is
  // stored.
  choose_video_codec(p, selection(IDC_VIDEO_PAGE_CODEC));
  refresh();
}

void Cvideoparampage::on_size() {
  if (filling_) return;
  // A negative selection, meaning no row, becomes row 0. refresh() then enables or disables width
  // and height.
  p.size_choice = std::max(0, selection(IDC_VIDEO_PAGE_SIZE));
  refresh();
}

void Cvideoparampage::on_fit() {
  if (!filling_) p.fit_mode = std::max(0, selection(IDC_VIDEO_PAGE_FIT));
}

// Runs on every keystroke: typing 640 offers 6, which is refused, then 64 and 640, which are
// stored. Calling refresh() here would overwrite half-typed text.
void Cvideoparampage::on_edit() {
  if (filling_) return;
  // The encoders take 32 to 1024 pixels; what lies outside keeps the value before.
  const int w = number(IDC_VIDEO_PAGE_WIDTH, p.custom_width), h = number(IDC_VIDEO_PAGE_HEIGHT, p.custom_height);
  if (w >= 32 && w <= 1024) p.custom_width = w;
  if (h >= 32 && h <= 1024) p.custom_height = h;
}

void Cvideoparampage::OnHScroll(UINT, UINT, CScrollBar*) {
  const int pos = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_VIDEO_PAGE_KEYFRAME, TBM_GETPOS, 0, 0));
  p.keyframe_rate = std::clamp(pos, 1, 64);
  char text[64];
  std::snprintf(text, sizeof text, "每隔%d帧出现一个关键帧", p.keyframe_rate);
  SetDlgItemText(IDC_VIDEO_PAGE_KEYFRAME_TEXT, text);
}

// Only the folder of the chosen path is kept, with its slash: "/home/a/b.flv" has its last slash
// at index 7 and gives "/home/a/". Cancelling, or a path without a slash, leaves the folder
// unchanged.
void Cvideoparampage::on_choose_folder() {
  CFileDialog dialog(FALSE, "*.FLV;*.AVI;*.MP4", "zarvcapflv.flv", OFN_HIDEREADONLY,
                     "多媒体文件(*.FLV *.AVI *.MP4)|*.FLV;*.AVI;*.MP4|FLV File (*.FLV)|*.FLV|AVI File (*.AVI)|*.AVI|"
                     "MP4 File (*.MP4)|*.MP4|All files (*.*)|*.*||",
                     this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName().c_str();
  const std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return;
  p.folder = path.substr(0, cut + 1);
  SetDlgItemText(IDC_VIDEO_PAGE_FOLDER, p.folder.c_str());
}
