#include "app/main_dialog.h"

#include "shared/command_codes.h"
#include "app/file_manager_dlg.h"
#include "app/main_dialog_slots.h"
#include "shared/resource.h"
#include "app/shell_integration.h"
#include "effects/audio_effects.h"
#include "effects/picture_overlay.h"
#include "engine/output_globals.h"
#include "engine/preview_popup.h"
#include "outputui/progress_dlg.h"
#include "app/analysis_dlg.h"
#include "project/codec_binding.h"
#include "project/feature_pending.h"
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/about_dlg.h"
#include "views/color_dlg.h"
#include "views/my_scroll_view.h"
#include "views/output_bar.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

#include "platform/commdlg.h"
#include "platform/dialog_template.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The main window, in dialog units of 宋体 9: the unit tabs, the output
// area and the thumbnail across the top with the project's buttons below
// them, the source tabs filling the rest.
// The main window, in dialog units of 宋体 9: across the top the unit tabs,
// the output area over the hint line and the output settings, and the
// thumbnail over the project's buttons at the right; the source tabs fill
// the rest. (A control listed earlier lies above those listed later.)
const dialog_template_registration MAIN_TEMPLATE{
    {IDD_MAIN_DIALOG, "QuvelFLV编辑器  2.20",
     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER, 0, 0, 572, 390},
    {
        rc::control("", IDC_MAIN_UNIT_TABS, WC_TABCONTROL, WS_TABSTOP, 2, 2, 239, 168),
        rc::ltext("", IDC_MAIN_OUTPUT_AREA, 245, 2, 214, 94),
        rc::ltext("", IDC_MAIN_HINT, 245, 100, 214, 12),
        rc::pushbutton("", IDC_MAIN_OUTPUT_SETTINGS, 245, 116, 214, 40, BS_MULTILINE),
        rc::ltext("", IDC_MAIN_THUMBNAIL, 462, 3, 110, 73),
        rc::pushbutton("新建", IDC_MAIN_NEW, 463, 79, 52, 14),
        rc::pushbutton("打开", IDC_MAIN_OPEN, 517, 79, 52, 14),
        rc::pushbutton("保存", IDC_MAIN_SAVE, 463, 94, 52, 14),
        rc::pushbutton("文件管理", IDC_MAIN_FILE_MANAGER, 517, 94, 52, 14),
        rc::pushbutton("前移", IDC_MAIN_MOVE_FORWARD, 463, 109, 52, 14),
        rc::pushbutton("后移", IDC_MAIN_MOVE_BACK, 517, 109, 52, 14),
        rc::pushbutton("复制", IDC_MAIN_COPY, 463, 124, 52, 14),
        rc::pushbutton("粘贴", IDC_MAIN_PASTE, 517, 124, 52, 14),
        rc::pushbutton("帮助", IDC_MAIN_HELP, 463, 139, 52, 14),
        rc::pushbutton("关于", IDC_MAIN_ABOUT, 517, 139, 52, 14),
        rc::pushbutton("网站", IDC_MAIN_WEB_SITE, 463, 154, 52, 14),
        rc::pushbutton("邮件", IDC_MAIN_MAIL, 517, 154, 52, 14),
        rc::pushbutton("退出", IDC_MAIN_EXIT, 245, 158, 214, 12),
        rc::ltext("", IDC_MAIN_PANEL_BACK, 243, 98, 218, 74),
        rc::ltext("", IDC_MAIN_PANEL_BACK2, 461, 0, 111, 172),
        rc::control("", IDC_MAIN_SOURCE_TABS, WC_TABCONTROL, WS_TABSTOP, 2, 174, 568, 214),
    }};

// The controls at the right that keep their distance from the right edge
// in the large layout.
constexpr UINT RIGHT_HAND_CONTROLS[] = {
    IDC_MAIN_THUMBNAIL,    IDC_MAIN_NEW,       IDC_MAIN_OPEN, IDC_MAIN_SAVE,       IDC_MAIN_FILE_MANAGER,
    IDC_MAIN_MOVE_FORWARD, IDC_MAIN_MOVE_BACK, IDC_MAIN_COPY, IDC_MAIN_PASTE,      IDC_MAIN_HELP,
    IDC_MAIN_ABOUT,        IDC_MAIN_WEB_SITE,  IDC_MAIN_MAIL, IDC_MAIN_PANEL_BACK2};
// The controls of the middle that grow with the window in the large layout.
constexpr UINT MIDDLE_CONTROLS[] = {IDC_MAIN_HINT, IDC_MAIN_OUTPUT_SETTINGS, IDC_MAIN_EXIT, IDC_MAIN_PANEL_BACK};

Cmaindialog* g_main_dialog = nullptr;

// The unit list's check button (modify mode) is down.
bool modify_mode_on(Cunitlistpanel& panel) {
  return ::IsWindow(panel.modify_button.m_hWnd) && panel.modify_button.get_check();
}

// The number in the first column of the unit list's last checked row (the
// row's slot), or NO_CHECKED_UNIT when no row is checked.
constexpr int NO_CHECKED_UNIT = -1000;
int checked_unit_number(Cunitlistpanel& panel) {
  Cskinlist& list = panel.unit_list;
  if (!::IsWindow(list.m_hWnd)) return NO_CHECKED_UNIT;
  for (int row = list.GetItemCount() - 1; row >= 0; --row)
    if (list.GetCheck(row)) return std::atoi(list.GetItemText(row, 0).Left(255).c_str());
  return NO_CHECKED_UNIT;
}

// The tab the user chose last (the control's selection, not the page it
// showed last), or -1.
int chosen_tab(CBaseTabCtrl& tabs) { return int(tabs.SendMessage(TCM_GETCURSEL)); }

// The screen rectangle of a control, in the dialog's client coordinates.
RECT control_rect(HWND dialog, UINT id) {
  RECT r{};
  HWND c = GetDlgItem(dialog, int(id));
  if (c == nullptr) return r;
  GetWindowRect(c, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// The project's index files of a file never written to the file list go
// with the run; a file that refuses deletion is emptied and tried once more.
void delete_index_file(const char* path) {
  if (std::strlen(path) <= 3) return;
  if (DeleteFileA(path)) return;
  if (std::FILE* f = std::fopen(path, "wb")) std::fclose(f);
  DeleteFileA(path);
}

// The project loader's slot opener: a loaded unit gets its own windows.
int open_slot_for_loaded_unit(int file_index, const unit_rec& unit) {
  Cmaindialog* d = main_dialog();
  if (d == nullptr) return project_open_slot_data(file_index, unit);
  const int index = int(&unit - g_unit_table);
  return d->slot_open_for_unit(1, index >= 0 && index < UNIT_CAPACITY ? index : -1, file_index, 0);
}

}  // namespace

Cmaindialog* main_dialog() { return g_main_dialog; }

// ---- construction ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Cmaindialog, Cskindialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_MAIN_FILE_MANAGER, on_file_manager_button)
ON_BN_CLICKED(IDC_MAIN_ABOUT, on_about_button)
ON_BN_CLICKED(IDC_MAIN_COPY, on_copy_button)
ON_BN_CLICKED(IDC_MAIN_PASTE, on_paste_button)
ON_BN_CLICKED(IDC_MAIN_OUTPUT_SETTINGS, on_output_settings_button)
ON_BN_CLICKED(IDC_MAIN_NEW, on_new)
ON_BN_CLICKED(IDC_MAIN_OPEN, on_open)
ON_BN_CLICKED(IDC_MAIN_EXIT, exit)
ON_COMMAND(ID_MAIN_SAVE, on_save)
ON_COMMAND(ID_MAIN_SAVE_AS, on_save_as)
ON_NOTIFY(TCN_SELCHANGE, IDC_MAIN_UNIT_TABS, on_unit_tab_change)
ON_BN_CLICKED(IDC_MAIN_MOVE_FORWARD, on_move_forward_button)
ON_BN_CLICKED(IDC_MAIN_MOVE_BACK, on_move_back_button)
ON_BN_CLICKED(IDC_MAIN_HELP, on_help_button)
ON_NOTIFY(NM_CLICK, IDC_MAIN_SOURCE_TABS, on_source_tab_click)
ON_MESSAGE(WM_EDITCMD, on_edit_command)
END_MESSAGE_MAP()

Cmaindialog::Cmaindialog(CWnd* parent) : Cskindialog(IDD_MAIN_DIALOG, parent) {
  caption_buttons_ = skin_button_set::main_window();
  caption_buttons_.on_close = [this] { exit(); };
  caption_buttons_.on_layout = [this](bool maximised) {
    large_layout = maximised ? 1 : 0;
    layout(true, maximised);
  };
  caption_buttons_.on_colour = [this] { show_colour_dialog(); };
  program_icon = LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_MAINFRAME));
}

Cmaindialog::~Cmaindialog() {
  // A dialog that ended without exit (its window failed) still joins its job.
  job.stop_and_join();
  preview_popup_destroy();
  if (g_main_dialog == this) g_main_dialog = nullptr;
  if (program_icon != nullptr) DestroyIcon(program_icon);
}

void Cmaindialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_MAIN_OUTPUT_SETTINGS, output_settings_button);
  DDX_Control(dx, IDC_MAIN_FILE_MANAGER, file_manager_button);
  DDX_Control(dx, IDC_MAIN_EXIT, exit_button);
  DDX_Control(dx, IDC_MAIN_SAVE, save_button);
  DDX_Control(dx, IDC_MAIN_OPEN, open_button);
  DDX_Control(dx, IDC_MAIN_NEW, new_button);
  DDX_Control(dx, IDC_MAIN_MOVE_FORWARD, move_forward_button);
  DDX_Control(dx, IDC_MAIN_MOVE_BACK, move_back_button);
  DDX_Control(dx, IDC_MAIN_COPY, copy_button);
  DDX_Control(dx, IDC_MAIN_PASTE, paste_button);
  DDX_Control(dx, IDC_MAIN_WEB_SITE, web_button);
  DDX_Control(dx, IDC_MAIN_MAIL, mail_button);
  DDX_Control(dx, IDC_MAIN_HELP, help_button);
  DDX_Control(dx, IDC_MAIN_ABOUT, about_button);
  DDX_Control(dx, IDC_MAIN_THUMBNAIL, thumb_label);
  DDX_Control(dx, IDC_MAIN_HINT, status_label);
  DDX_Control(dx, IDC_MAIN_PANEL_BACK, panel_back_label);
  DDX_Control(dx, IDC_MAIN_PANEL_BACK2, panel_back2_label);
  DDX_Control(dx, IDC_MAIN_SOURCE_TABS, source_tabs);
  DDX_Control(dx, IDC_MAIN_UNIT_TABS, unit_tabs);
}

// ---- initialisation ----------------------------------------------------------------------------

BOOL Cmaindialog::OnInitDialog() {
  Cskindialog::OnInitDialog();
  g_main_dialog = this;

  if (CMenu* menu = GetSystemMenu(FALSE); menu != nullptr) {
    char about[128] = {};
    if (LoadStringA(AfxGetInstanceHandle(), IDS_ABOUTBOX, about, sizeof about) > 0) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SetIcon(program_icon, TRUE);
  SetIcon(program_icon, FALSE);

  // The libraries the editor cannot start without; each failure has
  // already shown its message.
  if (codec_load_zirezo() < 0 || codec_load_zarvaudiofx() < 0 || codec_load_zarvx264decode() < 0) {
    EndDialog(IDABORT);
    return FALSE;
  }
  overlay_set_uncompress(zirezo_binding.uncompress);
  aeffect_set_zarvmix_change(zarvaudiofx_binding.zarvmix_change);
  g_project_slot_opener = open_slot_for_loaded_unit;

  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  skin_load();
  skin_set_colour_scheme(1);

  output.out_file = nullptr;
  output.tmp_audio_file = nullptr;
  audio_work_buf = video_work_buf = nullptr;
  g_unit_count = 0;
  context_unit = clip_slot = -1;
  large_layout = 0;
  g_main_hwnd = m_hWnd;

  settings_load();
  skin_set_ui_colour(g_ui_color);
  g_out_rate = g_audio_sample_rate;
  g_out_channels = g_audio_channels;
  g_output_mode = OUTMODE_FLV;
  g_out_width = g_out_height = 0;
  g_swf_mode = 0;

  source_tabs_origin = control_rect(m_hWnd, IDC_MAIN_SOURCE_TABS);
  output_area_origin = control_rect(m_hWnd, IDC_MAIN_OUTPUT_AREA);
  for (UINT id : RIGHT_HAND_CONTROLS) template_rects[id] = control_rect(m_hWnd, id);
  for (UINT id : MIDDLE_CONTROLS) template_rects[id] = control_rect(m_hWnd, id);
  RECT client;
  GetClientRect(&client);
  template_client = SIZE{client.right, client.bottom};
  // The output area is the output panel's place; the panel shows instead.
  ::ShowWindow(::GetDlgItem(m_hWnd, int(IDC_MAIN_OUTPUT_AREA)), SW_HIDE);
  thumb_label.MoveWindow(template_rects[IDC_MAIN_THUMBNAIL].left, template_rects[IDC_MAIN_THUMBNAIL].top, 192, 128);

  project_tables_init();
  create_child_windows();

  g_dirty = 0;
  g_project_path[0] = 0;
  g_thumb_hwnd = thumb_label.m_hWnd;
  SendMessage(WM_EDITCMD, CMD_MAIN_FILE, FILELIST_LOAD);

  unit_tabs.back_colour = g_ui_color;
  unit_tabs.text_colour = colour_invert(g_ui_color);
  unit_tabs.compact_tabs = 1;  // text tabs: no room kept for a picture
  unit_tabs.set_background_bitmap(IDB_SKIN_BACKGROUND);
  unit_tabs.add_page("  FLV单元编辑  ", &unit_list_panel, IDD_UNIT_LIST_PANEL, -1, 0, 0);
  unit_tabs.add_page("  单元视频效果编辑  ", &unit_video_panel, IDD_UNIT_VIDEO_PANEL, -1, 0, 0);
  unit_tabs.add_page("  单元音频效果编辑  ", &unit_audio_panel, IDD_UNIT_AUDIO_PANEL, -1, 0, 0);
  unit_tabs.set_active_page(0);
  SendMessage(WM_EDITCMD, CMD_MAIN_HIDE_POPUP_ALT, 0);

  style_controls();
  SendMessage(WM_EDITCMD, CMD_MAIN_BIND_CURRENT_UNIT, 1);
  set_output_caption();

  zarvaudiofx_binding.zarvmix_begin();
  SetWindowText(MAIN_TITLE_EMPTY);
  preview_popup_create();
  create_shortcuts();
  return TRUE;
}

void Cmaindialog::create_child_windows() {
  // The output area: a plain backdrop over static 1001 in which the output
  // control bar sits once it is built.
  output_panel = new myscrollview;
  const RECT& a = output_area_origin;
  output_panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, a, this, IDC_MAIN_OUTPUT_PANEL);
  output_panel->SetScrollSizes(MM_TEXT, SIZE{100, 10});
  output_panel->background_colour = g_ui_color;
  output_panel->first_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  create_output_bar();

  source_images.Create(32, 32, ILC_MASK | ILC_COLOR32, 6, 6);
  source_images.Add(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_VIDEO_TAB)));
  source_images.Add(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_AUDIO)));
  source_tabs.set_image_list(source_images);
  source_tabs.set_background_bitmap(IDB_SKIN_BACKGROUND);
  source_tabs.back_colour = g_ui_color;
  source_tabs.text_colour = colour_invert(g_ui_color);
  source_tabs.add_page("视频编辑", &video_page, IDD_VIDEO_TAB_PAGE, 0, 0, 0);
  source_tabs.add_page("音频编辑", &audio_page, IDD_AUDIO_TAB_PAGE, 1, 0, 0);
  source_tabs.set_active_page(0);
  layout(false, large_layout != 0);

  file_manager = new Cfilemanagerdlg;
  if (file_manager->create()) {
    file_manager->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    file_manager->ShowWindow(SW_SHOW);
    file_manager->shown = 1;
  }

  auto* progress = new Cprogressdialog;
  if (progress->create()) {
    g_progress_dlg = progress;
    g_progress_hwnd = progress->m_hWnd;
  } else {
    delete progress;
  }

  auto* analysis = new Canalysisdlg;
  if (analysis->create()) {
    g_analysis_wnd = analysis;
  } else {
    delete analysis;
  }

  colour_dlg = new Ccolordlg;
  colour_dlg->shown = 0;
  colour_dlg->create();
  colour_dlg->owner_window = m_hWnd;
}

void Cmaindialog::style_controls() {
  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
  };
  const face faces[] = {
      {&output_settings_button, IDI_OUTPUT_SETTINGS, "输出文件的编码属性设置"},
      {&file_manager_button, IDI_MAIN_FILE_MANAGER, "FLV文件管理窗口打开及关闭"},
      {&exit_button, IDI_CANCEL, "退出QuvelFLV编辑器"},
      {&save_button, IDI_MAIN_SAVE, "保存QuvelFLV编辑器使用的编辑工程"},
      {&open_button, IDI_MAIN_OPEN, "打开QuvelFLV编辑器使用的编辑工程"},
      {&new_button, IDI_MAIN_NEW, "新建QuvelFLV编辑器使用的编辑工程"},
      {&move_forward_button, IDI_MAIN_MOVE_FORWARD, "选择的FLV编辑单元向前移动"},
      {&move_back_button, IDI_MAIN_MOVE_BACK, "选择的FLV编辑单元向后移动"},
      {&copy_button, IDI_MAIN_COPY, "复制选择的FLV编辑单元"},
      {&paste_button, IDI_MAIN_PASTE, "粘贴选择的FLV编辑单元添加到编辑输出的尾部"},
      {&web_button, IDI_MAIN_WEB_SITE, MAKER_WEB_URL},
      {&mail_button, IDI_MAIN_MAIL, MAKER_MAIL_URL},
      {&help_button, IDI_MAIN_HELP, "打开帮助文件"},
      {&about_button, IDI_MAIN_ABOUT, "关于QuvelFLV编辑器"},
  };
  for (const face& f : faces) {
    f.button->set_icon(f.icon, 0);
    f.button->set_tooltip_text(f.tooltip, TRUE);
    f.button->focus_fill_colour = f.button->hot_fill_colour = f.button->normal_fill_colour = g_ui_color;
    f.button->focus_fill_style = 21;
    f.button->hot_fill_style = 22;
    f.button->normal_fill_style = 21;
    f.button->set_colour(SKINBTN_COLOUR_HOT_BACK, 0x40FFFF, FALSE);
    f.button->text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  }
  web_button.set_url(MAKER_WEB_URL);
  mail_button.set_url(MAKER_MAIL_URL);
  for (Cskinbutton* link : {&web_button, &mail_button}) {
    link->set_cursor(IDC_HAND_LINK, FALSE);
    link->set_colour(SKINBTN_COLOUR_NORMAL_TEXT, 0x0000FF, FALSE);
    link->set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
  }
  for (Cskinbutton* plain : {&web_button, &mail_button, &help_button, &about_button}) plain->draw_transparent(TRUE);
  save_button.set_menu(IDR_MAIN_SAVE_MENU, m_hWnd, TRUE, 0, 16, 16, 0, TRUE);

  status_label.set_back_colour(g_ui_color).set_text_colour(0x101010).set_font_size(12).set_font_3d(TRUE, 0);
  status_label.set_background_bitmap(IDB_SKIN_BACKGROUND);
  status_label.set_text("请先在文件管理窗口添加需编辑的FLV文件后选择FLV编辑");
  thumb_label.set_back_colour(g_ui_color).set_font_size(16).set_font_3d(TRUE, 0);
  thumb_label.set_text("\n\n\n\nQuvelFLV编辑器");
  for (Cskinlabel* back : {&panel_back_label, &panel_back2_label}) back->set_back_colour(g_ui_color);
}

// The output settings as the parameter dialog left them (the start-up's
// FLV output at the source size, with the MP3 settings of the settings file).
void Cmaindialog::set_output_caption() {
  char mp3[160];
  const char* channels = g_audio_channels == 2 ? "立体声" : "单通道";
  if (g_mp3_encode_type == 0)
    std::snprintf(mp3, sizeof mp3, "MP3 CBR 速率%dK 采样%dHz %s", g_mp3_cbr_rate, g_audio_sample_rate, channels);
  else if (g_mp3_encode_type == 1)
    std::snprintf(mp3, sizeof mp3, "MP3 VBR 最小%dK 最大%dK 采样%dHz %s", g_mp3_vbr_min, g_mp3_vbr_max,
                  g_audio_sample_rate, channels);
  else
    std::snprintf(mp3, sizeof mp3, "MP3 ABR 速率%dK 采样%dHz %s", g_mp3_abr_rate, g_audio_sample_rate, channels);
  output_desc = std::string("输出FLV文件 H263编码 原始尺寸大小\n") + mp3;
  output_settings_button.SetWindowText(output_desc.c_str());
  output_settings_button.Invalidate();
}

// ---- layout ------------------------------------------------------------------------------------

void Cmaindialog::layout(bool scroll_home, bool large) {
  // Large: the window fills the screen; the right-hand controls keep their
  // distance from the right edge, the middle ones and the output area grow,
  // the source tabs fill the width and the height.
  RECT client;
  GetClientRect(&client);
  const int grow_x = large ? std::max(0, int(client.right - template_client.cx)) : 0;
  auto place = [&](UINT id, RECT r) {
    if (HWND c = ::GetDlgItem(m_hWnd, int(id)); c != nullptr)
      ::MoveWindow(c, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  };
  for (UINT id : RIGHT_HAND_CONTROLS) {
    RECT r = template_rects[id];
    OffsetRect(&r, grow_x, 0);
    place(id, r);
  }
  for (UINT id : MIDDLE_CONTROLS) {
    RECT r = template_rects[id];
    r.right += grow_x;
    place(id, r);
  }
  thumb_label.MoveWindow(template_rects[IDC_MAIN_THUMBNAIL].left + grow_x, template_rects[IDC_MAIN_THUMBNAIL].top, 192,
                         128);
  RECT area = output_area_origin;
  area.right += grow_x;
  if (output_panel != nullptr) output_panel->MoveWindow(&area);
  place_output_bar(area);
  RECT tabs = source_tabs_origin;
  if (large) {
    // The source tabs fill the width and the height, whatever the screen.
    const int margin = template_client.cx - source_tabs_origin.right;
    tabs.right = client.right - margin;
    tabs.bottom = client.bottom - margin;
  }
  source_tabs.MoveWindow(&tabs);
  RECT display;
  source_tabs.GetClientRect(&display);
  source_area = SIZE{display.right - display.left, display.bottom - display.top};
  video_page.layout(source_area.cx, source_area.cy);
  audio_page.layout(source_area.cx, source_area.cy);
  source_tabs.fit_page(0);
  source_tabs.fit_page(1);
  // The page of the tab the user chose (the control shows it when it paints).
  source_tabs.set_active_page(std::max(0, chosen_tab(source_tabs)));

  layout_slot_windows(scroll_home);
}

// Every open slot's windows in their band at the new width, none of them
// the selected pair; with scroll_home the checked unit's pair is selected
// again and brought into view.
void Cmaindialog::layout_slot_windows(bool scroll_home) {
  if (scroll_home) scroll_sources_home(*this);
  for (int i = 0; i < g_slot_count; ++i) {
    if (g_slot_table[i].state != 1) continue;
    g_slot_windows[i].video.selected = g_slot_windows[i].audio.selected = false;
    slot_windows_layout(*this, i);
  }
  if (!scroll_home) return;
  Invalidate();
  const int slot = unit_list_panel.get_checked_unit();
  if (slot < 0 || slot >= g_slot_count || g_unit_count >= UNIT_CAPACITY - 1 || g_slot_table[slot].state != 1) return;
  g_slot_windows[slot].video.selected = g_slot_windows[slot].audio.selected = true;
  const editslot_rec& s = g_slot_table[slot];
  const myscrollview* view = video_page.view;
  const bool in_view = view != nullptr && s.y + 1 >= view->scroll_y &&
                       s.y + 1 + SLOT_BAND_HEIGHT <= view->scroll_y + view->client_height;
  if (in_view)
    slot_windows_refresh(slot);
  else
    scroll_sources_to(*this, s.x, s.y - 9);
}

// Closing and reopening slots can leave their windows out of their bands:
// every open slot with windows goes back to its row (in slot order), the
// backdrops take the rows' height and show the checked unit's pair.
void Cmaindialog::layout_slots() {
  scroll_sources_home(*this);
  int rows = 0;
  bool moved = false;
  for (int i = 0; i < g_slot_count; ++i) {
    const editslot_rec& s = g_slot_table[i];
    if (s.state != 1 || s.video_wnd == nullptr) continue;
    const int row_y = 1 + SLOT_BAND_HEIGHT * rows;
    const slot_windows_rec& w = g_slot_windows[i];
    if (s.y != row_y || s.x != 2 || w.video.origin_y != s.y || w.audio.origin_y != s.y || w.video.origin_x != s.x ||
        w.audio.origin_x != s.x) {
      slot_place(i, rows);
      slot_windows_layout(*this, i);
      moved = true;
    }
    ++rows;
  }
  if (!moved) return;
  for (myscrollview* view : {video_page.view, audio_page.view})
    if (view != nullptr) view->SetScrollSizes(MM_TEXT, SIZE{source_area.cx - 20, rows * SLOT_BAND_HEIGHT + 1});
  const int checked = checked_unit_number(unit_list_panel);
  if (checked >= 0 && checked < g_slot_count)
    scroll_sources_to(*this, g_slot_table[checked].x, g_slot_table[checked].y - 10);
}

// ---- colours -----------------------------------------------------------------------------------

void Cmaindialog::apply_ui_color() {
  skin_set_ui_colour(g_ui_color);
  // The modeless file manager, with its rows, and every slot's windows.
  if (file_manager != nullptr) file_manager->apply_ui_color();
  file_rows_take_ui_colour(*this);
  slot_windows_apply_ui_colour();
  for (Cskinlabel* label : {&panel_back_label, &status_label, &thumb_label, &panel_back2_label}) {
    label->set_back_colour(g_ui_color);
    label->Invalidate();
  }
  for (Cskinbutton* b : {&output_settings_button, &file_manager_button, &exit_button, &save_button, &open_button,
                         &new_button, &move_forward_button, &move_back_button, &copy_button, &paste_button, &web_button,
                         &mail_button, &help_button, &about_button}) {
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->Invalidate();
  }
  for (Cskinbutton* b : {&about_button, &help_button}) b->set_colour(SKINBTN_COLOUR_NORMAL_TEXT, g_ui_color, FALSE);
  // The transparent buttons capture the background behind them anew.
  for (Cskinbutton* b : {&about_button, &help_button, &web_button, &mail_button}) b->draw_transparent(TRUE);
  video_page.apply_ui_color();
  audio_page.apply_ui_color();
  unit_list_panel.apply_ui_color();
  unit_video_panel.apply_ui_color();
  unit_audio_panel.apply_ui_color();
  if (output_panel != nullptr) {
    output_panel->background_colour = g_ui_color;
    output_panel->Invalidate();
  }
  // The tabs last, over what the pages repainted.
  for (CBaseTabCtrl* tabs : {&source_tabs, &unit_tabs}) {
    tabs->text_colour = colour_invert(g_ui_color);
    tabs->back_colour = g_ui_color;
    tabs->Invalidate();
  }
  if (output_bar != nullptr) output_bar->apply_ui_color();
  Invalidate();
  // The frame's caption text is drawn in the UI colour too.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void Cmaindialog::close_unit_editors() {
  // The audio effect editors come with the unit audio panel.
  unit_video_panel.close_editors();
}

void Cmaindialog::hide_colour_window() {
  if (colour_dlg == nullptr || colour_dlg->shown != 1) return;
  colour_dlg->shown = 0;
  colour_dlg->ShowWindow(SW_HIDE);
}

void Cmaindialog::show_colour_dialog() {
  if (colour_dlg == nullptr) return;
  colour_dlg->shown = colour_dlg->shown == 1 ? 0 : 1;
  colour_dlg->ShowWindow(colour_dlg->shown == 1 ? SW_SHOW : SW_HIDE);
}

// ---- the frame and the window's own messages -------------------------------------------------

void Cmaindialog::OnSysCommand(UINT id, LPARAM l) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    Caboutdlg about(this);
    about.DoModal();
    return;
  }
  if ((id & 0xFFF0) == SC_CLOSE) {
    exit();
    return;
  }
  Default();
  (void)l;
}

void Cmaindialog::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT r;
  GetClientRect(&r);
  DrawIcon(dc, (r.right - GetSystemMetrics(SM_CXICON) + 1) / 2, (r.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2,
           program_icon);
  EndPaint(m_hWnd, &ps);
}

HCURSOR Cmaindialog::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(program_icon); }

// Every close path of the window (the caption's close button, the system
// menu, Alt+F4, Escape) goes through exit: the question about unsaved
// changes, the clean-up and the settings write happen whichever was used.
void Cmaindialog::OnClose() { exit(); }
void Cmaindialog::OnCancel() { exit(); }
// Enter in the main window does not end it.
void Cmaindialog::OnOK() {}

LRESULT Cmaindialog::on_edit_command(WPARAM code, LPARAM argument) { return on_command(code, argument); }

// ---- buttons -----------------------------------------------------------------------------------

void Cmaindialog::on_file_manager_button() {
  if (file_manager == nullptr || !::IsWindow(file_manager->m_hWnd)) return;
  file_manager->shown = file_manager->shown == 1 ? 0 : 1;
  file_manager->ShowWindow(file_manager->shown == 1 ? SW_SHOW : SW_HIDE);
}

void Cmaindialog::on_about_button() {
  Caboutdlg about(this);
  about.DoModal();
}

void Cmaindialog::on_copy_button() { ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_CLIPBOARD, CLIPBOARD_COPY); }
void Cmaindialog::on_paste_button() {
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_UNIT_CLIPBOARD, CLIPBOARD_PASTE);
}

void Cmaindialog::move_checked_unit(UINT code) {
  if (modify_mode_on(unit_list_panel) || g_playing) return;
  const int unit = checked_unit_number(unit_list_panel);
  if (unit != NO_CHECKED_UNIT) ::SendMessageA(g_main_hwnd, WM_EDITCMD, code, unit);
}

void Cmaindialog::on_move_forward_button() { move_checked_unit(CMD_MAIN_UNIT_MOVE_FORWARD); }
void Cmaindialog::on_move_back_button() { move_checked_unit(CMD_MAIN_UNIT_MOVE_BACK); }
void Cmaindialog::on_help_button() { open_help(); }

void Cmaindialog::on_unit_tab_change(NMHDR*, LRESULT* result) {
  close_unit_editors();
  // The tab control only marks the tab: the chosen page is shown here.
  unit_tabs.set_active_page(chosen_tab(unit_tabs));
  *result = 0;
}

void Cmaindialog::on_source_tab_click(NMHDR*, LRESULT* result) {
  const int now = chosen_tab(source_tabs);
  if (now != source_tab_selection) {
    layout_slots();
    source_tab_selection = now;
  }
  *result = 0;
}

// ---- the project -------------------------------------------------------------------------------

bool Cmaindialog::may_discard_changes(const char* caption) {
  if (g_dirty != 1) return true;
  return MessageBoxA(m_hWnd, "原来已有修改编辑内容，没有保存，是否放弃修改保存(Y/N)", caption,
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Cmaindialog::set_title_for_path() {
  if (g_project_path[0] == 0) {
    SetWindowText(MAIN_TITLE_EMPTY);
    return;
  }
  char title[600];
  std::snprintf(title, sizeof title, "QuvelFLV编辑器 2.20  [%s]工程", g_project_path);
  SetWindowText(title);
}

void Cmaindialog::on_new() {
  if (job_running()) {
    refuse_while_running();
    return;
  }
  if (g_unit_count == 0 && g_project_path[0] == 0) return;
  if (!may_discard_changes("新建FLV编辑工程")) return;
  close_unit_editors();
  project_reset();
  views_after_reset();
  // A new project has no file yet: the next save asks for a name.
  g_project_path[0] = 0;
  set_title_for_path();
  refresh_unit_list(0);
  timeline_rebuild();
}

// After the project was emptied: no unit is the context or on the
// clipboard, the output area and both source backdrops are back to their
// empty scroll areas, scrolled home.
void Cmaindialog::views_after_reset() {
  context_unit = clip_slot = -1;
  unit_video_panel.clear();
  if (output_panel != nullptr) {
    output_panel->SetScrollSizes(MM_TEXT, SIZE{100, 10});
    output_panel->Invalidate();
  }
  video_page.reset_scroll();
  audio_page.reset_scroll();
  unit_audio_panel.clear();
}

void Cmaindialog::on_open() {
  if (job_running()) {
    refuse_while_running();
    return;
  }
  if (!may_discard_changes("打开FLV编辑工程")) return;
  CFileDialog dialog(TRUE, "ZRJ", "*.ZRJ", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "QuvelFLV编辑器工程文件 (*.ZRJ)|*.ZRJ|", this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName().c_str();
  // A file that cannot be read leaves the current project as it was.
  close_unit_editors();
  if (project_read(path.c_str()) < 0) return;
  views_after_reset();
  // A project that did not open whole lives on as a new, unnamed one: a
  // save then asks for a name, and the file keeps what could not be opened.
  const auto& not_opened = project_units_not_opened();
  std::snprintf(g_project_path, sizeof g_project_path, "%s", not_opened.empty() ? path.c_str() : "");
  g_dirty = 0;
  set_title_for_path();
  refresh_unit_list(0);
  timeline_rebuild();
  if (!not_opened.empty())
    MessageBoxA(m_hWnd, project_not_opened_text(path.c_str(), not_opened).c_str(), "打开FLV编辑工程文件",
                MB_OK | MB_ICONWARNING);
}

std::string Cmaindialog::ask_save_path(const char* default_name) {
  CFileDialog dialog(FALSE, "ZRJ", default_name, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                     "QuvelFLV编辑器工程文件 (*.ZRJ)|*.ZRJ|", this);
  if (dialog.DoModal() != IDOK) return {};
  return dialog.GetPathName().c_str();
}

// A failed write keeps the project marked changed (the writer has said why).
void Cmaindialog::save_to(const std::string& path) {
  if (project_write(path.c_str()) != PROJECT_OK) return;
  std::snprintf(g_project_path, sizeof g_project_path, "%s", path.c_str());
  g_dirty = 0;
  SendMessage(WM_EDITCMD, CMD_MAIN_FILE, FILELIST_SAVE);
  set_title_for_path();
  Invalidate();
}

void Cmaindialog::on_save() {
  if (g_unit_count == 0) return;
  if (std::strlen(g_project_path) > 2) {
    save_to(g_project_path);
    return;
  }
  const std::string path = ask_save_path("zarv.ZRJ");
  if (!path.empty()) save_to(path);
}

// Save as always asks, and the project then lives in the new file.
void Cmaindialog::on_save_as() {
  if (g_unit_count == 0) return;
  const std::string path = ask_save_path("a.ZRJ");
  if (!path.empty()) save_to(path);
}

// ---- exit --------------------------------------------------------------------------------------

void Cmaindialog::exit() {
  if (ending_) return;
  if (g_dirty == 1 && MessageBoxA(m_hWnd, "原来已有修改编辑内容，是否放弃修改(Y/N)", "QuvelFLV编辑器退出",
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  ending_ = true;
  // A stop is a request: nothing the worker reads goes before it has ended.
  job.stop_and_join();
  // The analysis is asked to stop and joined; a thread that holds the
  // analysis flag without the window's handle is waited for all the same.
  if (g_analysis_wnd != nullptr) g_analysis_wnd->stop_and_join();
  wait_pumping_messages_while(g_analysis_busy);
  release_at_exit();
  settings_write_ui_color();
  EndDialog(IDOK);
}

void Cmaindialog::release_at_exit() {
  if (file_manager != nullptr) {
    file_manager->DestroyWindow();
    delete file_manager;
    file_manager = nullptr;
  }
  if (zarvaudiofx_binding.zarvmix_close != nullptr) zarvaudiofx_binding.zarvmix_close();
  if (g_progress_dlg != nullptr) {
    g_progress_hwnd = nullptr;
    g_progress_dlg->DestroyWindow();
    delete g_progress_dlg;
    g_progress_dlg = nullptr;
  }
  if (g_analysis_wnd != nullptr) {
    g_analysis_wnd->DestroyWindow();
    delete g_analysis_wnd;
    g_analysis_wnd = nullptr;
  }
  if (colour_dlg != nullptr) {
    colour_dlg->DestroyWindow();
    delete colour_dlg;
    colour_dlg = nullptr;
  }
  // The slots' windows and their cached index data, then the units' effects
  // (the job and the panels' previews have been joined: nothing reads them any more).
  close_unit_editors();
  unit_audio_panel.stop_preview();
  project_reset();
  preview_popup_destroy();
  for (int i = 0; i < g_infile_count; ++i) {
    const infile_rec& f = g_infile_table[i];
    if (f.listed != 0) continue;
    delete_index_file(f.video_index_path);
    delete_index_file(f.audio_index_path);
  }
  destroy_output_bar();
  if (output_panel != nullptr) {
    output_panel->DestroyWindow();  // the view deletes itself
    output_panel = nullptr;
  }
  aeffect_set_zarvmix_change(nullptr);
  overlay_set_uncompress(nullptr);
  codec_free_zirezo();
  codec_free_zarvaudiofx();
  g_project_slot_opener = project_open_slot_data;
  g_main_hwnd = nullptr;
  g_thumb_hwnd = nullptr;
}
