/*
 * Builds the text overlay dialog on Cfxeditdlg: a template and a table of control ids and texts
 * describe it, and the class adds the alignment and motion lists and the text page. The picture in
 * the page's text view is laid into the preview frame by composite_text, and hand_over copies
 * picture, text and styles into the public members. In modify mode those same members are the
 * input, so they must be filled before OnInitDialog runs, while load_stored_picture needs the text
 * view that OnInitDialog creates.
 */
#include "videoedit/text_overlay_dlg.h"

#include <cstring>

#include "shared/resource.h"
#include "videoedit/overlay_lists.h"
#include "videoedit/text_overlay_values.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

namespace {

// CBS_HASSTRINGS makes the combo box keep the item texts itself although the items are drawn by
// their owner.
constexpr DWORD OWNER_DRAWN_LIST = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;

const dialog_template_registration TEXT_OVERLAY_TEMPLATE{
    {IDD_TEXT_OVERLAY, "文字叠加", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 335, 391},
    {
        rc::pushbutton("播放", IDC_FX_EDIT_PLAY, 7, 8, 40, 20),
        rc::pushbutton("停止", IDC_FX_EDIT_STOP, 47, 8, 40, 20),
        rc::pushbutton("上幅", IDC_FX_EDIT_PREVIOUS, 87, 8, 40, 20),
        rc::pushbutton("下幅", IDC_FX_EDIT_NEXT, 127, 8, 40, 20),
        rc::pushbutton("确认", IDC_FX_EDIT_CONFIRM, 244, 8, 40, 20),
        rc::pushbutton("放弃", IDC_FX_EDIT_CANCEL, 286, 8, 40, 20),
        rc::ltext("垂直方式", IDC_TEXT_VERTICAL_LABEL, 7, 35, 34, 9),
        rc::combobox(IDC_TEXT_VERTICAL, 43, 33, 90, 80, OWNER_DRAWN_LIST),
        rc::ltext("运动方式", IDC_TEXT_MOTION_LABEL, 145, 35, 34, 9),
        rc::combobox(IDC_TEXT_MOTION, 181, 33, 90, 80, OWNER_DRAWN_LIST),
        rc::autocheckbox("运动循环", IDC_TEXT_LOOP, 275, 33, 50, 12, BS_PUSHLIKE | WS_DISABLED),
        rc::control("Tab1", IDC_FX_EDIT_TABS, "SysTabControl32", 0, 7, 51, 320, 238),
        rc::ltext("文字叠加在单元开始结束选择", IDC_TEXT_RANGE_CAPTION, 7, 295, 105, 9),
        rc::autocheckbox("编辑", IDC_TEXT_RANGE_EDIT, 114, 293, 30, 12, BS_PUSHLIKE),
        rc::autocheckbox("开始位置", IDC_TEXT_RANGE_START, 146, 293, 46, 12, BS_PUSHLIKE),
        rc::autocheckbox("结束位置", IDC_TEXT_RANGE_END, 194, 293, 46, 12, BS_PUSHLIKE),
        rc::pushbutton("确定", IDC_TEXT_RANGE_CONFIRM, 242, 293, 30, 12),
        rc::combobox(IDC_TEXT_RANGE_SCALE, 274, 292, 53, 60, OWNER_DRAWN_LIST),
        rc::ltext("", IDC_TEXT_RANGE_FRAME, 7, 308, 320, 62, SS_SUNKEN),
    }};

const dialog_template_registration TEXT_PREVIEW_TEMPLATE{{IDD_TEXT_PREVIEW, "", WS_CHILD, 0, 0, 314, 218}, {}};

// The entries are positional, so their order must match the members of fxedit_table. A text with
// two %.2f places takes the start and then the end in seconds; a reworded one must keep both in
// that order.
const fxedit_table TEXT_TABLE{
    IDD_TEXT_OVERLAY,
    CMD_EDIT_TEXT_OVERLAY,
    IDD_TEXT_PREVIEW,
    false,
    "  文字位置及大小编辑  ",
    IDC_PLACEMENT_VIEW,
    IDC_TEXT_RANGE_FRAME,
    IDC_TEXT_RANGE_EDIT,
    IDC_TEXT_RANGE_START,
    IDC_TEXT_RANGE_END,
    IDC_TEXT_RANGE_CONFIRM,
    IDC_TEXT_RANGE_SCALE,
    "文字编辑 请按鼠标左键拖动改变位置及大小",
    "文字编辑 请按鼠标左键拖动改变位置及大小",
    "试看选择叠加文字功能的视频效果",
    "添加或确认修改叠加文字功能并关闭窗口",
    "查看上一幅文字视频叠加效果",
    "查看下一幅文字视频叠加效果",
    "选择叠加文字  起点%.2f秒 终点%.2f",
    "选择叠加文字 起点%.2f秒 终点%.2f",
    "开始编辑选择叠加文字开始结束位置  ",
    "取消编辑选择叠加文字开始结束位置  ",
    "确认叠加文字  起点%.2f秒 终点%.2f",
    false,
    false,
    true,
};

}  // namespace

Ctextoverlaydlg::Ctextoverlaydlg() : Cfxeditdlg(TEXT_TABLE) {}
Ctextoverlaydlg::~Ctextoverlaydlg() = default;

void Ctextoverlaydlg::DoDataExchange(CDataExchange* dx) {
  Cfxeditdlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_TEXT_VERTICAL, vertical_combo_);
  DDX_Control(dx, IDC_TEXT_MOTION, motion_combo_);
  DDX_Control(dx, IDC_TEXT_LOOP, loop_check_);
  DDX_Control(dx, IDC_TEXT_VERTICAL_LABEL, vertical_label_);
  DDX_Control(dx, IDC_TEXT_MOTION_LABEL, motion_label_);
  DDX_Control(dx, IDC_TEXT_RANGE_CAPTION, range_label_);
}

BOOL Ctextoverlaydlg::OnCommand(WPARAM w, LPARAM l) {
  if (HIWORD(w) == CBN_SELCHANGE && LOWORD(w) == IDC_TEXT_VERTICAL) return on_vertical_change(), TRUE;
  if (HIWORD(w) == CBN_SELCHANGE && LOWORD(w) == IDC_TEXT_MOTION) return on_motion_change(), TRUE;
  return Cfxeditdlg::OnCommand(w, l);
}

BOOL Ctextoverlaydlg::OnInitDialog() {
  init_frame();
  init_status_bar(TEXT_TABLE.first_hint);
  // A new text starts with the unit's range; the first frame with a picture is shown.
  vertical_mode = 0, motion_mode = 0;
  overlay_fill_list(vertical_combo_, text_valign_names(), 0);
  overlay_fill_list(motion_combo_, text_motion_names(), 0);
  loop_check_.set_tooltip_text("文字运动的是否选择循环运动", TRUE);
  // hand_over reads the loop flag back from this button, hidden or not, so the stored flag has to
  // be put in here or a reopened text would lose it.
  loop_check_.set_check(motion_bytes[2] != 0 ? 1 : 0, FALSE);
  loop_check_.ShowWindow(SW_HIDE);
  init_work_effect();
  init_preview_page();
  // The window handle exists only from here on, so the page cannot get it in the constructor.
  text_page.owner_dialog = m_hWnd;
  text_page.source_width = source_width;
  text_page.source_height = source_height;
  text_page.modify_flag = edit_mode;
  // For a new text the page keeps its own starting values; in modify mode the stored ones replace
  // them before the page is added and its view created.
  if (edit_mode != 0) {
    std::memcpy(text_page.style_bytes, style_bytes, 4);
    std::memcpy(text_page.param_words, param_words, sizeof param_words);
    text_page.font_face = font_face;
    text_page.overlay_text = overlay_text;
  }
  tabs.add_page("  文字编辑  ", &text_page, IDD_TEXT_EDIT_PAGE, -1, 0, 0);
  tabs.set_active_page(0);
  text_page.create_text_view();
  // motion_bytes starts as zeros, so a new text is centred and without motion, while a reopened
  // one takes its stored modes.
  vertical_mode = motion_bytes[0];
  motion_mode = motion_bytes[1];
  init_buttons();
  init_scale_list();
  for (Cskinlabel* l : {&vertical_label_, &motion_label_, &range_label_})
    l->set_text_colour(0xC42020).set_transparent(TRUE);
  create_range_view();
  init_first_frame();
  return TRUE;
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so setting the lists from the modes does not run the change
// handlers or start a redraw.
void Ctextoverlaydlg::show_for_kind() {
  vertical_combo_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(vertical_mode));
  motion_combo_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(motion_mode));
}

// Writes straight into the preview's frame picture. Calling it again after a change would leave
// the earlier text visible beside the new one, which is why the change handlers ask for a redraw
// instead. Without a text picture or a preview frame it does nothing.
void Ctextoverlaydlg::composite_text() {
  if (text_page.text_view == nullptr || text_page.text_view->frame_picture == nullptr || preview_view == nullptr ||
      preview_view->frame_picture == nullptr)
    return;
  text_composite(*preview_view->frame_picture, *text_page.text_view->frame_picture, preview_view->rect_x,
                 preview_view->rect_y, preview_view->rect_w, preview_view->rect_h, vertical_mode);
}

// The dialog's own preview shows the picture standing still in its rectangle.
void Ctextoverlaydlg::render_effect(Crgbimage&) { composite_text(); }

// True means the command was handled here. The redraw goes through render_preview, which gets
// false while cur_frame is negative.
bool Ctextoverlaydlg::on_own_command(WPARAM code, LPARAM) {
  if (code != CMD_OVERLAY_REDRAW) return false;
  render_preview(cur_frame >= 0);
  return true;
}

// The list index serves directly as the TEXTVALIGN value, because text_valign_names lists the
// names in the order of that enum. SendMessageA returns after the redraw command has been handled.
void Ctextoverlaydlg::on_vertical_change() {
  vertical_mode = static_cast<int>(vertical_combo_.SendMessage(CB_GETCURSEL));
  ::SendMessageA(m_hWnd, WM_EDITCMD, CMD_OVERLAY_REDRAW, 33);
}

// The index is a TEXTMOTION value. composite_text does not use it, so the choice shows up in
// hand_over and not in the still preview.
void Ctextoverlaydlg::on_motion_change() {
  motion_mode = static_cast<int>(motion_combo_.SendMessage(CB_GETCURSEL));
  ::SendMessageA(m_hWnd, WM_EDITCMD, CMD_OVERLAY_REDRAW, 33);
}

// True stops the action. Play, add and modify need a finished picture; other actions pass without
// a check.
bool Ctextoverlaydlg::refuse(LPARAM action) {
  if (action != EDITACT_PLAY && action != EDITACT_ADD && action != EDITACT_MODIFY) return false;
  // The test is the picture and not the typed text, so text that was typed but not yet turned into
  // a picture is refused too.
  if (text_page.text_view != nullptr && text_page.text_view->frame_picture != nullptr) return false;
  MessageBoxA(m_hWnd, "没有选择文字或未转换 无法实现文字叠加", "QuvelFLV编辑器文字叠加", MB_OK);
  return true;
}

void Ctextoverlaydlg::hand_over() {
  std::memcpy(param_words, text_page.param_words, sizeof param_words);
  std::memcpy(style_bytes, text_page.style_bytes, 4);
  font_face = text_page.font_face;
  overlay_text = text_page.overlay_text;
  motion_bytes[0] = static_cast<std::uint8_t>(vertical_mode);
  motion_bytes[1] = static_cast<std::uint8_t>(motion_mode);
  motion_bytes[2] = loop_check_.get_check() ? 1 : 0;
  motion_bytes[3] = 0;
  const Crgbimage* p = text_page.text_view != nullptr ? text_page.text_view->frame_picture : nullptr;
  // Without a picture the members from an earlier hand-over stay as they are, though the texts and
  // styles above are already replaced.
  if (p == nullptr) return;
  picture_width = p->width;
  picture_height = p->height;
  // The rows are copied, so the handed-over picture does not change when the text view later gets
  // another one.
  picture_rows = p->data;
  work_effect.pic_w = picture_width;
  work_effect.pic_h = picture_height;
  work_effect.reserved_620 = 2;
}

// Does nothing for an empty or sizeless stored picture, or before the text view exists.
void Ctextoverlaydlg::load_stored_picture() {
  if (picture_rows.empty() || picture_width < 1 || picture_height < 1 || text_page.text_view == nullptr) return;
  auto* p = new Crgbimage(picture_width, picture_height, 0x00FF00);
  // Both sides use rows padded to four bytes: a width of 101 gives (303 + 3) & ~3 = 304 bytes a
  // row. Taking the smaller size keeps the copy inside both buffers; rows missing from a short
  // block stay green, which text_composite treats as transparent.
  const std::size_t n = std::min(p->data.size(), picture_rows.size());
  std::memcpy(p->data.data(), picture_rows.data(), n);
  mypicscrollview* v = text_page.text_view;
  v->frame_width = p->width;
  v->frame_height = p->height;
  v->frame_bytes = static_cast<int>(p->data.size());
  v->SetScrollSizes(MM_TEXT, SIZE{p->width, p->height});
  v->set_picture(p);
  // Comes after set_picture, since composite_text reads the picture from the text view.
  render_preview(cur_frame >= 0);
  v->Invalidate();
}
