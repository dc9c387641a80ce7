/*
 * Shows a unit's file and range for confirmation and collects the choice of sound, MP3 file and
 * effect handling. OnInitDialog copies the caller's members into the controls, and the selection
 * handlers write each choice straight back into audio_source, mp3_path and range_mode. The OK and
 * give-up buttons both end in OnOK, so the caller must read confirmed, not the result of DoModal.
 * The two style functions and the MP3 list builder are free functions that other dialogs can use
 * as well.
 */
#include "views/unit_confirm_dlg.h"

#include "shared/resource.h"
#include "project/edit_slots.h"
#include "project/settings_file.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <cstring>

namespace {

// CBS_DROPDOWNLIST allows no typing, so the selected index is the whole answer; CBS_OWNERDRAWFIXED
// leaves painting the rows to the program.
constexpr DWORD COMBO_STYLE = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;

// The height of 80 on the combo boxes is that of the opened list; the closed field takes its
// height from the control itself.
const dialog_template_registration UNIT_CONFIRM_TEMPLATE{
    {IDD_UNIT_CONFIRM, "确认视频修改", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 300, 142},
    {
        rc::ltext("MP3文件", IDC_UNIT_CONFIRM_MP3_LABEL, 10, 84, 50, 10),
        rc::ltext("音频处理方式", IDC_UNIT_CONFIRM_SOUND_LABEL, 10, 66, 50, 10),
        rc::ltext("视频起始位置", IDC_UNIT_CONFIRM_RANGE_LABEL, 10, 28, 50, 10),
        rc::ltext("FLV文件", IDC_UNIT_CONFIRM_FILE_LABEL, 10, 10, 50, 10),
        rc::ltext("效果调整方式", IDC_UNIT_CONFIRM_CHANGE_MODE_LABEL, 10, 102, 50, 10),
        rc::control("", IDC_UNIT_CONFIRM_CHANGE_MODE, "ComboBox", COMBO_STYLE, 62, 100, 230, 80),
        rc::control("", IDC_UNIT_CONFIRM_MP3, "ComboBox", COMBO_STYLE, 62, 82, 230, 80),
        rc::pushbutton("放弃", IDC_UNIT_CONFIRM_GIVE_UP, 222, 120, 60, 16),
        rc::pushbutton("确认", IDC_UNIT_CONFIRM_OK, 152, 120, 60, 16),
        rc::ltext("", IDC_UNIT_CONFIRM_RANGE, 62, 26, 230, 32),
        rc::ltext("", IDC_UNIT_CONFIRM_FILE, 62, 8, 230, 14),
        rc::control("", IDC_UNIT_CONFIRM_SOUND, "ComboBox", COMBO_STYLE, 62, 64, 230, 80),
    }};

// The row index is stored as audio_source without translation, so the order must follow the
// AUDIOSRC values.
constexpr const char* SOUND_ITEMS[] = {"取FLV文件同步的伴音", "无声音", "取其他MP3文件声音"};
// Row order must follow RANGEFX, since on_range_mode stores the index directly. This array and
// AUDIO_MODE_ITEMS must also keep the same length: the conditional in OnInitDialog picks one of
// them for a range loop, which compiles only while both have one array type.
constexpr const char* VIDEO_MODE_ITEMS[] = {"[取消方式]取消该单元所有视频效果",
                                            "[裁减方式]在修改范围内保存该单元视频效果 超出范围取消",
                                            "[比例方式]按照原始比例保留并产生该单元的效果"};
constexpr const char* AUDIO_MODE_ITEMS[] = {"[取消方式]取消该单元所有音频效果",
                                            "[裁减方式]在修改范围内保存该单元音频效果 超出范围取消",
                                            "[比例方式]按照原始比例保留并产生该单元的音频效果"};

void show(CWnd& control, bool on) {
  control.EnableWindow(on ? TRUE : FALSE);
  control.ShowWindow(on ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Call this before adding items, because it empties the list.
void style_choice_combo(Cskincombo& combo, COLORREF back) {
  combo.ResetContent();
  combo.clear_items();
  combo.text_style = 1;
  combo.fill_style = 21;
  // COLORREF is ordered blue, green, red, so 0x0000FF is red and 0x00FFFF yellow.
  combo.select_colour = 0x0000FF;
  combo.set_text_colour(0x00FFFF);
  combo.set_back_colour(back);
}

void style_face_button(Cskinbutton& b, UINT icon, const char* tooltip) {
  if (icon != 0) b.set_icon(icon, 0);
  b.set_tooltip_text(tooltip, TRUE);
  b.offset_colour(SKINBTN_COLOUR_HOT_BACK, 10, FALSE);
  b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = g_ui_color;
  b.focus_fill_style = 21;
  b.hot_fill_style = 22;
  b.normal_fill_style = 21;
  b.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
}

// The order matters: the dialog fills its MP3 list from this vector and uses the row index to find
// the path again.
std::vector<std::string> confirm_mp3_files() {
  std::vector<std::string> files;
  for (int i = 0; i < g_infile_count; ++i)
    if (g_infile_table[i].media_kind < 10) files.emplace_back(g_infile_table[i].path);
  return files;
}

BEGIN_MESSAGE_MAP(Cunitconfirmdlg, Cskindialog)
ON_BN_CLICKED(IDC_UNIT_CONFIRM_GIVE_UP, on_give_up)
ON_BN_CLICKED(IDC_UNIT_CONFIRM_OK, on_confirm)
ON_CBN_SELCHANGE(IDC_UNIT_CONFIRM_SOUND, on_sound)
ON_CBN_SELCHANGE(IDC_UNIT_CONFIRM_MP3, on_mp3_file)
ON_CBN_SELCHANGE(IDC_UNIT_CONFIRM_CHANGE_MODE, on_range_mode)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

Cunitconfirmdlg::Cunitconfirmdlg(CWnd* parent) : Cskindialog(IDD_UNIT_CONFIRM, parent) {
  buttons_ = skin_button_set::most_dialogs();
  // Closing from the caption takes the same way out as the give-up button, so it also reports
  // confirmed 0.
  buttons_.on_close = [this] { on_give_up(); };
}

Cunitconfirmdlg::~Cunitconfirmdlg() = default;

void Cunitconfirmdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_UNIT_CONFIRM_MP3_LABEL, mp3_label);
  DDX_Control(dx, IDC_UNIT_CONFIRM_SOUND_LABEL, sound_label);
  DDX_Control(dx, IDC_UNIT_CONFIRM_RANGE_LABEL, range_label);
  DDX_Control(dx, IDC_UNIT_CONFIRM_FILE_LABEL, file_label);
  DDX_Control(dx, IDC_UNIT_CONFIRM_CHANGE_MODE_LABEL, change_mode_label);
  DDX_Control(dx, IDC_UNIT_CONFIRM_CHANGE_MODE, change_mode_list);
  DDX_Control(dx, IDC_UNIT_CONFIRM_MP3, mp3_list);
  DDX_Control(dx, IDC_UNIT_CONFIRM_GIVE_UP, give_up_button);
  DDX_Control(dx, IDC_UNIT_CONFIRM_OK, confirm_button);
  DDX_Control(dx, IDC_UNIT_CONFIRM_RANGE, range_text_label);
  DDX_Control(dx, IDC_UNIT_CONFIRM_FILE, file_text_label);
  DDX_Control(dx, IDC_UNIT_CONFIRM_SOUND, sound_list);
}

BOOL Cunitconfirmdlg::OnInitDialog() {
  // Must come first: the base class runs DoDataExchange, and before that the control members have
  // no window to work on.
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  SetWindowText(caption_text.c_str());

  file_text_label.set_back_colour(g_ui_color).set_text_colour(0x000000).set_text(file_text);
  file_text_label.fill_style = 21;
  range_text_label.set_back_colour(g_ui_color).set_font_name("楷体").set_text(range_text);
  range_text_label.fill_style = 21;
  for (Cskinlabel* l : {&file_label, &range_label}) l->set_text_colour(0xC42020).set_transparent(TRUE);
  for (Cskinlabel* l : {&sound_label, &change_mode_label, &mp3_label})
    l->set_text_colour(0x2020C0).set_transparent(TRUE);

  style_choice_combo(sound_list, g_ui_color);
  for (const char* item : SOUND_ITEMS) sound_list.add_item(item);
  // SetCurSel sends no CBN_SELCHANGE, so on_sound does not run here and the caller's mp3_path
  // survives.
  sound_list.SetCurSel(audio_source);

  // Set on each opening, so a value from the caller is overwritten; when the list is not shown,
  // RANGEFX_CUT is the result.
  range_mode = RANGEFX_CUT;
  style_choice_combo(change_mode_list, g_ui_color);
  const bool changing = show_mode == 1;
  if (changing) {
    // Every kind other than CONFIRM_VIDEO_RANGE, CONFIRM_SOUND included, gets the audio texts.
    for (const char* item : kind == CONFIRM_VIDEO_RANGE ? VIDEO_MODE_ITEMS : AUDIO_MODE_ITEMS)
      change_mode_list.add_item(item);
    change_mode_list.SetCurSel(range_mode);
  }
  show(change_mode_list, changing);
  show(change_mode_label, changing);

  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  for (const face& f :
       {face{&confirm_button, IDI_CONFIRM, "确认增加并返回"}, face{&give_up_button, IDI_GIVE_UP, "放弃并返回"}})
    style_face_button(*f.button, f.icon, f.tooltip);
  // Cleared at the start, so that only on_confirm can make it 1.
  confirmed = 0;

  style_choice_combo(mp3_list, g_ui_color);
  // Read once per opening; rows and mp3_files_ must stay in step because on_mp3_file looks up the
  // path by row.
  mp3_files_ = confirm_mp3_files();
  for (const std::string& path : mp3_files_) mp3_list.add_item(path.c_str());
  show_mp3_list(audio_source == AUDIOSRC_MP3);
  // Selects the row whose path equals the caller's exactly. Without a match no row is selected and
  // mp3_path keeps its value.
  if (audio_source == AUDIOSRC_MP3)
    for (std::size_t i = 0; i < mp3_files_.size(); ++i)
      if (mp3_files_[i] == mp3_path) mp3_list.SetCurSel(int(i));
  return TRUE;
}

void Cunitconfirmdlg::show_mp3_list(bool on) {
  show(mp3_list, on);
  mp3_label.ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void Cunitconfirmdlg::OnShowWindow(BOOL show_it, UINT status) {
  Cskindialog::OnShowWindow(show_it, status);
  SetWindowText(caption_text.c_str());
}

void Cunitconfirmdlg::on_sound() {
  const int chosen = sound_list.GetCurSel();
  if (chosen < 0) return;
  audio_source = chosen;
  // mp3_path is left as it was, so it means something only while audio_source is AUDIOSRC_MP3.
  if (chosen != AUDIOSRC_MP3) {
    show_mp3_list(false);
    return;
  }
  show_mp3_list(true);
  // Choosing MP3 sound takes the first file, replacing an earlier path. The path is copied by hand
  // since SetCurSel does not trigger on_mp3_file. With no files mp3_path stays unchanged.
  if (!mp3_files_.empty()) {
    text_copy(mp3_path, mp3_files_.front().c_str());
    mp3_list.SetCurSel(0);
  }
}

void Cunitconfirmdlg::on_mp3_file() {
  const int chosen = mp3_list.GetCurSel();
  // A selection of -1 (none) fails the range test and keeps the former path.
  if (chosen >= 0 && chosen < int(mp3_files_.size())) text_copy(mp3_path, mp3_files_[std::size_t(chosen)].c_str());
}

void Cunitconfirmdlg::on_range_mode() {
  const int chosen = change_mode_list.GetCurSel();
  if (chosen >= 0) range_mode = chosen;
}

void Cunitconfirmdlg::on_confirm() {
  // A path under 3 characters counts as none: an empty one is refused, "a.b" passes. Returning
  // without OnOK keeps the dialog open for another choice.
  if (audio_source == AUDIOSRC_MP3 && std::strlen(mp3_path) < 3) {
    MessageBoxA(m_hWnd, CONFIRM_NO_MP3_TEXT, CONFIRM_NO_MP3_CAPTION, MB_OK);
    return;
  }
  confirmed = 1;
  OnOK();
}

// Choices made before giving up are not rolled back: audio_source, mp3_path and range_mode may
// differ from what the caller set, so they count only when confirmed is 1.
void Cunitconfirmdlg::on_give_up() {
  confirmed = 0;
  OnOK();
}
