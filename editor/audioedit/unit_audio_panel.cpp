/*
 * Runs a tab page that lists the audio effects of one unit in g_unit_table and lets the user add,
 * change, reorder, delete and preview them. The main window supplies the unit, file, sound file
 * and slot through bind_unit, and later steps work from those indices. Parameter dialogs and the
 * sound effects library report back by message; a report fills pending, which is then previewed or
 * stored in the unit, after which the list is refilled. The preview runs on its own thread over
 * pointers into the panel's taps, so it must be joined before taps, histories or the panel change
 * or go.
 */
#include "audioedit/unit_audio_panel.h"

#include "shared/command_dispatch.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "audioedit/audio_controls.h"
#include "audioedit/audio_edit_dlg.h"
#include "audioedit/audio_effect_list.h"
#include "audioedit/audio_filter_dlg.h"
#include "audioedit/effect_waveform.h"
#include "audioedit/volume_dlg.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/context_menu.h"
#include "views/flv_video_wnd.h"
#include "views/list_rows.h"

#include "audiofx/zarvmix.h"
#include "controls/resources.h"
#include "controls/skin_colour.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

namespace {

// Positions are in dialog units. The two empty labels at the end frame the buttons: the add group
// covers x 219 to 331 and y 1 to 41, around the four add buttons, and the list group covers y 42
// to 84, around the other five.
const dialog_template_registration UNIT_AUDIO_PANEL_TEMPLATE{
    {IDD_UNIT_AUDIO_PANEL, "", WS_CHILD, 0, 0, 332, 86},
    {
        rc::control("", IDC_UNIT_AUDIO_LIST, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 3, 1,
                    205, 74),
        rc::pushbutton("增加音量", IDC_UNIT_AUDIO_ADD_VOLUME, 222, 3, 53, 18),
        rc::pushbutton("增加过滤", IDC_UNIT_AUDIO_ADD_VOICE_FILTER, 276, 3, 53, 18),
        rc::pushbutton("Quvel音效", IDC_UNIT_AUDIO_ADD_SOUND_EFFECT, 222, 22, 53, 18),
        rc::pushbutton("增加滤波", IDC_UNIT_AUDIO_ADD_FILTER, 276, 22, 53, 18),
        rc::pushbutton("编辑", IDC_UNIT_AUDIO_EDIT, 222, 44, 53, 18),
        rc::pushbutton("删除", IDC_UNIT_AUDIO_DELETE, 276, 44, 53, 18),
        rc::pushbutton("修改", IDC_UNIT_AUDIO_MODIFY, 222, 63, 53, 18),
        rc::pushbutton("", IDC_UNIT_AUDIO_UP, 276, 63, 26, 18),
        rc::pushbutton("", IDC_UNIT_AUDIO_DOWN, 303, 63, 26, 18),
        rc::ltext("", IDC_UNIT_AUDIO_LIST_GROUP, 219, 42, 112, 42),
        rc::ltext("", IDC_UNIT_AUDIO_ADD_GROUP, 219, 1, 112, 40),
    }};

// Column order and cell text are more than display. checked_row, on_modify and on_delete read the
// effect's index back from column 0, and listed_kinds and on_modify read the kind from column 1,
// so both must stay plain decimal numbers in those places.
constexpr list_column COLUMNS[] = {{"序号", 40},     {"类型", 40},  {"音频效果", 120}, {"开始时间", 60},
                                   {"结束时间", 60}, {"说明", 200}, {"其它", 60}};

struct column_colour {
  int column;
  COLORREF text, back;
};
// COLORREF keeps red in the low byte, so 0x0000FF is red, 0xFF0000 is blue and the back colour
// 0x10FFFF is a yellow. Columns 5 and 6 have no entry and keep the list's general colours.
constexpr column_colour COLUMN_COLOURS[] = {{0, 0x000000, 0xFFFFFF},
                                            {1, 0x0000FF, 0x37FF37},
                                            {2, 0x000000, 0xFF05FF},
                                            {3, 0xFF0000, 0x10FFFF},
                                            {4, 0xFF0000, 0xFFFFFF}};

// The controls that move with the page's right edge.
constexpr UINT RIGHT_COLUMN[] = {IDC_UNIT_AUDIO_ADD_VOLUME,
                                 IDC_UNIT_AUDIO_ADD_VOICE_FILTER,
                                 IDC_UNIT_AUDIO_ADD_SOUND_EFFECT,
                                 IDC_UNIT_AUDIO_ADD_FILTER,
                                 IDC_UNIT_AUDIO_EDIT,
                                 IDC_UNIT_AUDIO_DELETE,
                                 IDC_UNIT_AUDIO_MODIFY,
                                 IDC_UNIT_AUDIO_UP,
                                 IDC_UNIT_AUDIO_DOWN,
                                 IDC_UNIT_AUDIO_LIST_GROUP,
                                 IDC_UNIT_AUDIO_ADD_GROUP};

// Decides both which dialog add_effect opens and whether a pending record needs taps. on_modify
// draws the same borders by its own tests, so the ranges have to change together.
bool is_filter(int kind) { return kind >= 20 && kind <= 29; }

// A store that leaves the dialog open (a filter report of another kind).
constexpr int STORE_REFUSED = -2;

// A number from a list cell; -1 when the cell holds none.
int cell_number(const CListCtrl& list, int row, int column) {
  // The whole cell must be a decimal number: "12" gives 12, while "12a" and an empty cell give -1.
  // Callers treat a negative result as no usable index or kind.
  const CString text = list.GetItemText(row, column);
  if (text.IsEmpty()) return -1;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  return end != nullptr && *end == '\0' ? int(v) : -1;
}

// Bytes of a record's range in the slot's audio view (the entry at the end
// index; the last entry standing in past them).
int record_range_length(int slot, const aeffect_rec& e) {
  if (slot < 0 || slot >= SLOT_CAPACITY) return 0;
  const std::vector<aidx_entry_rec>& entries = g_slot_windows[slot].audio.view.audio;
  if (entries.empty()) return 0;
  // Both indices are clamped to the last entry. With 10 entries, a record over entries 4 to 12 is
  // measured from the start of entry 4 to the end of entry 9.
  const std::uint32_t top = std::uint32_t(entries.size() - 1);
  return entries[std::min(e.end_entry, top)].pcm_end - entries[std::min(e.start_entry, top)].pcm_start;
}

// Whether a thread handle names a thread that still runs.
bool running(HANDLE thread) { return thread != nullptr && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

}  // namespace

// Most actions have two entries, one for a button or its drop-down menu and one for the list's
// context menu, both leading to the same handler. The volume and filter buttons have no click
// entry; OnInitDialog gives them menus whose commands arrive here.
BEGIN_MESSAGE_MAP(Cunitaudiopanel, Cskindialog)
ON_WM_SIZE()
ON_COMMAND(ID_AFX_VOLUME, on_add_volume)
ON_COMMAND(ID_AFX_CONTEXT_VOLUME, on_add_volume)
ON_COMMAND(ID_AFX_FADE_IN, on_add_fade_in)
ON_COMMAND(ID_AFX_CONTEXT_FADE_IN, on_add_fade_in)
ON_COMMAND(ID_AFX_FADE_OUT, on_add_fade_out)
ON_COMMAND(ID_AFX_CONTEXT_FADE_OUT, on_add_fade_out)
ON_COMMAND(ID_AFX_SWAP, on_add_swap)
ON_COMMAND(ID_AFX_CONTEXT_SWAP, on_add_swap)
ON_COMMAND(ID_AFX_MIX, on_add_mix)
ON_COMMAND(ID_AFX_CONTEXT_MIX, on_add_mix)
ON_COMMAND(ID_AFX_BALANCE, on_add_balance)
ON_COMMAND(ID_AFX_CONTEXT_BALANCE, on_add_balance)
ON_BN_CLICKED(IDC_UNIT_AUDIO_ADD_VOICE_FILTER, on_add_voice)
ON_COMMAND(ID_AFX_CONTEXT_VOICE_FILTER, on_add_voice)
ON_COMMAND(ID_AFX_BAND_PASS, on_add_band_pass)
ON_COMMAND(ID_AFX_CONTEXT_BAND_PASS, on_add_band_pass)
ON_COMMAND(ID_AFX_LOW_PASS, on_add_low_pass)
ON_COMMAND(ID_AFX_CONTEXT_LOW_PASS, on_add_low_pass)
ON_COMMAND(ID_AFX_HIGH_PASS, on_add_high_pass)
ON_COMMAND(ID_AFX_CONTEXT_HIGH_PASS, on_add_high_pass)
ON_COMMAND(ID_AFX_BAND_STOP, on_add_band_stop)
ON_COMMAND(ID_AFX_CONTEXT_BAND_STOP, on_add_band_stop)
ON_BN_CLICKED(IDC_UNIT_AUDIO_ADD_SOUND_EFFECT, on_add_sound_fx)
ON_COMMAND(ID_AFX_CONTEXT_SOUND_EFFECTS, on_add_sound_fx)
ON_BN_CLICKED(IDC_UNIT_AUDIO_MODIFY, on_modify)
ON_COMMAND(ID_AFX_MODIFY, on_modify)
ON_BN_CLICKED(IDC_UNIT_AUDIO_DELETE, on_delete)
ON_COMMAND(ID_AFX_DELETE, on_delete)
ON_BN_CLICKED(IDC_UNIT_AUDIO_UP, on_up)
ON_COMMAND(ID_AUDIO_FX_MOVE_UP, on_up)
ON_BN_CLICKED(IDC_UNIT_AUDIO_DOWN, on_down)
ON_COMMAND(ID_AUDIO_FX_MOVE_DOWN, on_down)
ON_BN_CLICKED(IDC_UNIT_AUDIO_EDIT, on_edit_audio)
ON_COMMAND(ID_AFX_EDIT_ALL, on_edit_audio)
ON_COMMAND(ID_FX_PREVIEW, on_preview)
ON_COMMAND(ID_FX_STOP, on_stop)
ON_NOTIFY(NM_CLICK, IDC_UNIT_AUDIO_LIST, on_list_click)
ON_NOTIFY(NM_RCLICK, IDC_UNIT_AUDIO_LIST, on_list_right_click)
ON_MESSAGE(WM_EDITCMD, on_editcmd)
ON_MESSAGE(ZARVMIX_NOTIFY_MESSAGE, on_zarvmix_notify)
END_MESSAGE_MAP()

Cunitaudiopanel::Cunitaudiopanel(CWnd* parent) : Cskindialog(IDD_UNIT_AUDIO_PANEL, parent) {}

// The preview thread holds a pointer to this panel, so it is joined before anything it reads is
// released.
Cunitaudiopanel::~Cunitaudiopanel() {
  stop_preview();
  close_dialogs();
  free_taps();
  free_pending_block();
}

void Cunitaudiopanel::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_UNIT_AUDIO_LIST, effect_list);
  DDX_Control(dx, IDC_UNIT_AUDIO_ADD_VOLUME, add_volume_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_ADD_VOICE_FILTER, add_voice_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_ADD_SOUND_EFFECT, add_sound_fx_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_ADD_FILTER, add_filter_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_EDIT, edit_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_DELETE, delete_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_MODIFY, modify_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_UP, up_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_DOWN, down_button);
  DDX_Control(dx, IDC_UNIT_AUDIO_LIST_GROUP, list_group);
  DDX_Control(dx, IDC_UNIT_AUDIO_ADD_GROUP, add_group);
}

BOOL Cunitaudiopanel::OnInitDialog() {
  Cskindialog::OnInitDialog();
  // -1 in every index means no unit is bound, so bound() is false and fill_list does nothing until
  // the main window calls bind_unit.
  unit = file = sound_file = slot = checked_effect = -1;
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  set_drag_by_client(FALSE);
  for (Cskinlabel* l : {&list_group, &add_group}) l->set_back_colour(g_ui_color);

  // The adds flag picks one of two looks: the four buttons that add an effect get 0x000000 with
  // 20, 19, 20, the others 0x200000 with 7, 8, 7.
  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
    bool adds;
  };
  const face faces[] = {
      {&add_volume_button, IDI_ADD_VOLUME, "增加音频的音量调整效果", true},
      {&add_voice_button, IDI_ADD_VOICE_FILTER, "增加音频的人声过滤效果调整", true},
      {&add_sound_fx_button, IDI_ADD_SOUND_EFFECT, "增加音频的Quvel音效调整", true},
      {&add_filter_button, IDI_ADD_FILTER, "增加音频的滤波调整", true},
      {&edit_button, IDI_MODIFY, "编辑FLV编辑单元所有音频调整效果", false},
      {&delete_button, IDI_DELETE, "选择的音频调整效果删除", false},
      {&modify_button, IDI_CHANGE, "修改选择的音频调整效果属性", false},
      {&up_button, IDI_MOVE_UP, "选择的音频调整效果向上移动位置", false},
      {&down_button, IDI_MOVE_DOWN, "选择的音频调整效果向下移动位置", false},
  };
  for (const face& f : faces) {
    audio_button_face(*f.button, f.icon, f.tooltip, f.adds ? 0x000000 : 0x200000, f.adds ? 20 : 7, f.adds ? 19 : 8,
                      f.adds ? 20 : 7);
    f.button->text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  }
  // These two buttons open menus instead of acting themselves. The menus are given this window's
  // handle, and the commands are picked up by the message map.
  add_volume_button.set_menu(IDR_AUDIO_VOLUME, m_hWnd, TRUE, 0, 16, 16, 0xFF00FF, FALSE);
  add_filter_button.set_menu(IDR_AUDIO_FILTERS, m_hWnd, TRUE, 0, 16, 16, 0xFF00FF, FALSE);

  effect_list.fill_style = 22;
  effect_list.fill_colour = colour_lighten(g_ui_color, 32);
  setup_report_list(effect_list, COLUMNS);
  effect_list.SetBkColor(0x10C408);
  effect_list.SetTextBkColor(0x14205C);
  effect_list.SetTextColor(0x00FFFF);
  // The layout is taken once the controls are set up, and OnSize applies it through place on each
  // later size change.
  layout_.take(m_hWnd, RIGHT_COLUMN, effect_list);
  return TRUE;
}

void Cunitaudiopanel::OnSize(UINT, int cx, int cy) { layout_.place(cx, cy); }

// ---- the list ------------------------------------------------------------------------------------

int Cunitaudiopanel::fill_list(int select_row) {
  // A sound file of -99 is accepted here although bound() demands an index of 0 or more, so such a
  // unit can be listed but not changed. The other missing indices return before the old rows are
  // deleted, which leaves the list as it was.
  if (unit < 0 || slot < 0 || file < 0 || (sound_file < 0 && sound_file != -99)) return 0;
  if (!::IsWindow(effect_list.m_hWnd)) return 0;
  effect_list.delete_items(SKINLIST_ITEM_ALL);
  // A unit that a reset or a delete took away lists nothing.
  if (unit >= g_unit_count) return 0;
  const unit_rec& u = g_unit_table[unit];
  // A unit whose effect array is null lists nothing, whatever its count says.
  for (int i = 0; i < u.aeffect_count && u.aeffects != nullptr; ++i) {
    const aeffect_rec& e = u.aeffects[i];
    const int row = effect_list.insert_item(i, std::to_string(i).c_str());
    if (row < 0) continue;
    // The item data is the effect's index plus one, so row 0 carries 1 and a value of 0 never
    // stands for a listed effect.
    effect_list.set_item(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(i + 1));
    effect_list.SetItemText(row, 1, std::to_string(e.kind).c_str());
    effect_list.SetItemText(row, 2, aeffect_kind_name(e.kind));
    // The times are computed from byte positions with the panel's rate and channels, so those must
    // be those of the unit's sound before the list is filled.
    effect_list.SetItemText(row, 3, aeffect_seconds_text(e.start_byte, sample_rate, channels).c_str());
    effect_list.SetItemText(row, 4, aeffect_seconds_text(e.end_byte, sample_rate, channels).c_str());
    effect_list.SetItemText(row, 5, aeffect_description(e, sample_rate, channels).c_str());
    effect_list.SetCheck(row, FALSE);
    // With a row asked for, each row first loses its selection and only the matching one gets it
    // back together with the check mark, so the selected and the checked row agree.
    if (select_row >= 0) effect_list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row == select_row) {
      effect_list.set_check(row, TRUE);
      effect_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
  }
  if (g_unit_count < 1) return 0;
  // A negative select_row means the caller has no preference; the first row is then checked, so
  // that a filled list has a row to act on.
  if (select_row < 0 && effect_list.GetItemCount() > 0) {
    effect_list.set_check(0, TRUE);
    effect_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // Colours are set per cell, and the old rows are gone after a refill, so they are applied again
  // to each new row.
  for (int row = 0; row < effect_list.GetItemCount(); ++row)
    for (const column_colour& c : COLUMN_COLOURS) {
      effect_list.set_item_text_colour(row, c.column, c.text, FALSE);
      effect_list.set_item_back_colour(row, c.column, c.back, FALSE);
    }
  effect_list.Invalidate();
  return 0;
}

// Gives the effect's index as written in column 0, not the list's row number, or -1 when no row is
// checked.
int Cunitaudiopanel::checked_row() const {
  const int row = last_checked_row(effect_list);
  return row < 0 ? -1 : cell_number(effect_list, row, 0);
}

// Reads the kinds from the list's cells and not from the unit, so refused() judges an addition by
// what the list currently shows.
std::vector<int> Cunitaudiopanel::listed_kinds() const {
  std::vector<int> kinds;
  for (int row = 0; row < effect_list.GetItemCount(); ++row) kinds.push_back(cell_number(effect_list, row, 1));
  return kinds;
}

// The list is refilled while the indices still hold their old values: with unit at -1, fill_list
// would return before deleting the rows and the old effects would stay visible.
void Cunitaudiopanel::clear() {
  stop_preview();
  close_dialogs();
  free_taps();
  fill_list(-1);
  unit = file = sound_file = slot = checked_effect = -1;
  free_pending_block();
}

void Cunitaudiopanel::apply_ui_color() {
  for (Cskinlabel* l : {&list_group, &add_group}) {
    l->set_back_colour(g_ui_color);
    l->Invalidate();
  }
  for (Cskinbutton* b : {&add_volume_button, &add_voice_button, &add_sound_fx_button, &add_filter_button, &edit_button,
                         &delete_button, &modify_button, &up_button, &down_button}) {
    // All three states of a button take the same fill, so hovering or focusing does not change its
    // background.
    b->focus_fill_colour = b->hot_fill_colour = b->normal_fill_colour = g_ui_color;
    b->Invalidate();
  }
  effect_list.fill_colour = colour_lighten(g_ui_color, 32);
  effect_list.Invalidate();
  Invalidate();
}

// ---- binding -----------------------------------------------------------------------------------------

void Cunitaudiopanel::bind_unit(int u, int f, int s, int sl) {
  // A binding the panel asked for itself must not refill the list, because fill_list(-1) would
  // move the check mark to row 0 and lose the row the user is working on.
  const bool refill = !binding_for_self_ && u >= 0;
  unit = u;
  file = f;
  sound_file = s;
  slot = sl;
  // Row and length belong to the previous unit and are cleared before the early return, so an
  // unbinding leaves neither behind.
  checked_effect = -1;
  range_length = 0;
  if (u < 0) return;
  // The format is taken before the refill below, since the start and end times in the rows are
  // worked out from it. Without a valid sound file the former rate and channels remain.
  if (bound() && s < g_infile_count) {
    sample_rate = int(g_infile_table[s].sample_rate);
    channels = g_infile_table[s].channels;
  }
  if (refill) fill_list(-1);
  // This follows the refill, which may have changed the checked row. range_length stays 0 with no
  // row checked, and is 1 when a row is checked but the unit's span cannot be found.
  if (::IsWindow(effect_list.m_hWnd) && last_checked_row(effect_list) >= 0) {
    checked_effect = checked_row();
    unit_sound_span span;
    range_length = unit_sound_span_of(u, sl, span) ? span.length() : 1;
  }
}

bool Cunitaudiopanel::request_binding() {
  // The flag is raised only around the call.
  binding_for_self_ = true;
  ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_BIND_CURRENT_UNIT, 1);
  // SendMessageA returns only after the main window has handled the command, so a bind_unit made
  // while handling it has already seen the flag. Posting the command instead would let the binding
  // arrive with the flag down and refill the list.
  binding_for_self_ = false;
  return bound();
}

// The dialogs' reports overwrite sample_rate and channels with the dialog's own values, so the add
// and modify steps fetch them from the sound file again. An index out of range leaves them
// unchanged.
void Cunitaudiopanel::take_sound_file_format() {
  if (sound_file < 0 || sound_file >= g_infile_count) return;
  sample_rate = int(g_infile_table[sound_file].sample_rate);
  channels = g_infile_table[sound_file].channels;
}

// ---- dialogs, taps and the pending record ------------------------------------------------------------

void Cunitaudiopanel::close_dialogs() {
  // The window goes before the object that wraps it, and may already be gone while the object
  // remains. The pointer is then nulled because other methods take a non-null pointer to mean an
  // open dialog.
  if (filter_dlg != nullptr) {
    if (::IsWindow(filter_dlg->m_hWnd)) filter_dlg->DestroyWindow();
    delete filter_dlg;
    filter_dlg = nullptr;
  }
  if (volume_dlg != nullptr) {
    if (::IsWindow(volume_dlg->m_hWnd)) volume_dlg->DestroyWindow();
    delete volume_dlg;
    volume_dlg = nullptr;
  }
}

// The preview reads the taps: it is joined before they go.
void Cunitaudiopanel::free_taps() {
  stop_preview();
  taps.clear();
  history_left.clear();
  history_right.clear();
  designed_taps = 0;
}

void Cunitaudiopanel::free_pending_block() {
  // A positive extra_len marks a block that pending owns and that must have come from malloc. A
  // stack or borrowed block may never be put into pending; on_zarvmix_notify uses a copy of the
  // record for that reason.
  if (pending.extra_len > 0) std::free(pending.extra);
  pending.extra = nullptr;
  pending.extra_len = 0;
}

// The leading :: calls the free function of the same name, not this method. A negative result is
// passed on to the caller, while designed_taps records it as 0.
int Cunitaudiopanel::design_fir(int nominal, double fl, double fh, int kind) {
  const int m = ::design_fir(taps, nominal, fl, fh, kind);
  designed_taps = m < 0 ? 0 : m;
  return m;
}

void Cunitaudiopanel::design_pending() {
  // Joins a running preview before the taps it reads are rebuilt. It also empties the histories,
  // so they stay empty if the design fails.
  free_taps();
  nominal_taps = fir_nominal_taps(pending.p3);
  const fir_edges e = fir_edges_of(pending.kind, pending.p1, pending.p2, sample_rate);
  if (design_fir(nominal_taps, e.fl, e.fh, pending.kind) < 0) return;
  // The filter needs one past sample per tap on each channel, so both histories are as long as the
  // taps and start at zero.
  history_left.assign(taps.size(), 0.0);
  history_right.assign(taps.size(), 0.0);
}

// Creates a modeless dialog hidden from the caller's point of view: the caller still fills in the
// range and parameters and then shows it. The caller stores the pointer in filter_dlg or
// volume_dlg, from where close_dialogs deletes it. A failed creation gives null with nothing left
// to free.
template <typename Dialog>
Dialog* Cunitaudiopanel::open_dialog(int kind, BYTE change, int row) {
  auto* d = new Dialog;
  if (!d->create()) {
    delete d;
    return nullptr;
  }
  ::SetForegroundWindow(d->m_hWnd);
  ::SetWindowPos(d->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  d->owner_window = m_hWnd;
  d->kind = kind;
  d->unit = unit;
  d->row = row;
  d->slot = slot;
  d->sample_rate = sample_rate;
  d->channels = channels;
  // The two dialog classes name the same flag differently; 0 is passed when adding and 1 when
  // changing an existing effect.
  if constexpr (std::is_same_v<Dialog, Cvolumedlg>)
    d->change_mode = change;
  else
    d->mode = change;
  return d;
}

bool Cunitaudiopanel::refused(int kind) {
  // Returns a message when the listed kinds rule out the new one, or null when it may be added.
  // The pending block and any open dialog are released in both cases, which lets callers assign a
  // new dialog pointer or a new pending record without leaking the old one.
  const char* refusal = aeffect_add_refusal(listed_kinds(), kind);
  free_pending_block();
  close_dialogs();
  if (refusal == nullptr) return false;
  MessageBoxA(m_hWnd, refusal, UNIT_AUDIO_CAPTION, MB_OK);
  return true;
}

// ---- adding ------------------------------------------------------------------------------------------

void Cunitaudiopanel::add_effect(int kind) {
  if (g_playing == 1 || running(preview_thread)) return;
  // The refusal test comes first, so a refused kind never reaches the main window. The binding
  // then brings unit, slot and checked_effect up to date before they are copied into the dialog.
  if (refused(kind) || !request_binding()) return;
  take_sound_file_format();
  unit_sound_span span;
  const int length = unit_sound_span_of(unit, slot, span) ? span.length() : 0;
  if (is_filter(kind)) {
    filter_dlg = open_dialog<Caudiofilterdlg>(kind, 0, checked_effect);
    if (filter_dlg == nullptr) return;
    filter_dlg->range_length = length;
    filter_dlg->ShowWindow(SW_SHOWNORMAL);
  } else {
    volume_dlg = open_dialog<Cvolumedlg>(kind, 0, checked_effect);
    if (volume_dlg == nullptr) return;
    volume_dlg->range_length = length;
    volume_dlg->ShowWindow(SW_SHOWNORMAL);
  }
}

void Cunitaudiopanel::on_add_sound_fx() {
  // The library's functions are reached through pointers that may be null, so each is tested
  // before use. A display status of 1 means nothing new is started.
  const auto& fx = zarvaudiofx_binding;
  if (g_playing == 1 || running(preview_thread)) return;
  if (fx.zarvmix_get_dispstatus != nullptr && fx.zarvmix_get_dispstatus() == 1) return;
  if (refused(AEFFECT_SOUND_FX) || !request_binding()) return;
  // Filled in before the library's window is displayed, because its save and play notices work
  // from pending. PENDING_NEW_SOUND_FX in fx_index later tells the save notice to append instead
  // of overwrite.
  pending = aeffect_rec{};
  pending.kind = AEFFECT_SOUND_FX;
  pending.p1 = sound_file;
  pending.fx_index = PENDING_NEW_SOUND_FX;
  take_sound_file_format();
  if (fx.zarvmix_init == nullptr || fx.zarvmix_set_dispmode == nullptr || fx.zarvmix_set_mainwnd == nullptr ||
      fx.zarvmix_setdisp == nullptr)
    return;
  fx.zarvmix_init(sample_rate, channels, 1);
  fx.zarvmix_set_dispmode(1);
  fx.zarvmix_set_mainwnd(m_hWnd);
  fx.zarvmix_setdisp(1);
}

int Cunitaudiopanel::append_pending(int fx_index, const std::vector<double>* with_taps) {
  unit_sound_span span;
  if (unit < 0 || unit >= g_unit_count || !unit_sound_span_of(unit, slot, span)) return -1;
  // Works on a copy, so pending keeps its own block and can be previewed or stored again. The
  // extra block is cleared in the copy and then comes either from with_taps or from pending.
  aeffect_rec r = pending;
  r.fx_index = fx_index;
  r.extra = nullptr;
  r.extra_len = 0;
  if (with_taps != nullptr && !aeffect_take_taps(r, *with_taps)) return -1;
  if (with_taps == nullptr && pending.extra_len > 0) {
    r.extra = pending.extra;
    r.extra_len = pending.extra_len;
  }
  const int row = unit_aeffect_append(g_unit_table[unit], r, span.first, span.end, span.start_byte, span.end_byte);
  // Only the block made for the taps is released here. One borrowed from pending still belongs to
  // pending and is freed by free_pending_block.
  if (with_taps != nullptr) std::free(r.extra);
  return row;
}

// ---- the dialogs' reports ----------------------------------------------------------------------------

LRESULT Cunitaudiopanel::on_editcmd(WPARAM code, LPARAM argument) {
  // The reports store into the unit only through the panel's own add and
  // modify steps, which the preview (the one job here) has ended first.
  static constexpr command_row<Cunitaudiopanel> COMMANDS[] = {
      {CMD_EDIT_SHAPE_DIALOG, [](Cunitaudiopanel& p, UINT, LPARAM action) { p.on_volume_report(action); }},
      {CMD_EDIT_EFFECT_DIALOG, [](Cunitaudiopanel& p, UINT, LPARAM action) { p.on_filter_report(action); }},
      {CMD_EDIT_PLAYBACK,
       [](Cunitaudiopanel& p, UINT, LPARAM state) { p.enable_dialog_controls(state == 2 ? TRUE : FALSE); }},
  };
  dispatch_command(COMMANDS, *this, UINT(code), argument, false);
  return 0;
}

void Cunitaudiopanel::end_edit() {
  stop_preview();
  free_pending_block();
  close_dialogs();
  free_taps();
}

void Cunitaudiopanel::after_store() {
  g_dirty = 1;
  end_edit();
}

void Cunitaudiopanel::dialog_report(LPARAM action, bool open, bool ready, const std::function<void()>& take,
                                    const std::function<int(bool add)>& store) {
  // The report's dialog as the rows see it.
  struct report {
    // The rows of the table below are lambdas without captures, so everything they need travels in
    // this struct. It refers to the caller's functions and lives only for the one dispatch.
    Cunitaudiopanel& panel;
    bool open, ready;
    const std::function<void()>& take;
    const std::function<int(bool add)>& store;
  };
  using R = report;
  // Serves both add and modify, the action code telling them apart. The preview is joined before
  // take rewrites pending, and store runs before after_store, because it still reads the dialog
  // that after_store deletes. A result of -1 also ends the edit; only STORE_REFUSED keeps the
  // dialog open.
  static constexpr auto keep = [](R& r, UINT act, LPARAM) {
    if (!r.open || !r.ready) return;
    r.panel.stop_preview();
    r.take();
    const int row = r.store(act == UINT(EDITACT_ADD));
    if (row >= 0) r.panel.fill_list(row);
    if (row != STORE_REFUSED) r.panel.after_store();
  };
  // Play needs an open dialog but not a ready one. Stop merely lowers g_playing and does not wait;
  // the thread is joined by the next start_preview or stop_preview.
  static constexpr command_row<R> REPORTS[] = {
      {UINT(EDITACT_PLAY),
       [](R& r, UINT, LPARAM) {
         if (!r.open) return;
         r.take();
         r.panel.start_preview();
       }},
      {UINT(EDITACT_STOP), [](R&, UINT, LPARAM) { g_playing = 0; }},
      {UINT(EDITACT_ADD), keep},
      {UINT(EDITACT_MODIFY), keep},
      {UINT(EDITACT_CLOSE),
       [](R& r, UINT, LPARAM) {
         if (r.open) r.panel.end_edit();
       }},
  };
  report call{*this, open, ready, take, store};
  dispatch_choice(REPORTS, call, action, 0, false);
}

void Cunitaudiopanel::on_volume_report(LPARAM action) {
  Cvolumedlg* d = volume_dlg;
  // Both lambdas read through d without testing it; dialog_report calls them only when the dialog
  // is open.
  auto take = [&] {
    // The old block must be freed before pending is overwritten, or its pointer would be lost.
    free_pending_block();
    pending = aeffect_rec{};
    pending.kind = d->kind;
    pending.p1 = d->param1;
    pending.p2 = d->param2;
    pending.p3 = d->param3;
    sample_rate = d->sample_rate;
    channels = d->channels;
  };
  // The record gets the dialog's values with no fifth word and no block.
  auto store = [&](bool add) {
    if (add) return append_pending(0, nullptr);
    const bool ok = unit >= 0 && unit < g_unit_count && unit_aeffect_overwrite(g_unit_table[unit], d->row, pending);
    return ok ? d->row : -1;
  };
  dialog_report(action, d != nullptr, d != nullptr && d->ready == 1, take, store);
}

void Cunitaudiopanel::on_filter_report(LPARAM action) {
  Caudiofilterdlg* d = filter_dlg;
  auto take = [&] {
    free_pending_block();
    pending = aeffect_rec{};
    pending.kind = d->kind;
    pending.p1 = d->low_position();
    pending.p2 = d->high_position();
    pending.p3 = d->taps_index();
    sample_rate = d->sample_rate;
    channels = d->channels;
    // Comes last, since the design uses the kind, the three parameters and the sample rate set
    // above.
    if (is_filter(pending.kind)) design_pending();
  };
  // Every designed tap is stored; the fifth word is the count applied.
  auto store = [&](bool add) {
    // Without taps there is nothing to store, so the unit is left alone and the user can correct
    // the dialog's values.
    if (!is_filter(pending.kind) || taps.empty()) return STORE_REFUSED;
    if (add) return append_pending(designed_taps, &taps);
    int row = -1;
    aeffect_rec r = pending;
    if (unit >= 0 && unit < g_unit_count && aeffect_take_taps(r, taps) &&
        unit_aeffect_overwrite(g_unit_table[unit], d->row, r))
      row = d->row;
    // Runs whether or not the overwrite succeeded. When no taps were taken, extra is still the
    // null copied from pending, and freeing null does nothing.
    std::free(r.extra);
    return row;
  };
  dialog_report(action, d != nullptr, d != nullptr && d->ready == 1, take, store);
}

LRESULT Cunitaudiopanel::on_zarvmix_notify(WPARAM code, LPARAM argument) {
  if (code != ZARVMIX_NOTIFY_WPARAM) return 0;
  switch (argument) {
    case ZARVMIX_NOTIFY_LOAD: Invalidate(TRUE); break;
    case ZARVMIX_NOTIFY_SAVE: {
      const auto& fx = zarvaudiofx_binding;
      if (pending.kind != AEFFECT_SOUND_FX || fx.zarvmix_get == nullptr || unit < 0 || unit >= g_unit_count) break;
      stop_preview();
      zarvmix_param_rec block{};
      fx.zarvmix_get(&block);
      // The library's parameters sit in a local block, so they are attached to a copy. Attached to
      // pending, free_pending_block would later pass a stack address to std::free.
      aeffect_rec r = pending;
      r.extra = &block;
      r.extra_len = ZARVMIX_PARAM_BYTES;
      unit_rec& u = g_unit_table[unit];
      int row = -1;
      if (pending.fx_index == PENDING_NEW_SOUND_FX) {
        unit_sound_span span;
        r.fx_index = 0;
        if (unit_sound_span_of(unit, slot, span))
          row = unit_aeffect_append(u, r, span.first, span.end, span.start_byte, span.end_byte);
      } else if (pending.fx_index >= 0 && pending.fx_index < u.aeffect_count) {
        // An index from on_modify names the effect being changed. It is checked against the
        // present count, as the unit may have lost effects while the library's window was open.
        r.fx_index = pending.fx_index;
        if (unit_aeffect_overwrite(u, pending.fx_index, r)) row = pending.fx_index;
      }
      if (row >= 0) {
        fill_list(row);
        g_dirty = 1;
      }
      break;
    }
    case ZARVMIX_NOTIFY_PLAY:
      if (pending.kind == AEFFECT_SOUND_FX) start_preview();
      break;
    case ZARVMIX_NOTIFY_STOP: g_playing = 0; break;
    default: break;
  }
  return 0;
}

// ---- change, delete, move, edit -------------------------------------------------------------------

void Cunitaudiopanel::on_modify() {
  if (effect_list.GetItemCount() == 0 || g_playing == 1 || running(preview_thread) || !bound()) return;
  // Ends any earlier edit first, so the pointers assigned below do not replace a dialog that is
  // still open.
  end_edit();
  const int list_row = last_checked_row(effect_list);
  if (list_row < 0) return;
  const int r = cell_number(effect_list, list_row, 0), k = cell_number(effect_list, list_row, 1);
  if (r < 0 || k < 0 || unit >= g_unit_count || r >= g_unit_table[unit].aeffect_count) return;
  const aeffect_rec& e = g_unit_table[unit].aeffects[r];
  take_sound_file_format();
  // The kind picks the editor: 10 opens the volume dialog, 22 the filter dialog, and 30 the sound
  // effects library.
  if (k <= 19) {
    volume_dlg = open_dialog<Cvolumedlg>(k, 1, r);
    if (volume_dlg == nullptr) return;
    volume_dlg->preview_row = r;
    volume_dlg->param1 = e.p1;
    volume_dlg->param2 = e.p2;
    volume_dlg->param3 = e.p3;
    volume_dlg->range_length = record_range_length(slot, e);
    volume_dlg->ShowWindow(SW_SHOWNORMAL);
  } else if (k <= 29) {
    filter_dlg = open_dialog<Caudiofilterdlg>(k, 1, r);
    if (filter_dlg == nullptr) return;
    filter_dlg->param1 = e.p1;
    filter_dlg->param2 = e.p2;
    filter_dlg->param3 = e.p3;
    filter_dlg->range_length = record_range_length(slot, e);
    filter_dlg->ShowWindow(SW_SHOWNORMAL);
  } else {
    const auto& fx = zarvaudiofx_binding;
    pending = aeffect_rec{};
    pending.kind = AEFFECT_SOUND_FX;
    // Holds the effect's index instead of PENDING_NEW_SOUND_FX, which makes the library's save
    // notice overwrite this effect.
    pending.fx_index = r;
    pending.p1 = r;
    if (fx.zarvmix_init == nullptr || fx.zarvmix_set_dispmode == nullptr || fx.zarvmix_set_mainwnd == nullptr ||
        fx.zarvmix_set == nullptr || fx.zarvmix_setdisp == nullptr)
      return;
    fx.zarvmix_init(sample_rate, channels, 1);
    fx.zarvmix_set_dispmode(1);
    fx.zarvmix_set_mainwnd(m_hWnd);
    // Stored parameters are handed over only when the block has exactly the size of the library's
    // record; otherwise the cast would read a block of another layout.
    if (e.extra_len == ZARVMIX_PARAM_BYTES && e.extra != nullptr)
      fx.zarvmix_set(*static_cast<const zarvmix_param_rec*>(e.extra));
    fx.zarvmix_setdisp(1);
  }
}

void Cunitaudiopanel::on_delete() {
  if (effect_list.GetItemCount() == 0 || g_playing == 1 || running(preview_thread)) return;
  const int list_row = last_checked_row(effect_list);
  if (list_row < 0 || unit < 0 || unit >= g_unit_count) return;
  const int i = cell_number(effect_list, list_row, 0);
  char text[600];
  // Left limits the cell texts and snprintf cuts at the buffer's end, so a long effect name cannot
  // overrun the 600 bytes.
  std::snprintf(text, sizeof text, "确认删除FLV单元[%d] 音频调整序号[%d] 类型[%s] 时间[%s到%s秒]的音频调整(Y/N)", unit,
                i, effect_list.GetItemText(list_row, 2).Left(120).c_str(),
                effect_list.GetItemText(list_row, 3).Left(16).c_str(),
                effect_list.GetItemText(list_row, 4).Left(16).c_str());
  if (MessageBoxA(m_hWnd, text, "删除FLV编辑单元音频调整", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (!unit_aeffect_delete(g_unit_table[unit], i)) return;
  fill_list(0);
  g_dirty = 1;
}

void Cunitaudiopanel::on_up() {
  if (g_playing == 1 || running(preview_thread) || effect_list.GetItemCount() == 0 || !bound()) return;
  const int i = checked_row();
  // An index of 0 or -1 stops here, covering the first row and no checked row. Moving effect 3
  // swaps indices 2 and 3 and then checks row 2, so the mark follows the effect and the button can
  // be pressed again.
  if (i <= 0 || unit >= g_unit_count || !unit_aeffect_swap(g_unit_table[unit], i - 1, i)) return;
  fill_list(i - 1);
  g_dirty = 1;
}

void Cunitaudiopanel::on_down() {
  if (g_playing == 1 || running(preview_thread) || effect_list.GetItemCount() == 0 || !bound()) return;
  end_edit();
  const int i = checked_row();
  // The lower end is tested here, while the upper end is left to unit_aeffect_swap: a false result
  // leaves the list and g_dirty as they were.
  if (i < 0 || unit >= g_unit_count || !unit_aeffect_swap(g_unit_table[unit], i, i + 1)) return;
  fill_list(i + 1);
  g_dirty = 1;
}

void Cunitaudiopanel::on_edit_audio() {
  if (g_playing == 1 || running(preview_thread) || !bound()) return;
  end_edit();
  Caudioeditdlg window;
  window.slot_index = slot;
  window.unit_index = unit;
  window.row_number = checked_effect;
  window.video_file_index = file;
  window.sound_file_index = sound_file;
  window.sample_rate = sample_rate;
  window.channels = channels;
  // Modal, so the code below runs only after the window has closed. The list is rebuilt and the
  // project marked dirty only when the window reports a change.
  window.DoModal();
  if (window.changed == 1) {
    fill_list(-1);
    g_dirty = 1;
  }
  close_dialogs();
  free_taps();
}

// Goes through the main window and not through start_preview, which plays the pending record of an
// open dialog.
void Cunitaudiopanel::on_preview() { ::SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_PLAY_EFFECT, EFFECTPLAY_AUDIO); }

void Cunitaudiopanel::on_stop() { g_playing = 0; }

void Cunitaudiopanel::on_list_click(NMHDR*, LRESULT* result) {
  *result = 0;
  if (g_playing == 1 || effect_list.GetSelectedCount() < 1) return;
  check_last_selected_row(effect_list);
}

void Cunitaudiopanel::on_list_right_click(NMHDR*, LRESULT* result) {
  *result = 0;
  if (g_playing == 1 || g_unit_count < 1) return;
  // The clicked row is checked before the binding is requested, because bind_unit derives
  // checked_effect from the check mark. The binding is the panel's own, so it does not refill the
  // list and undo the mark.
  check_last_selected_row(effect_list);
  if (!request_binding()) return;
  end_edit();
  track_context_menu(IDR_UNIT_AUDIO_CONTEXT_MENU, this);
}

// ---- the preview ---------------------------------------------------------------------------------------

void Cunitaudiopanel::stop_preview() {
  if (preview_thread == nullptr) return;
  // A thread that has already finished is only joined, and the global g_playing is left alone.
  if (running(preview_thread)) {
    g_playing = 0;
    busy = 0;
  }
  platform_join_pumping(preview_thread);
}

void Cunitaudiopanel::start_preview() {
  // A preview that is ending is joined before the next one reads the state.
  if (running(preview_thread) && g_playing == 1) return;
  platform_join_pumping(preview_thread);
  if (unit < 0 || unit >= g_unit_count) return;
  preview_effect = pending_aeffect{};
  preview_effect.effect = pending;
  // The preview's copy drops the extra block, so it never shares ownership with pending. Filter
  // coefficients reach it through the taps pointers instead.
  preview_effect.effect.extra = nullptr;
  preview_effect.effect.extra_len = 0;
  if (is_filter(pending.kind) && !taps.empty()) {
    // Raw pointers into the panel's vectors: resizing or clearing those while the thread runs
    // would leave it reading freed memory, which is why free_taps joins first.
    preview_effect.taps = taps.data();
    preview_effect.tap_count = int(taps.size());
    preview_effect.left = history_left.data();
    preview_effect.right = history_right.data();
    // Clears the samples left by the previous run, so that each preview starts from silence.
    std::fill(history_left.begin(), history_left.end(), 0.0);
    std::fill(history_right.begin(), history_right.end(), 0.0);
  }
  // The preview runs over the unit's whole sound.
  unit_sound_span span;
  // Never below 1, even when the span is empty or cannot be found.
  preview_effect.range_length = unit_sound_span_of(unit, slot, span) ? std::max(span.length(), 1) : 1;
  preview_effect.rate = sample_rate;
  preview_effect.channels = channels;
  status_label_ = nullptr;
  if (slot >= 0 && slot < SLOT_CAPACITY && g_slot_table[slot].video_wnd != nullptr)
    status_label_ = ::GetDlgItem(g_slot_table[slot].video_wnd->m_hWnd, 1011);
  // Both flags are reset before the thread exists, so it cannot see values from an earlier run.
  busy = 0;
  paused = 0;
  DWORD id = 0;
  // If creation fails the handle is null, which running and stop_preview both treat as no preview.
  preview_thread = CreateThread(nullptr, 0, preview_thread_proc, this, 0, &id);
}

DWORD WINAPI Cunitaudiopanel::preview_thread_proc(LPVOID self) {
  // Runs on the worker thread. The job copies the indices and window handles but points at the
  // panel's own flags and preview_effect, so the panel must outlive the run.
  auto& p = *static_cast<Cunitaudiopanel*>(self);
  preview_job job;
  job.busy = &p.busy;
  job.paused = &p.paused;
  job.status_label = p.status_label_;
  job.unit = p.unit;
  job.file = p.file;
  job.window = p.m_hWnd;
  preview_pending_aeffect_run(job, p.preview_effect);
  return 0;
}

// The playback report enables the controls for state 2 and disables them for any other. The stop
// button stays usable in either case, so a running preview can still be ended.
void Cunitaudiopanel::enable_dialog_controls(BOOL on) {
  if (filter_dlg != nullptr && ::IsWindow(filter_dlg->m_hWnd)) {
    for (CWnd* w :
         std::initializer_list<CWnd*>{&filter_dlg->cancel_button, &filter_dlg->confirm_button, &filter_dlg->play_button,
                                      &filter_dlg->low_slider, &filter_dlg->high_slider})
      w->EnableWindow(on);
    filter_dlg->stop_button.EnableWindow(TRUE);
  }
  if (volume_dlg != nullptr && ::IsWindow(volume_dlg->m_hWnd)) {
    for (CWnd* w :
         std::initializer_list<CWnd*>{&volume_dlg->cancel_button, &volume_dlg->confirm_button, &volume_dlg->play_button,
                                      &volume_dlg->first_slider, &volume_dlg->second_slider})
      w->EnableWindow(on);
    volume_dlg->stop_button.EnableWindow(TRUE);
  }
}
