/*
 * Runs the page that lists the video effects of one bound unit and adds, changes, deletes,
 * reorders and previews them. The main window supplies the unit, file and slot indices; the
 * commands pack them into a request that opens a parameter dialog. The dialogs answer by message,
 * and on_editcmd sorts each report by sender and action into a preview, a store or a close. The
 * preview run shares preview_effect and the dialogs' windows with the panel, so it is stopped
 * before they are released or refilled. A change to the unit rebuilds the list and sets g_dirty.
 */
#include "videoedit/unit_video_panel.h"

#include "videoedit/video_edit_dlg.h"

#include "videoedit/effect_list_ops.h"
#include "videoedit/fx_edit_links.h"
#include "videoedit/overlay_editor_links.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "effects/rgbimage_gdi.h"
#include "engine/playback_source.h"
#include "project/feature_pending.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/context_menu.h"
#include "views/list_rows.h"

#include "controls/resources.h"
#include "controls/skin_colour.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The template, in dialog units of 宋体 9. The two frames lie behind the
// buttons they hold.
const dialog_template_registration UNIT_VIDEO_PANEL_TEMPLATE{
    {IDD_UNIT_VIDEO_PANEL, "", WS_CHILD, 0, 0, 333, 86},
    {
        rc::control("", IDC_UNIT_VIDEO_LIST, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 3, 1,
                    191, 74),
        rc::pushbutton("", IDC_UNIT_VIDEO_UP, 210, 2, 22, 20),
        rc::pushbutton("", IDC_UNIT_VIDEO_DOWN, 232, 2, 22, 20),
        rc::pushbutton("删除", IDC_UNIT_VIDEO_DELETE, 210, 22, 44, 20),
        rc::pushbutton("修改", IDC_UNIT_VIDEO_MODIFY, 210, 42, 44, 20),
        rc::pushbutton("编辑", IDC_UNIT_VIDEO_EDIT, 210, 62, 44, 20),
        rc::pushbutton("增加叠加", IDC_UNIT_VIDEO_ADD_OVERLAY, 272, 11, 56, 20),
        rc::pushbutton("增加图形", IDC_UNIT_VIDEO_ADD_SHAPE, 272, 31, 56, 20),
        rc::pushbutton("增加效果", IDC_UNIT_VIDEO_ADD_ADJUSTMENT, 272, 52, 56, 20),
        rc::ltext("", IDC_UNIT_VIDEO_LIST_GROUP, 207, 0, 49, 85),
        rc::ltext("", IDC_UNIT_VIDEO_ADD_GROUP, 256, 0, 75, 85),
    }};

// The controls that keep their distance from the right edge.
constexpr UINT RIGHT_COLUMN[] = {IDC_UNIT_VIDEO_UP,        IDC_UNIT_VIDEO_DOWN,           IDC_UNIT_VIDEO_DELETE,
                                 IDC_UNIT_VIDEO_MODIFY,    IDC_UNIT_VIDEO_EDIT,           IDC_UNIT_VIDEO_ADD_OVERLAY,
                                 IDC_UNIT_VIDEO_ADD_SHAPE, IDC_UNIT_VIDEO_ADD_ADJUSTMENT, IDC_UNIT_VIDEO_LIST_GROUP,
                                 IDC_UNIT_VIDEO_ADD_GROUP};

// The order fixes the column numbers used below: commands read the effect's number from column 0,
// the kind from 1, and the name and times from 2 to 4. fill_list writes columns 0 to 5 and leaves
// the last one without text.
constexpr list_column COLUMNS[] = {{"序号", 40},     {"效果", 40},  {"视频效果", 100}, {"开始时间", 60},
                                   {"结束时间", 60}, {"说明", 200}, {"其它", 60}};

// Text and back colours of the first five columns, in the order they are applied.
struct column_colour {
  int column;
  COLORREF text, back;
};
// COLORREF keeps red in the low byte, so 0x0000FF is red text and 0xFF0000 blue.
constexpr column_colour COLUMN_COLOURS[] = {{0, 0x000000, 0xFFFFFF},
                                            {1, 0x0000FF, 0x37FF37},
                                            {3, 0xFF0000, 0x10FFFF},
                                            {2, 0x000000, 0xFF05FF},
                                            {4, 0xFFFFFF, 0xFF0000}};

constexpr const char* ADJUST_CAPTION = "QuvelFLV编辑器 视频效果调整";

// The names of the dialogs, for the message that tells the user one is missing.
constexpr const char* EDITOR_NAMES[] = {"",
                                        "Cvideofxdlg（视频效果调整对话框）",
                                        "Cshapeoverlaydlg（图形叠加对话框）",
                                        "Cpictureoverlaydlg（图片叠加对话框）",
                                        "Cvideooverlaydlg（二路视频叠加对话框）",
                                        "Ctextoverlaydlg（文字叠加对话框）"};

}  // namespace

// By EFFECT_DIALOG: none, video effect, shape, picture, second video, text.
std::array<effect_editor_opener, 6> Cunitvideopanel::editor_openers{
    nullptr, open_video_fx_editor, open_shape_editor, open_picture_editor, open_second_video_editor, open_text_editor};

// A button and the menu entries for the same action share one handler. The range entries pass the
// command id on, and the handler works out the effect kind from it.
BEGIN_MESSAGE_MAP(Cunitvideopanel, Cskindialog)
ON_WM_SIZE()
ON_COMMAND_RANGE(ID_VFX_RGB, ID_VFX_BLUR, on_add_adjustment)
ON_COMMAND_RANGE(ID_VFX_FADE_IN, ID_VFX_FADE_OUT, on_add_fade)
ON_COMMAND_RANGE(ID_VFX_SHAPE_LINE, ID_VFX_SHAPE_FILLED_RECTANGLE, on_add_shape)
ON_COMMAND(ID_VFX_ADD_PICTURE, on_add_picture)
ON_COMMAND(ID_VFX_CONTEXT_ADD_PICTURE, on_add_picture)
ON_COMMAND(ID_VFX_ADD_PICTURE_BACKGROUND, on_add_picture_background)
ON_COMMAND(ID_VFX_ADD_TEXT, on_add_text)
ON_COMMAND(ID_VFX_CONTEXT_ADD_TEXT, on_add_text)
ON_COMMAND(ID_VFX_ADD_SECOND_VIDEO, on_add_second_video)
ON_BN_CLICKED(IDC_UNIT_VIDEO_MODIFY, on_modify)
ON_COMMAND(ID_VFX_MODIFY, on_modify)
ON_BN_CLICKED(IDC_UNIT_VIDEO_DELETE, on_delete)
ON_COMMAND(ID_VFX_DELETE, on_delete)
ON_BN_CLICKED(IDC_UNIT_VIDEO_UP, on_move_up)
ON_COMMAND(ID_VFX_MOVE_UP, on_move_up)
ON_BN_CLICKED(IDC_UNIT_VIDEO_DOWN, on_move_down)
ON_COMMAND(ID_VFX_MOVE_DOWN, on_move_down)
ON_BN_CLICKED(IDC_UNIT_VIDEO_EDIT, on_edit_video)
ON_COMMAND(ID_VFX_EDIT_ALL, on_edit_video)
ON_COMMAND(ID_FX_PREVIEW, on_preview_effect)
ON_COMMAND(ID_FX_STOP, on_stop_preview)
ON_NOTIFY(NM_CLICK, IDC_UNIT_VIDEO_LIST, on_list_click)
ON_NOTIFY(NM_RCLICK, IDC_UNIT_VIDEO_LIST, on_list_rclick)
ON_MESSAGE(WM_EDITCMD, on_editcmd)
END_MESSAGE_MAP()

Cunitvideopanel::Cunitvideopanel(CWnd* parent) : Cskindialog(IDD_UNIT_VIDEO_PANEL, parent) {}

// The preview run holds a pointer to preview_effect, so it has to end before the effect's contents
// are freed.
Cunitvideopanel::~Cunitvideopanel() {
  playback.stop();
  effect_preview_free(preview_effect);
}

// Ties each member to its control's window. The members have no window before this has run, so
// OnInitDialog touches them only after its base call.
void Cunitvideopanel::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_UNIT_VIDEO_LIST, effect_list);
  DDX_Control(dx, IDC_UNIT_VIDEO_LIST_GROUP, list_group);
  DDX_Control(dx, IDC_UNIT_VIDEO_ADD_GROUP, add_group);
  DDX_Control(dx, IDC_UNIT_VIDEO_UP, up_button);
  DDX_Control(dx, IDC_UNIT_VIDEO_DOWN, down_button);
  DDX_Control(dx, IDC_UNIT_VIDEO_DELETE, delete_button);
  DDX_Control(dx, IDC_UNIT_VIDEO_MODIFY, modify_button);
  DDX_Control(dx, IDC_UNIT_VIDEO_EDIT, edit_button);
  DDX_Control(dx, IDC_UNIT_VIDEO_ADD_OVERLAY, overlay_button);
  DDX_Control(dx, IDC_UNIT_VIDEO_ADD_SHAPE, shape_button);
  DDX_Control(dx, IDC_UNIT_VIDEO_ADD_ADJUSTMENT, adjustment_button);
}

BOOL Cunitvideopanel::OnInitDialog() {
  Cskindialog::OnInitDialog();
  // With -1 in the indices bound() is false, so commands that need a unit do nothing until the
  // main window has bound one.
  unit_index = video_file = sound_file = slot_index = checked_effect = -1;
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  for (Cskinlabel* label : {&list_group, &add_group}) label->set_back_colour(g_ui_color);

  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
    UINT menu;
  };
  const face faces[] = {
      {&overlay_button, IDI_ADD_OVERLAY, "增加视频图片/文字叠加效果", IDR_VIDEO_OVERLAYS},
      {&shape_button, IDI_ADD_SHAPE, "增加视频图形(线 圆及矩形等)叠加效果", IDR_VIDEO_SHAPES},
      {&adjustment_button, IDI_ADD_ADJUSTMENT, "增加视频调整效果", IDR_VIDEO_ADJUSTMENTS},
      {&delete_button, IDI_DELETE, "选择的视频叠加及调整效果删除", 0},
      {&up_button, IDI_MOVE_UP, "选择的视频叠加及调整效果向上调整位置", 0},
      {&down_button, IDI_MOVE_DOWN, "选择的视频叠加及调整效果向下调整位置", 0},
      {&modify_button, IDI_CHANGE, "修改选择的视频叠加及调整效果属性", 0},
      {&edit_button, IDI_MODIFY, "编辑FLV编辑单元所有视频叠加及调整效果", 0},
  };
  for (const face& f : faces) {
    Cskinbutton& b = *f.button;
    // A menu id marks the three buttons that open a menu of things to add; they get their own text
    // colour and fill styles, and the menu is attached at the end of the loop.
    const bool adds = f.menu != 0;
    b.set_icon(f.icon, 0);
    b.set_tooltip_text(f.tooltip, TRUE);
    b.set_colour(SKINBTN_COLOUR_HOT_BACK, 0xFF370F, FALSE);
    b.set_colour(SKINBTN_COLOUR_HOT_TEXT, 0x0000FF, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_BACK, g_ui_color, FALSE);
    b.set_colour(SKINBTN_COLOUR_NORMAL_TEXT, adds ? 0x000000 : 0x200000, FALSE);
    b.set_colour(SKINBTN_COLOUR_FOCUS_BACK, 0xFF370F, FALSE);
    // These three fills follow the interface colour and are set again in apply_ui_color; a further
    // field tied to g_ui_color needs a line there too.
    b.focus_fill_colour = b.hot_fill_colour = b.normal_fill_colour = g_ui_color;
    b.focus_fill_style = adds ? 20 : 7;
    b.hot_fill_style = adds ? 19 : 8;
    b.normal_fill_style = adds ? 20 : 7;
    b.text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
    b.fill_shadow = 1;
    if (adds) b.set_menu(f.menu, m_hWnd, TRUE, 0, 16, 16, 0xFF00FF, TRUE);
  }

  effect_list.fill_style = 21;
  effect_list.fill_colour = colour_lighten(g_ui_color, 32);
  effect_list.tall_rows = TRUE;
  setup_report_list(effect_list, COLUMNS);
  effect_list.SetBkColor(0x10C408);

  // Comes last, when the controls are attached; OnSize then moves the RIGHT_COLUMN controls and
  // the list through layout_.
  layout_.take(m_hWnd, RIGHT_COLUMN, effect_list);
  return TRUE;
}

// The tab control gives the page its room: the buttons keep their distance
// from the right edge, the list fills the rest.
void Cunitvideopanel::OnSize(UINT, int cx, int cy) { layout_.place(cx, cy); }

// Called after g_ui_color has changed: sets the label backgrounds, button fills and list fill from
// it again and repaints each control. The list uses the same lightening by 32 as OnInitDialog.
void Cunitvideopanel::apply_ui_color() {
  for (Cskinlabel* label : {&list_group, &add_group}) {
    label->set_back_colour(g_ui_color);
    label->Invalidate();
  }
  for (Cskinbutton* b : {&up_button, &down_button, &delete_button, &modify_button, &edit_button, &overlay_button,
                         &shape_button, &adjustment_button}) {
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->Invalidate();
  }
  effect_list.fill_colour = colour_lighten(g_ui_color, 32);
  effect_list.Invalidate();
}

// ---- binding and the list ----------------------------------------------------------------------

bool Cunitvideopanel::bound() const {
  // A sound_file of -99 also counts as bound, while -1 does not. Upper limits are not tested here,
  // so code that indexes g_unit_table compares unit_index with g_unit_count itself.
  return unit_index >= 0 && video_file >= 0 && slot_index >= 0 && (sound_file >= 0 || sound_file == -99);
}

// SendMessage returns only after the main window has handled the command, so callers can test
// bound() on the very next line.
void Cunitvideopanel::bind_first() { ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_BIND_CURRENT_UNIT, 1); }

int Cunitvideopanel::checked_row() const { return last_checked_row(effect_list); }

// The number comes from the row's own contents through row_number, not from its position; -1 means
// that no row is checked.
int Cunitvideopanel::checked_effect_number() const {
  const int row = checked_row();
  return row < 0 ? -1 : row_number(effect_list, row);
}

// Gives 0 for an index past the file table. Only the upper end is tested, so the panel must be
// bound first: video_file may not be -1 here.
int Cunitvideopanel::source_width() const { return video_file < g_infile_count ? g_infile_table[video_file].width : 0; }

int Cunitvideopanel::source_height() const {
  return video_file < g_infile_count ? g_infile_table[video_file].height : 0;
}

// Rebuilds the list from the unit's effects and leaves one row checked and selected. select_row
// names that row; -1 means the first one. Callers that moved or stored an effect pass its new
// index, so the check mark stays with it.
void Cunitvideopanel::fill_list(int select_row) {
  if (!bound() || !::IsWindow(effect_list.m_hWnd)) return;
  // Emptied before the range test below, so rows of a unit that no longer exists do not stay on
  // screen.
  effect_list.delete_items(SKINLIST_ITEM_ALL);
  // After a new project the unit table is empty: the list stays empty.
  if (unit_index >= g_unit_count) return;
  const unit_rec& unit = g_unit_table[unit_index];
  slot_views views;
  unit_index_store store;
  unit_views(unit_index, views, store);
  // The null test covers a unit whose count is set but whose effect array is not there.
  for (int i = 0; i < unit.veffect_count && unit.veffects != nullptr; ++i) {
    const effect_row texts = effect_row_texts(unit.veffects[i], i, views.video.video, views.video.video_count);
    const int row = effect_list.insert_item(i, texts.number.c_str());
    if (row < 0) continue;
    // The item data holds the effect's number counted from 1: effect 0 stores 1.
    effect_list.set_item(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(i + 1));
    const std::string* cells[] = {&texts.kind, &texts.name, &texts.start, &texts.end, &texts.place};
    // Column 0 was filled by insert_item, so cell 0 goes to column 1 and cell 4 to column 5.
    for (int k = 0; k < 5; ++k) effect_list.SetItemText(row, k + 1, cells[k]->c_str());
    effect_list.SetCheck(row, FALSE);
    const bool chosen = select_row >= 0 && row == select_row;
    if (chosen) effect_list.set_check(row, TRUE);
    // With select_row -1 no selection is touched here; the first row is chosen after the loop,
    // once it is known that there is one.
    if (select_row >= 0)
      effect_list.SetItemState(row, chosen ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  if (g_unit_count <= 0) return;
  if (select_row < 0 && effect_list.GetItemCount() > 0) {
    effect_list.set_check(0, TRUE);
    effect_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // Colours belong to single cells, so a rebuilt list has to be coloured again, after its rows
  // have been inserted.
  for (int row = 0; row < effect_list.GetItemCount(); ++row)
    for (const column_colour& c : COLUMN_COLOURS) {
      effect_list.set_item_text_colour(row, c.column, c.text, FALSE);
      effect_list.set_item_back_colour(row, c.column, c.back, FALSE);
    }
  effect_list.Invalidate();
}

void Cunitvideopanel::on_list_click(NMHDR*, LRESULT* result) {
  *result = 0;
  // The commands act on the checked row, not the selected one, so a click moves the check mark
  // along with the selection. During playback the mark stays where it is.
  if (g_playing == 0 && effect_list.GetSelectedCount() > 0) check_last_selected_row(effect_list);
}

void Cunitvideopanel::on_list_rclick(NMHDR*, LRESULT* result) {
  *result = 0;
  if (g_playing == 1 || g_unit_count <= 0) return;
  // Done before the menu opens, so that its commands act on the row under the selection.
  if (effect_list.GetSelectedCount() > 0) check_last_selected_row(effect_list);
  bind_first();
  if (!bound()) return;
  for (int which : {EFFECT_DIALOG_VIDEO_FX, EFFECT_DIALOG_PICTURE, EFFECT_DIALOG_TEXT}) close_editor(which);
  track_context_menu(IDR_UNIT_VIDEO_CONTEXT_MENU, this);
}

// ---- the parameter dialogs ----------------------------------------------------------------------

void Cunitvideopanel::stop_and_join() { playback.stop(); }

// Does nothing when that dialog is not open, so callers may go through several kinds without
// testing. For an open one the order matters: the preview ends first, then the working picture is
// freed while the dialog still exists, then the dialog closes and its link is dropped.
void Cunitvideopanel::close_editor(int which) {
  std::unique_ptr<effect_editor_link>& d = editors[std::size_t(which)];
  if (!d) return;
  // A preview reads the dialog's windows: it ends before they go.
  stop_and_join();
  d->free_working_picture();
  d->close();
  d.reset();
}

// Afterwards no parameter dialog is open, no preview runs and preview_effect is freed. Code that
// changes the order or number of effects calls this first.
void Cunitvideopanel::close_editors() {
  stop_and_join();
  for (int which : {EFFECT_DIALOG_VIDEO_FX, EFFECT_DIALOG_PICTURE, EFFECT_DIALOG_TEXT, EFFECT_DIALOG_SHAPE,
                    EFFECT_DIALOG_SECOND_VIDEO})
    close_editor(which);
  free_overlay_frames();
}

// Stops the preview before freeing, as the run reads preview_effect. The result is that of
// effect_preview_free.
int Cunitvideopanel::free_overlay_frames() {
  stop_and_join();
  return effect_preview_free(preview_effect);
}

// Fills in what an add and a modify have in common: the binding, the source size, the kind and the
// rectangle. on_modify then sets the mode, the effect's index and the stored record on top of it.
effect_editor_request Cunitvideopanel::request_for(int kind, int x, int y, int w, int h) const {
  effect_editor_request r;
  r.owner = m_hWnd;
  r.unit_index = unit_index;
  r.slot_index = slot_index;
  r.file_index = video_file;
  r.source_width = source_width();
  r.source_height = source_height();
  r.kind = kind;
  r.x = x, r.y = y, r.width = w, r.height = h;
  r.range_source_index = checked_effect;
  return r;
}

// The dialog number indexes editor_openers, EDITOR_NAMES and editors alike, so the three must keep
// the same order. Returns false when there is no opener, after telling the user which dialog is
// missing, or when the opener gives no link.
bool Cunitvideopanel::open_editor(int which, effect_editor_request& request) {
  const effect_editor_opener open = editor_openers[std::size_t(which)];
  if (open == nullptr) {
    feature_pending(EDITOR_NAMES[which]);
    return false;
  }
  // Assigning drops a link still held here without the steps of close_editor, so callers close the
  // dialogs beforehand.
  editors[std::size_t(which)] = open(request);
  return editors[std::size_t(which)] != nullptr;
}

void Cunitvideopanel::add_with_rect(int kind, int x, int y, int w, int h) {
  effect_editor_request r = request_for(kind, x, y, w, h);
  // A new second video starts out with the unit's own video file as its source.
  if (kind == VEFFECT_SECOND_VIDEO) r.source_path = g_infile_table[video_file].path;
  open_editor(effect_dialog_for_kind(kind), r);
}

// ---- the list commands ---------------------------------------------------------------------------

void Cunitvideopanel::on_add_adjustment(UINT id) {
  if (g_playing == 1) return;
  // Relies on the menu ids and the effect kinds running in the same order without gaps: the id two
  // after ID_VFX_RGB gives the kind two after VEFFECT_RGB.
  const int kind = VEFFECT_RGB + int(id - ID_VFX_RGB);
  // The rule reads the kinds the list shows, before binding.
  std::vector<int> listed;
  // atoi takes the leading digits of the kind column, so that text has to begin with the kind's
  // number; text without one reads as 0.
  for (int row = 0; row < effect_list.GetItemCount(); ++row)
    listed.push_back(std::atoi(effect_list.GetItemText(row, 1).Left(32).c_str()));
  // A refused kind still closes the open dialogs, and the binding is not renewed.
  if (effect_kind_taken(listed.data(), int(listed.size()), kind)) {
    close_editors();
    MessageBoxA(m_hWnd, effect_kind_refusal(kind), ADJUST_CAPTION, MB_OK);
    return;
  }
  bind_first();
  if (!bound()) return;
  close_editors();
  // The starting rectangle is a quarter of the source each way: 1920 x 1080 gives 480 x 270 at (1,
  // 1).
  add_with_rect(kind, 1, 1, source_width() / 4, source_height() / 4);
}

// Fades may be added while a preview plays, on the binding as it stands.
void Cunitvideopanel::on_add_fade(UINT id) {
  // Closed before the binding is tested, so a running preview ends even when no fade can be added.
  // The fade's rectangle covers the whole source picture.
  close_editors();
  if (!bound()) return;
  add_with_rect(id == ID_VFX_FADE_IN ? VEFFECT_FADE_IN : VEFFECT_FADE_OUT, 0, 0, source_width(), source_height());
}

void Cunitvideopanel::on_add_shape(UINT id) {
  if (g_playing == 1) return;
  free_overlay_frames();
  close_editors();
  bind_first();
  if (!bound()) return;
  // As with the adjustments, the shape ids must follow the order of the kinds from VEFFECT_LINE
  // on.
  add_with_rect(VEFFECT_LINE + int(id - ID_VFX_SHAPE_LINE), 1, 1, source_width() / 4, source_height() / 4);
}

namespace {

// The common steps of the overlay add commands: refused while playing, bound first.
bool may_add(Cunitvideopanel& p) {
  // Nothing has been touched at this point, so a refusal during playback leaves the open dialogs
  // as they are.
  if (g_playing == 1) return false;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_BIND_CURRENT_UNIT, 1);
  // The binding is tested before the dialogs are closed, so a failed binding also leaves them
  // open.
  if (!p.bound()) return false;
  p.close_editors();
  return true;
}

}  // namespace

void Cunitvideopanel::on_add_picture() {
  if (may_add(*this)) add_with_rect(VEFFECT_PICTURE, 1, 1, source_width() / 4, source_height() / 4);
}

void Cunitvideopanel::on_add_picture_background() {
  if (may_add(*this)) add_with_rect(VEFFECT_PICTURE_BACKGROUND, 1, 1, source_width() / 4, source_height() / 4);
}

void Cunitvideopanel::on_add_text() {
  // Text gets a wide, low box instead of the quarter size: half the source width and 32 pixels
  // high, so 640 x 32 for a source 1280 wide.
  if (may_add(*this)) add_with_rect(VEFFECT_TEXT, 1, 1, source_width() / 2, 32);
}

void Cunitvideopanel::on_add_second_video() {
  if (may_add(*this)) add_with_rect(VEFFECT_SECOND_VIDEO, 1, 1, source_width() / 4, source_height() / 4);
}

void Cunitvideopanel::on_modify() {
  // Works on the binding as it stands, without asking the main window for a new one, so the unit
  // index is tested against the current table.
  if (g_playing == 1 || !bound() || unit_index >= g_unit_count) return;
  free_overlay_frames();
  close_editors();
  const int row = checked_row();
  if (row < 0) return;
  unit_rec& unit = g_unit_table[unit_index];
  // The effect is found by the number shown in the row, checked against the unit's present count;
  // a negative result ends the command.
  const int i = effect_number_from_text(effect_list.GetItemText(row, 0).Left(32).c_str(), unit.veffect_count);
  if (i < 0) return;
  // The kind is the stored record's: the list's text is only what it showed.
  const veffect_rec& stored = unit.veffects[i];
  const int which = effect_dialog_for_kind(stored.kind);
  if (which == EFFECT_DIALOG_NONE) return;
  effect_editor_request r = request_for(stored.kind, stored.x, stored.y, stored.w, stored.h);
  // Mode 1 marks the request as a change to an existing effect; the add commands leave the field
  // at its default.
  r.mode = 1;
  r.effect_index = r.range_source_index = i;
  // Points into the unit's own effect array, so it is good only until effects are added, deleted
  // or replaced.
  r.stored = &stored;
  // A stored second video keeps its own path, unlike a new one, which starts from the unit's file.
  if (stored.kind == VEFFECT_SECOND_VIDEO) r.source_path = stored.second_video_path;
  open_editor(which, r);
}

void Cunitvideopanel::on_delete() {
  if (g_playing == 1 || !bound() || unit_index >= g_unit_count) return;
  const int row = checked_row();
  if (row < 0) return;
  unit_rec& unit = g_unit_table[unit_index];
  const int i = effect_number_from_text(effect_list.GetItemText(row, 0).Left(32).c_str(), unit.veffect_count);
  if (i < 0) return;
  const CString name = effect_list.GetItemText(row, 2).Left(512);
  const CString start = effect_list.GetItemText(row, 3).Left(16), end = effect_list.GetItemText(row, 4).Left(16);
  // The name is cut to 512 characters and the times to 16 each; snprintf cuts the text if it still
  // does not fit.
  char text[800];
  std::snprintf(text, sizeof text, "确认删除FLV单元[%d] 视频调整序号[%d] 类型[%s] 时间[%s到%s秒]的视频调整(Y/N)",
                unit_index, i, name.c_str(), start.c_str(), end.c_str());
  // The question comes before anything is closed or changed, so any answer but Yes leaves the
  // panel as it was.
  if (MessageBoxA(m_hWnd, text, "删除FLV编辑单元视频调整", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // A dialog changing an effect would write into the record that takes its place.
  close_editors();
  // The list is rebuilt and the project marked as changed only when the delete succeeded. The
  // first remaining row is then checked.
  if (!unit_effect_delete(unit, i)) return;
  fill_list(0);
  g_dirty = 1;
}

void Cunitvideopanel::on_move_up() {
  if (g_playing == 1 || !bound() || unit_index >= g_unit_count) return;
  const int row = checked_row();
  if (row < 0) return;
  unit_rec& unit = g_unit_table[unit_index];
  const int i = effect_number_from_text(effect_list.GetItemText(row, 0).Left(32).c_str(), unit.veffect_count);
  // Covers both a row whose number gives no effect and the first effect, which has nothing above
  // it.
  if (i <= 0) return;
  close_editors();
  unit_effect_swap(unit, i - 1, i);
  // The check mark follows the effect: moving effect 3 up puts it at 2 and checks row 2, so
  // repeated clicks carry it further up.
  fill_list(i - 1);
  g_dirty = 1;
}

void Cunitvideopanel::on_move_down() {
  if (g_playing == 1 || !bound() || unit_index >= g_unit_count) return;
  close_editors();
  const int row = checked_row();
  if (row < 0) return;
  unit_rec& unit = g_unit_table[unit_index];
  const int i = effect_number_from_text(effect_list.GetItemText(row, 0).Left(32).c_str(), unit.veffect_count);
  // The last effect has no neighbour below: with 4 effects, index 3 stops here, while index 2 is
  // swapped with 3 and its row checked.
  if (i < 0 || i >= unit.veffect_count - 1) return;
  unit_effect_swap(unit, i, i + 1);
  fill_list(i + 1);
  g_dirty = 1;
}

void Cunitvideopanel::on_edit_video() {
  if (g_playing == 1) return;
  bind_first();
  if (!bound()) return;
  for (int which : {EFFECT_DIALOG_VIDEO_FX, EFFECT_DIALOG_PICTURE, EFFECT_DIALOG_TEXT}) close_editor(which);
  // The window gets copies of the binding, so its fields must be set before DoModal. It lives on
  // this stack frame, and confirmed is read after DoModal has returned.
  Cvideoeditdlg window(this);
  window.unit_index = unit_index;
  window.video_file = video_file;
  window.sound_file = sound_file;
  window.slot_index = slot_index;
  window.checked_effect = checked_effect;
  window.picture_width = source_width();
  window.picture_height = source_height();
  // Without a sound file in the table, as with -99, the window keeps its own default rate and
  // channel count.
  if (sound_file >= 0 && sound_file < g_infile_count) {
    window.sound_rate = int(g_infile_table[sound_file].sample_rate);
    window.sound_channels = g_infile_table[sound_file].channels;
  }
  window.DoModal();
  if (window.confirmed == 1) {
    // The effects may differ in number and order now, so no row is carried over: -1 checks the
    // first.
    fill_list(-1);
    g_dirty = 1;
  }
  for (int which : {EFFECT_DIALOG_VIDEO_FX, EFFECT_DIALOG_PICTURE, EFFECT_DIALOG_TEXT}) close_editor(which);
}

void Cunitvideopanel::on_preview_effect() {
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_PLAY_EFFECT, EFFECTPLAY_VIDEO);
}

// Only clears the flag; unlike stop_and_join it does not wait for a run to end.
void Cunitvideopanel::on_stop_preview() { g_playing = 0; }

// ---- the dialogs' reports -----------------------------------------------------------------------

void Cunitvideopanel::draw_frame(const Crgbimage* frame) {
  // The window belongs to a dialog that may be gone by the time a frame arrives, hence the
  // IsWindow test on the kept handle.
  if (frame == nullptr || preview_window == nullptr || !::IsWindow(preview_window)) return;
  HDC dc = ::GetDC(preview_window);
  if (dc == nullptr) return;
  img_draw_stretch(dc, RECT{0, 0, frame->width, frame->height}, *frame);
  ::ReleaseDC(preview_window, dc);
}

// Plays the effect as the dialog holds it now, without storing it in the unit. The dialog hands
// its values over into preview_effect, and the run gets a pointer to that record and the windows
// to report to.
void Cunitvideopanel::start_preview(int which, int code) {
  effect_editor_link* d = editors[std::size_t(which)].get();
  // While a run is alive a second play report is ignored, since refilling preview_effect would
  // change the record under it.
  if (d == nullptr || !bound() || unit_index >= g_unit_count || playback.alive()) return;
  playback.join();  // an ended run's thread, before its record is refilled
  effect_preview_fill(code, true, d->handover(), preview_effect);
  // These are the dialog's own windows, good only while it is open; close_editor therefore stops
  // the run before closing it.
  preview_window = d->page_window();
  position_window = d->range_view_window();
  state_target = d->window();
  effect_playback_config c;
  c.unit = unit_index;
  c.video_file = video_file;
  c.effect = &preview_effect;
  c.frame_target = m_hWnd;
  c.position_window = position_window;
  c.state_target = state_target;
  // The slot's video window shows the run's seconds and keeps its edit box off.
  if (slot_index >= 0 && slot_index < SLOT_CAPACITY) {
    // With no valid slot, or a slot without a video window, the run gets no status control to
    // write to.
    c.clip_window = static_cast<HWND>(g_slot_table[slot_index].video_hwnd);
    if (c.clip_window) c.clip_status = ::GetDlgItem(c.clip_window, int(IDC_VIDEO_SOURCE_STATUS));
  }
  // This and the decoder are members of the panel handed over by address, so the panel has to
  // outlive the run; the destructor stops it first.
  c.unit_frame_count = &unit_frame_count;
  c.mpa = &mp3_decoder;
  playback.start(c);
}

// Takes a confirmed dialog's values into the unit. An add appends a record; a modify replaces the
// one the dialog was opened for, provided the dialog says it was confirmed. The dialog is closed
// in either case, even when nothing could be stored.
void Cunitvideopanel::store_report(int which, int code, LPARAM action) {
  effect_editor_link* d = editors[std::size_t(which)].get();
  // Has to come before the fills below, which overwrite the record a preview may be reading.
  stop_and_join();
  if (d != nullptr && bound() && unit_index < g_unit_count) {
    unit_rec& unit = g_unit_table[unit_index];
    if (action == EDITACT_ADD) {
      effect_preview_fill(code, false, d->handover(), preview_effect);
      // A negative result means that nothing was appended; the list and g_dirty are then left
      // alone.
      if (unit_effect_append(unit, effect_record_to_store(code, preview_effect, nullptr)) >= 0) {
        fill_list(unit.veffect_count - 1);
        g_dirty = 1;
      }
    } else if (d->confirmed()) {
      // The index was set when the dialog opened, so it is tested against the present effect count
      // before use.
      const int i = d->range_source_index();
      if (i >= 0 && i < unit.veffect_count) {
        effect_preview_fill(code, false, d->handover(), preview_effect);
        const veffect_rec next = effect_record_to_store(code, preview_effect, &unit.veffects[i]);
        // Only a real change marks the project changed.
        if (effect_record_differs(unit.veffects[i], next) && unit_effect_replace(unit, i, next)) g_dirty = 1;
        fill_list(i);
      }
    }
  }
  // Ends the life of the link behind d, so it follows the last use of d.
  close_editor(which);
  effect_preview_free(preview_effect);
}

// Dispatches in two steps. The message code names the sending dialog, and for a dialog report the
// action is an EDITACT, looked up in REPORTS. For example CMD_EDIT_TEXT_OVERLAY with EDITACT_ADD
// goes through report to store, which calls store_report with the dialog found from the code, the
// code itself and the action.
LRESULT Cunitvideopanel::on_editcmd(WPARAM code, LPARAM action) {
  using P = Cunitvideopanel;
  using row = command_row<P>;
  // What a dialog reports (EDITACT, the row's code), given its report code.
  static constexpr auto preview = [](P& p, UINT, LPARAM report) {
    p.start_preview(effect_report_dialog(int(report)), int(report));
  };
  static constexpr auto store = [](P& p, UINT act, LPARAM report) {
    p.store_report(effect_report_dialog(int(report)), int(report), LPARAM(act));
  };
  static constexpr auto close = [](P& p, UINT, LPARAM report) {
    p.close_editor(effect_report_dialog(int(report)));
    p.free_overlay_frames();
  };
  static constexpr row REPORTS[] = {
      {UINT(EDITACT_PLAY), preview},  // the effect being edited
      {UINT(EDITACT_STOP), [](P& p, UINT, LPARAM) { p.stop_and_join(); }},
      {UINT(EDITACT_ADD), store},     // confirmed: a new effect
      {UINT(EDITACT_MODIFY), store},  // confirmed: the changed one
      {UINT(EDITACT_CLOSE), close},
  };
  // The reports store into the unit only after the panel's preview (the one job here) has ended.
  static constexpr auto report = [](P& p, UINT code, LPARAM act) {
    // The two values change places: the action becomes the key to look up, and the dialog's code
    // travels as the argument, from which the handlers find the dialog again.
    dispatch_choice(REPORTS, p, act, LPARAM(code), false);
  };
  // The action means different things by row: a pointer to the frame for CMD_EDIT_SHOW_FRAME, an
  // EDITACT for the others.
  static constexpr row COMMANDS[] = {
      {CMD_EDIT_SHOW_FRAME, [](P& p, UINT, LPARAM frame) { p.draw_frame(reinterpret_cast<const Crgbimage*>(frame)); }},
      {CMD_EDIT_SECOND_VIDEO, report},
      {CMD_EDIT_PICTURE_OVERLAY, report},
      {CMD_EDIT_TEXT_OVERLAY, report},
      {CMD_EDIT_EFFECT_DIALOG, report},
      {CMD_EDIT_SHAPE_DIALOG, report},
  };
  dispatch_command(COMMANDS, *this, UINT(code), action, false);
  return 0;
}

// Puts the panel back to its unbound state. The preview and the dialogs end first, as they still
// use the indices and windows; with the indices at -1 bound() then fails until the next binding.
void Cunitvideopanel::clear() {
  free_overlay_frames();
  close_editors();
  // The unit table has just been emptied: nothing is left to list.
  if (::IsWindow(effect_list.m_hWnd)) effect_list.delete_items(SKINLIST_ITEM_ALL);
  unit_index = video_file = sound_file = slot_index = checked_effect = -1;
}
