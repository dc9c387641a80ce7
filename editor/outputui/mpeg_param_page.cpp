/*
 * Carries the MPEG video and multiplexing values between the controls and the shared
 * output_params. refresh writes every control, then show_type_size decides which size controls are
 * open to the user. Every edit, list or tick ends in the one handler on_change, which reads the
 * whole page back and calls show_type_size again. filling_ separates the page's own writes from
 * the user's, and the dialog calls show_type_size directly when an MPEG type is chosen.
 */
#include "outputui/mpeg_param_page.h"

#include "shared/resource.h"
#include "project/project_tables.h"

#include "platform/dialog_template.h"

#include <algorithm>

namespace {

// The size caption, the size text and the two group boxes have ids of their own; the plain
// captions share IDC_STATIC, so code cannot address them singly. ES_NUMBER admits digits only, so
// no delay can be typed as negative.
const dialog_template_registration MPEG_PAGE_TEMPLATE{
    {IDD_MPEG_PARAM_PAGE, "", WS_CHILD, 0, 0, 300, 150},
    {
        rc::groupbox("MPEG1/2视频编码参数", IDC_MPEG_PAGE_VIDEO_GROUP, 4, 2, 292, 82),
        rc::ltext("视频编码尺寸", IDC_MPEG_PAGE_SIZE_CAPTION, 10, 14, 50, 10),
        rc::combobox(IDC_MPEG_PAGE_SIZE_MODE, 62, 12, 80, 60, CBS_DROPDOWNLIST),
        rc::ltext("", IDC_MPEG_PAGE_SIZE_TEXT, 150, 14, 120, 10),
        rc::ltext("视频水平尺寸", IDC_STATIC, 10, 30, 50, 10),
        rc::edittext(IDC_MPEG_PAGE_WIDTH, 62, 28, 40, 12, ES_NUMBER),
        rc::ltext("视频宽高比例", IDC_STATIC, 150, 30, 50, 10),
        rc::combobox(IDC_MPEG_PAGE_ASPECT, 202, 28, 70, 60, CBS_DROPDOWNLIST),
        rc::ltext("视频序列P帧数量", IDC_STATIC, 10, 46, 60, 10),
        rc::combobox(IDC_MPEG_PAGE_PFRAMES, 72, 44, 90, 60, CBS_DROPDOWNLIST),
        rc::ltext("视频编码速率", IDC_STATIC, 10, 64, 50, 10),
        rc::edittext(IDC_MPEG_PAGE_BITRATE, 62, 62, 60, 12, ES_NUMBER),
        rc::ltext("视频VBV大小", IDC_STATIC, 150, 64, 50, 10),
        rc::edittext(IDC_MPEG_PAGE_VBV, 202, 62, 40, 12, ES_NUMBER),
        rc::groupbox("MPEG1/2音视频合成参数", IDC_MPEG_PAGE_MUX_GROUP, 4, 86, 292, 60),
        rc::ltext("合成方式", IDC_STATIC, 10, 98, 40, 10),
        rc::combobox(IDC_MPEG_PAGE_MUX_METHOD, 52, 96, 110, 60, CBS_DROPDOWNLIST),
        rc::autocheckbox("VBR编码", IDC_MPEG_PAGE_VBR, 170, 96, 50, 12),
        rc::autocheckbox("VCD音频填充", IDC_MPEG_PAGE_VCD_AUDIO_FILL, 222, 96, 70, 12),
        rc::autocheckbox("合成PS结束编码", IDC_MPEG_PAGE_PS_END, 170, 112, 80, 12),
        rc::ltext("视频延时", IDC_STATIC, 10, 116, 36, 10),
        rc::edittext(IDC_MPEG_PAGE_VIDEO_DELAY, 48, 114, 34, 12, ES_NUMBER),
        rc::ltext("音频延时", IDC_STATIC, 86, 116, 36, 10),
        rc::edittext(IDC_MPEG_PAGE_AUDIO_DELAY, 124, 114, 34, 12, ES_NUMBER),
        rc::ltext("毫秒(0--1000)", IDC_STATIC, 10, 132, 80, 10),
    }};

// P pictures by list row. refresh holds the reverse mapping and the list texts, so the three must
// change together.
constexpr int PFRAME_COUNTS[3] = {3, 4, 6};

}  // namespace

// A new control needs an entry here, a line in refresh and a line in on_change; without the last
// its value never reaches the working copy.
BEGIN_MESSAGE_MAP(Cmpegparampage, Cparampage)
ON_CBN_SELCHANGE(IDC_MPEG_PAGE_SIZE_MODE, on_change)
ON_CBN_SELCHANGE(IDC_MPEG_PAGE_ASPECT, on_change)
ON_CBN_SELCHANGE(IDC_MPEG_PAGE_PFRAMES, on_change)
ON_CBN_SELCHANGE(IDC_MPEG_PAGE_MUX_METHOD, on_change)
ON_EN_CHANGE(IDC_MPEG_PAGE_WIDTH, on_change)
ON_EN_CHANGE(IDC_MPEG_PAGE_BITRATE, on_change)
ON_EN_CHANGE(IDC_MPEG_PAGE_VBV, on_change)
ON_EN_CHANGE(IDC_MPEG_PAGE_VIDEO_DELAY, on_change)
ON_EN_CHANGE(IDC_MPEG_PAGE_AUDIO_DELAY, on_change)
ON_BN_CLICKED(IDC_MPEG_PAGE_VBR, on_change)
ON_BN_CLICKED(IDC_MPEG_PAGE_VCD_AUDIO_FILL, on_change)
ON_BN_CLICKED(IDC_MPEG_PAGE_PS_END, on_change)
END_MESSAGE_MAP()

Cmpegparampage::Cmpegparampage(output_params& params) : Cparampage(IDD_MPEG_PARAM_PAGE, params) {}

void Cmpegparampage::refresh() {
  fill_list(IDC_MPEG_PAGE_SIZE_MODE, std::vector<const char*>{"原始尺寸大小", "自定义尺寸大小"}, p.mpeg_size_mode);
  fill_list(IDC_MPEG_PAGE_ASPECT, std::vector<const char*>{"宽1：1高", "宽4：3高", "宽16：9高"}, p.mpeg_aspect);
  // A count other than 3 or 4 shows the last row, 6.
  fill_list(IDC_MPEG_PAGE_PFRAMES, std::vector<const char*>{"视频序列3个P帧", "视频序列4个P帧", "视频序列6个P帧"},
            p.mpeg_pframes == 3   ? 0
            : p.mpeg_pframes == 4 ? 1
                                  : 2);
  fill_list(IDC_MPEG_PAGE_MUX_METHOD,
            std::vector<const char*>{"视频结束，合成结束", "音频结束，合成结束", "音视频结束，合成结束"}, p.mpeg_mux);
  set_number(IDC_MPEG_PAGE_WIDTH, p.mpeg_width);
  set_number(IDC_MPEG_PAGE_BITRATE, p.mpeg_bitrate);
  set_number(IDC_MPEG_PAGE_VBV, p.mpeg_vbv);
  set_number(IDC_MPEG_PAGE_VIDEO_DELAY, p.mpeg_video_delay);
  set_number(IDC_MPEG_PAGE_AUDIO_DELAY, p.mpeg_audio_delay);
  // The helpers above clear filling_ when they return, so it has to be raised again for the ticks.
  // One flag around the whole of refresh would be dropped by the first helper call.
  filling_ = true;
  CheckDlgButton(IDC_MPEG_PAGE_VBR, p.mpeg_vbr ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MPEG_PAGE_VCD_AUDIO_FILL, p.mpeg_vcd_fill ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MPEG_PAGE_PS_END, p.mpeg_ps_end ? BST_CHECKED : BST_UNCHECKED);
  filling_ = false;
  // Comes last because it reads the size mode and the type from the working values, not from the
  // controls.
  show_type_size(p.type_row);
}

// For a disc type such as row 8, DVD, all three size controls are greyed. For rows 9 and 10 the
// mode list is open, and the width and aspect open only with size mode 1, the custom size.
void Cmpegparampage::show_type_size(int type_row) {
  const bool free_size = !fixed_mpeg_size(type_row);
  enable(IDC_MPEG_PAGE_SIZE_MODE, free_size);
  enable(IDC_MPEG_PAGE_ASPECT, free_size && p.mpeg_size_mode == 1);
  enable(IDC_MPEG_PAGE_WIDTH, free_size && p.mpeg_size_mode == 1);
  SetDlgItemText(IDC_MPEG_PAGE_SIZE_TEXT, mpeg_type_size_text(type_row, p).c_str());
}

void Cmpegparampage::on_change() {
  // Setting an edit's text sends EN_CHANGE at once. Without this guard the first set_number in
  // refresh would get here before the boxes are ticked and store them as unticked.
  if (filling_) return;
  if (const int s = selection(IDC_MPEG_PAGE_SIZE_MODE); s >= 0) p.mpeg_size_mode = s;
  if (const int a = selection(IDC_MPEG_PAGE_ASPECT); a >= 0) p.mpeg_aspect = a;
  // Row 1 stores 4 and row 2 stores 6; min keeps the index inside the table.
  if (const int f = selection(IDC_MPEG_PAGE_PFRAMES); f >= 0) p.mpeg_pframes = PFRAME_COUNTS[std::min(f, 2)];
  if (const int m = selection(IDC_MPEG_PAGE_MUX_METHOD); m >= 0) p.mpeg_mux = m;
  // Integer division rounds the width down to a multiple of 16: 500 / 16 is 31, and 31 * 16 is
  // 496. The edit still shows 500 until the next refresh.
  p.mpeg_width = number(IDC_MPEG_PAGE_WIDTH, p.mpeg_width) / 16 * 16;
  p.mpeg_bitrate = number(IDC_MPEG_PAGE_BITRATE, p.mpeg_bitrate);
  p.mpeg_vbv = number(IDC_MPEG_PAGE_VBV, p.mpeg_vbv);
  p.mpeg_video_delay = number(IDC_MPEG_PAGE_VIDEO_DELAY, p.mpeg_video_delay);
  p.mpeg_audio_delay = number(IDC_MPEG_PAGE_AUDIO_DELAY, p.mpeg_audio_delay);
  p.mpeg_vbr = IsDlgButtonChecked(IDC_MPEG_PAGE_VBR) == BST_CHECKED;
  p.mpeg_vcd_fill = IsDlgButtonChecked(IDC_MPEG_PAGE_VCD_AUDIO_FILL) == BST_CHECKED;
  p.mpeg_ps_end = IsDlgButtonChecked(IDC_MPEG_PAGE_PS_END) == BST_CHECKED;
  show_type_size(p.type_row);
}
