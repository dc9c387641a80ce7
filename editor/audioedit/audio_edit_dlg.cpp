/*
 * Runs the modal window that edits the audio effects of one unit. OnInitDialog copies the unit,
 * its frames and its effect list into the timeline view, so edits touch only that working copy;
 * finish(true) writes the list back to g_unit_table, while finish(false) leaves the table as it
 * was. Buttons, menu choices and WM_EDITCMD codes lead into shared methods such as add_effect and
 * zoom. The rows mirror the effect list with an offset of two, which layout_rows restores. The
 * preview reads the same data, so g_playing is cleared and the preview joined before any of it is
 * torn down.
 */
#include "audioedit/audio_edit_dlg.h"

#include "shared/command_codes.h"
#include "shared/command_dispatch.h"
#include "shared/resource.h"
#include "audioedit/audio_controls.h"
#include "project/codec_binding.h"
#include "project/edit_slots.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/flv_audio_wnd.h"
#include "views/my_scroll_view.h"

#include "controls/resources.h"

#include "platform/dialog_template.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

// The button bar over the row column and the timeline; the status line under them.
const dialog_template_registration AUDIO_EDIT_TEMPLATE{
    {IDD_AUDIO_EDIT, AUDIO_EDIT_CAPTION, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 520, 330},
    {
        rc::pushbutton("增加音量", IDC_AUDIO_EDIT_ADD_VOLUME, 8, 8, 58, 16),
        rc::pushbutton("增加滤波", IDC_AUDIO_EDIT_ADD_FILTER, 70, 8, 58, 16),
        rc::pushbutton("人声过滤", IDC_AUDIO_EDIT_ADD_VOICE_FILTER, 132, 8, 58, 16),
        rc::pushbutton("Quvel音效", IDC_AUDIO_EDIT_ADD_SOUND_EFFECT, 194, 8, 58, 16),
        rc::pushbutton("放大", IDC_AUDIO_EDIT_ZOOM_IN, 262, 8, 44, 16),
        rc::pushbutton("缩小", IDC_AUDIO_EDIT_ZOOM_OUT, 310, 8, 44, 16),
        rc::pushbutton("确认", IDC_AUDIO_EDIT_CONFIRM, 404, 8, 52, 16),
        rc::pushbutton("放弃", IDC_AUDIO_EDIT_CANCEL, 460, 8, 52, 16),
        rc::ltext("", IDC_AUDIO_EDIT_ROW_AREA, 4, 32, 116, 270),
        rc::ltext("", IDC_AUDIO_EDIT_TIMELINE_AREA, 124, 32, 392, 270),
        rc::ltext("", IDC_AUDIO_EDIT_STATUS, 4, 308, 512, 12),
        rc::ltext("", IDC_AUDIO_EDIT_BUTTON_BAR, 4, 4, 512, 24),
    }};

using audio_row = command_row<Caudioeditdlg>;

// Codes that change the working list wait while a preview runs only
// where the commands say so; every code is taken here.
const audio_row AUDIO_EDIT_COMMANDS[] = {
    {CMD_EDIT_SLOT_DATA_DONE, [](Caudioeditdlg& w, UINT, LPARAM) { w.slot_data_done(); }},
    {CMD_EDIT_RANGE_SLIDER, [](Caudioeditdlg& w, UINT, LPARAM a) { w.scroll_to_frame(int(a)); }},
    {CMD_EDIT_ADD_EFFECT,
     [](Caudioeditdlg& w, UINT, LPARAM a) {
       // The kind arrives as a bare message argument, so it is tested before use. The dialog's own
       // buttons and menus skip this test because they pass fixed kinds.
       if (audio_edit_addable_kind(int(a))) w.add_effect(int(a));
     }},
    {CMD_EDIT_ZOOM_IN, [](Caudioeditdlg& w, UINT, LPARAM) { w.zoom(+1); }},
    {CMD_EDIT_ZOOM_OUT, [](Caudioeditdlg& w, UINT, LPARAM) { w.zoom(-1); }},
    {CMD_EDIT_PREVIEW, [](Caudioeditdlg& w, UINT, LPARAM a) { w.preview_effect(int(a)); }},
    {CMD_EDIT_STOP, [](Caudioeditdlg&, UINT, LPARAM) { g_playing = 0; }},
    {CMD_EDIT_MOVE_UP, [](Caudioeditdlg& w, UINT, LPARAM a) { w.move_effect(int(a), -1); }},
    {CMD_EDIT_MOVE_DOWN, [](Caudioeditdlg& w, UINT, LPARAM a) { w.move_effect(int(a), +1); }},
    {CMD_EDIT_SEL_START,
     [](Caudioeditdlg& w, UINT, LPARAM a) {
       // The argument counts from the unit's first audio frame, while sel_start is kept in the
       // numbering of the whole source. With first_audio_frame 500, an argument of 20 is stored as
       // 520.
       w.view->sel_start = w.view->first_audio_frame + int(a);
       w.view->Invalidate(TRUE);
     }},
    {CMD_EDIT_SEL_END,
     [](Caudioeditdlg& w, UINT, LPARAM a) {
       w.view->sel_end = w.view->first_audio_frame + int(a);
       w.view->Invalidate(TRUE);
     }},
    {CMD_EDIT_DELETE, [](Caudioeditdlg& w, UINT, LPARAM a) { w.delete_effect(int(a)); }},
    {CMD_EDIT_MODIFY, [](Caudioeditdlg& w, UINT, LPARAM a) { w.modify_effect(int(a)); }},
    {CMD_EDIT_RANGE_CONFIRM, [](Caudioeditdlg& w, UINT, LPARAM a) { w.range_confirm(int(a)); }},
    {CMD_EDIT_RANGE_EDIT_ON, [](Caudioeditdlg& w, UINT, LPARAM a) { w.range_edit_on(int(a)); }},
    {CMD_EDIT_RANGE_EDIT_OFF, [](Caudioeditdlg& w, UINT, LPARAM a) { w.range_edit_off(int(a)); }},
    {CMD_EDIT_RANGE_START, [](Caudioeditdlg& w, UINT, LPARAM a) { w.range_start(int(a)); }},
    {CMD_EDIT_RANGE_START_IDLE, [](Caudioeditdlg& w, UINT, LPARAM) { w.view->start_marker = 0; }},
    {CMD_EDIT_RANGE_END, [](Caudioeditdlg& w, UINT, LPARAM a) { w.range_end(int(a)); }},
    {CMD_EDIT_RANGE_END_IDLE, [](Caudioeditdlg& w, UINT, LPARAM) { w.view->end_marker = 0; }},
    {CMD_EDIT_SHAPE_DIALOG, [](Caudioeditdlg& w, UINT, LPARAM a) { w.on_volume_dialog(a); }},
    {CMD_EDIT_EFFECT_DIALOG, [](Caudioeditdlg& w, UINT, LPARAM a) { w.on_filter_dialog(a); }},
    {CMD_EDIT_SCROLLED,
     [](Caudioeditdlg& w, UINT, LPARAM) {
       // The strips are placed by hand from the timeline's scroll position, so they would stay
       // behind the waveforms if they were not moved after a scroll.
       if (w.panel) w.panel->Invalidate(TRUE);
       w.move_strips();
     }},
};

// GetWindowRect answers in screen coordinates, so the result is converted before it can place a
// child of the same window. The control must exist, because the pointer from GetDlgItem is used
// directly.
RECT client_rect_of(CWnd& window, UINT id) {
  RECT r{};
  window.GetDlgItem(int(id))->GetWindowRect(&r);
  window.ScreenToClient(&r);
  return r;
}

// The pattern must hold exactly two floating-point conversions, start first. With %.2f, 2500 and
// 4000 ms read as 2.50 and 4.00.
std::string seconds_range(const char* pattern, int start_ms, int end_ms) {
  return text_printf(pattern, start_ms * 0.001, end_ms * 0.001);
}

}  // namespace

// The menu commands are caught as one numeric range, so the ids from ID_AFX_HIGH_PASS to
// ID_AFX_MIX must stay together. An id in that range also needs a row in on_add_command's table,
// or choosing it does nothing.
BEGIN_MESSAGE_MAP(Caudioeditdlg, Cskindialog)
ON_BN_CLICKED(IDC_AUDIO_EDIT_CANCEL, on_cancel_button)
ON_BN_CLICKED(IDC_AUDIO_EDIT_ZOOM_IN, on_zoom_in)
ON_BN_CLICKED(IDC_AUDIO_EDIT_ZOOM_OUT, on_zoom_out)
ON_BN_CLICKED(IDC_AUDIO_EDIT_CONFIRM, on_confirm)
ON_BN_CLICKED(IDC_AUDIO_EDIT_ADD_SOUND_EFFECT, on_add_sound_effect)
ON_BN_CLICKED(IDC_AUDIO_EDIT_ADD_VOICE_FILTER, on_add_voice_filter)
ON_COMMAND_RANGE(ID_AFX_HIGH_PASS, ID_AFX_MIX, on_add_command)
ON_MESSAGE(WM_EDITCMD, on_editcmd)
ON_MESSAGE(0x2009, on_zarvmix_notify)
ON_WM_DESTROY()
END_MESSAGE_MAP()

Caudioeditdlg::Caudioeditdlg(CWnd* parent) : Cskindialog(IDD_AUDIO_EDIT, parent) {
  // The close box takes the same path as the cancel button and so drops the edits. In the layout
  // callback maximised_ has to be set before layout_window, which reads it to choose the size.
  buttons_ = skin_button_set::resizable();
  buttons_.on_close = [this] { on_cancel_button(); };
  buttons_.on_layout = [this](bool maximised) {
    maximised_ = maximised ? 1 : 0;
    layout_window();
  };
}

// After a normal close, finish and OnDestroy have already joined the preview, so join_preview must
// accept being called again with nothing left to wait for.
Caudioeditdlg::~Caudioeditdlg() { join_preview(); }

// The timeline and the panel are views: they delete themselves with their windows.
void Caudioeditdlg::OnDestroy() {
  // The stop flag is cleared before the join, so the wait is for a preview that has been told to
  // end. WM_DESTROY reaches a parent before its children are destroyed, so the views still exist
  // while the preview winds down. The null pointers afterwards make late calls to on_editcmd,
  // layout_rows and layout_window return early.
  g_playing = 0;
  join_preview();
  close_parameter_dialogs();
  rows.clear();
  view = nullptr;
  panel = nullptr;
  Cskindialog::OnDestroy();
}

// Binds the buttons and the two labels to their members. The row and timeline areas are not bound:
// they only mark out rectangles, which OnInitDialog reads before hiding them.
void Caudioeditdlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_AUDIO_EDIT_STATUS, status_label);
  DDX_Control(dx, IDC_AUDIO_EDIT_BUTTON_BAR, frame_label);
  DDX_Control(dx, IDC_AUDIO_EDIT_CANCEL, cancel_button);
  DDX_Control(dx, IDC_AUDIO_EDIT_CONFIRM, confirm_button);
  DDX_Control(dx, IDC_AUDIO_EDIT_ZOOM_OUT, zoom_out_button);
  DDX_Control(dx, IDC_AUDIO_EDIT_ZOOM_IN, zoom_in_button);
  DDX_Control(dx, IDC_AUDIO_EDIT_ADD_FILTER, add_filter_button);
  DDX_Control(dx, IDC_AUDIO_EDIT_ADD_VOICE_FILTER, add_voice_button);
  DDX_Control(dx, IDC_AUDIO_EDIT_ADD_SOUND_EFFECT, add_sound_effect_button);
  DDX_Control(dx, IDC_AUDIO_EDIT_ADD_VOLUME, add_volume_button);
}

// The index r counts effects, not rows: effect 0 is shown by rows[2]. An index outside the list,
// or a call without a view, gives an empty string.
std::string Caudioeditdlg::kind_name(int r) const {
  if (view == nullptr || r < 0 || r >= view->effects.count()) return "";
  return aeffect_kind_name(view->effects[r].kind);
}

// Needs a live view. A zoom of 1 is normal size and has its own wording; above that the title
// shows zoom - 1, so zoom 3 reads as [2]. The path follows the kind of sound source, and times go
// from milliseconds to seconds, 1500 becoming 1.50.
std::string Caudioeditdlg::title_text() const {
  const unit_rec& u = view->unit_copy;
  const char* path = u.sound_kind == AUDIOSRC_MP3 ? u.mp3_path : u.source_path;
  if (view->zoom == 1)
    return text_printf("FLV编辑单元%d 正常大小显示 音频编辑%s[%.2f 到%.2f秒]", row_number, path,
                       u.audio_start_ms * 0.001, u.audio_end_ms * 0.001);
  return text_printf("FLV编辑单元%d 放大[%d]倍 音频编辑%s[%.2f 到%.2f秒]", row_number, view->zoom - 1, path,
                     u.audio_start_ms * 0.001, u.audio_end_ms * 0.001);
}

void Caudioeditdlg::set_status(const std::string& text) {
  status_label.SetWindowText(text.c_str());
  status_label.Invalidate(TRUE);
}

// Returns a borrowed pointer and a count, not a copy, so the result must not be kept past a change
// to the slot's audio array. A slot index out of range gives an empty source, which the clamps in
// OnInitDialog turn into zero chunks.
audio_range_source Caudioeditdlg::range_source() const {
  if (slot_index < 0 || slot_index >= SLOT_CAPACITY) return {};
  const auto& audio = g_slot_windows[slot_index].audio.view.audio;
  return {audio.data(), int(audio.size())};
}

BOOL Caudioeditdlg::OnInitDialog() {
  // The base class goes first because its initialisation runs DoDataExchange, and the labels and
  // buttons set up below must already be attached to their controls.
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  frame_label.set_back_colour(g_ui_color);
  status_label.set_back_colour(g_ui_color).set_text_colour(0).set_font_size(12).set_font_3d(TRUE, 0);
  status_label.SetWindowText(AUDIO_EDIT_WELCOME);

  // Holds what differs between the buttons; the sizes and flags they share are given once in the
  // loop below.
  struct face {
    Cskinbutton* button;
    UINT icon;
    const char* tooltip;
    COLORREF text;
    short offset;
  };
  for (const face& f : {face{&add_volume_button, IDI_ADD_VOLUME, "增加音频音量效果调整", 0x000000, 10},
                        face{&add_voice_button, IDI_ADD_VOICE_FILTER, "增加音频人声过滤效果调整", 0x000000, 10},
                        face{&add_filter_button, IDI_ADD_FILTER, "增加音频过滤效果调整", 0x000000, 10},
                        face{&add_sound_effect_button, IDI_ADD_SOUND_EFFECT, "增加音频Quvel音效调整", 0x000000, 10},
                        face{&zoom_in_button, IDI_ZOOM_IN, "放大波形显示效果", 0x200000, 10},
                        face{&zoom_out_button, IDI_ZOOM_OUT, "减小波形显示效果", 0x200000, 40},
                        face{&confirm_button, IDI_CONFIRM, "确认并返回编辑的音频效果", 0x200000, 10},
                        face{&cancel_button, IDI_CANCEL, "放弃编辑的音频效果并返回", 0x200000, 10}}) {
    audio_button_face(*f.button, f.icon, f.tooltip, f.text, 7, 8, 7);
    f.button->offset_colour(SKINBTN_COLOUR_HOT_BACK, f.offset, FALSE);
    // Dark captions over the dark gradient stay readable with a light outline.
    f.button->text_effect = SKINBTN_TEXT_LIGHT_OUTLINE;
  }
  // These two buttons have no click entry in the message map. Their menus are given this window's
  // handle, and the effect commands come in through on_add_command.
  add_volume_button.set_menu(IDR_AUDIO_VOLUME, m_hWnd, TRUE, 0, 16, 16, 0xFF00FF, FALSE);
  add_filter_button.set_menu(IDR_AUDIO_FILTERS, m_hWnd, TRUE, 0, 16, 16, 0xFF00FF, FALSE);

  // The timeline over its area.
  timeline_rect_ = client_rect_of(*this, IDC_AUDIO_EDIT_TIMELINE_AREA);
  confirm_rect_ = client_rect_of(*this, IDC_AUDIO_EDIT_CONFIRM);
  panel_rect_ = client_rect_of(*this, IDC_AUDIO_EDIT_ROW_AREA);
  GetDlgItem(IDC_AUDIO_EDIT_TIMELINE_AREA)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_AUDIO_EDIT_ROW_AREA)->ShowWindow(SW_HIDE);
  view = new audioeditoutview;
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, timeline_rect_, this, IDC_AUDIO_TIMELINE);
  view->SetScrollSizes(MM_TEXT, SIZE{100, 10});
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // A positive lfHeight sets the cell height. The same LOGFONT later makes the panel's first font,
  // so a change here alters both.
  font.lfHeight = 12;
  view->font.CreateFontIndirect(&font);
  // This device context stays held while the window is open; finish gives it back while the view's
  // window still exists.
  view->kept_dc = ::GetDC(view->m_hWnd);
  view->owner = m_hWnd;
  view->unit_index = unit_index;
  view->slot_index = slot_index;
  view->row_number = row_number;
  view->zoom = 1;
  view->sample_rate = sample_rate;
  view->channels = channels;

  // The unit: its frames with private copies of their payloads, its
  // pictures, and the working copy of its effects.
  const bool unit_ok = unit_index >= 0 && unit_index < g_unit_count;
  // With an index outside the table nothing is copied and the effect list gets no entries. finish
  // repeats the same range test before it writes back.
  if (unit_ok) view->unit_copy = g_unit_table[unit_index];
  unit_rec& u = view->unit_copy;
  // The struct assignment copied pointers to effect arrays that belong to the table. They are
  // cleared so that the copy does not share them, which is why the working list below is filled
  // from the table entry and not from u.
  u.aeffects = nullptr;
  u.aeffect_count = 0;
  u.veffects = nullptr;
  u.veffect_count = 0;
  if (unit_ok) view->effects.copy_from(g_unit_table[unit_index]);
  const audio_range_source src = range_source();
  // The stored range may reach past the frames the slot now holds. The end is clamped from first
  // upward, so the range cannot turn negative: a start of 120 and an end of 900 over 500 frames
  // give 120 to 500.
  const int first = std::clamp(u.audio_start, 0, src.count), end = std::clamp(u.audio_end, first, src.count);
  for (int a = first; a < end; ++a) {
    aidx_entry_rec e = src.entries[a];
    // The entry was copied with its pointers, which still refer to the source's buffers. Clearing
    // them first means a frame without a payload ends up with null and length 0, the state the
    // extraction test below looks for.
    e.levels_left = e.levels_right = nullptr;
    e.level_count = 0;
    e.data = nullptr;
    e.data_len = 0;
    const aidx_entry_rec& from = src.entries[a];
    if (from.data != nullptr && from.data_len > 0) {
      e.data = new std::uint8_t[std::size_t(from.data_len)];
      std::memcpy(e.data, from.data, std::size_t(from.data_len));
      e.data_len = from.data_len;
    }
    view->chunks.push_back(e);
  }
  if (slot_index >= 0 && slot_index < SLOT_CAPACITY) {
    const auto& frames = g_slot_windows[slot_index].video.view.video;
    // Same clamping as for the sound, so an outdated range yields fewer pictures instead of
    // reading past the array.
    const int vf = std::clamp(u.video_start, 0, int(frames.size()));
    const int ve = std::clamp(u.video_end, vf, int(frames.size()));
    for (int f = vf; f < ve; ++f) {
      vidx_entry_rec v = frames[std::size_t(f)];
      v.thumb = nullptr;
      v.thumb_len = 0;
      const vidx_entry_rec& from = frames[std::size_t(f)];
      if (from.thumb != nullptr && from.thumb_len > 0) {
        v.thumb = new std::uint8_t[std::size_t(from.thumb_len)];
        std::memcpy(v.thumb, from.thumb, std::size_t(from.thumb_len));
        v.thumb_len = from.thumb_len;
      }
      view->video.push_back(v);
    }
  }
  view->first_video_frame = u.video_start;
  view->video_start_ms = u.video_start_ms;
  // This is the clamped start, so chunk i of the view is source frame first + i. The selection
  // commands add to this same base.
  view->first_audio_frame = first;
  view->first_chunk_ms = view->chunks.empty() ? 0u : unsigned(view->chunks.front().time_ms);
  view->progress_caption = text_printf("FLV编辑单元[%d]音频数据", unit_index);

  // Sound not yet extracted: the source audio window decodes it and answers with CMD_EDIT_SLOT_DATA_DONE.
  const int n = int(view->chunks.size());
  // Only the first three chunks are sampled, and a unit with three or fewer never asks for
  // extraction. The requester is set before the extraction starts, so the answer has a window to
  // go to.
  if (n > 3 && std::none_of(view->chunks.begin(), view->chunks.begin() + 3,
                            [](const aidx_entry_rec& e) { return e.data != nullptr && e.data_len > 0; })) {
    if (slot_index >= 0 && slot_index < SLOT_CAPACITY && g_slot_table[slot_index].audio_wnd != nullptr) {
      Cflvaudiownd* source = g_slot_table[slot_index].audio_wnd;
      source->requester = m_hWnd;
      source->start_audio_extract();
    }
  }
  view->build_levels(0, n, -1, false);
  view->update_scroll_size();
  SetWindowText(text_printf("FLV编辑单元%d 放大[%d]倍 音频编辑%s[%.2f 到%.2f秒]", row_number, view->zoom - 1,
                            u.sound_kind == AUDIOSRC_MP3 ? u.mp3_path : u.source_path, u.audio_start_ms * 0.001,
                            u.audio_end_ms * 0.001)
                    .c_str());

  // The panel must exist before the first create_row_strip call, since the strips are created as
  // its children.
  panel = new myscrollview;
  panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE, panel_rect_, this, 2004);
  panel->SetScrollSizes(MM_TEXT, SIZE{100, 100});
  panel->first_font.CreateFontIndirect(&font);
  LOGFONTA big{};
  big.lfHeight = 24;
  big.lfWeight = FW_BOLD;
  std::snprintf(big.lfFaceName, sizeof big.lfFaceName, "%s", "楷体_GB2312");
  panel->second_font.CreateFontIndirect(&big);
  panel->load_bitmap(IDB_SKIN_BACKGROUND);
  panel->background_colour = g_ui_color;

  // The rows: video range, unprocessed sound, one per effect.
  rows.resize(2);
  // The first two rows are fixed. layout_rows sizes the vector to the effect count plus two, so
  // they survive when effects are deleted.
  rows[0].colour = 0xE85C19;
  rows[0].kind = FXRANGE_ROW_VIDEO;
  rows[0].y = 28;
  create_row_strip(rows[0], "视频显示窗口", seconds_range("FLV [%.2f到%.2f秒]", u.video_start_ms, u.video_end_ms), 64);
  rows[1].colour = audio_stage_colour(0);
  rows[1].kind = FXRANGE_ROW_SOUND;
  rows[1].y = 108;
  create_row_strip(rows[1], "原始音频波形显示",
                   seconds_range(u.sound_kind == AUDIOSRC_MP3 ? "MP3 [%.2f到%.2f秒]" : "FLV [%.2f到%.2f秒]",
                                 int(u.audio_start_ms), int(u.audio_end_ms)),
                   64);
  layout_rows(-1);
  return TRUE;
}

// Creates the strip on the first call and afterwards only moves and relabels it, so it can be
// called again for a row already on screen. The panel must exist, and timeline_rect_ must already
// be measured.
void Caudioeditdlg::create_row_strip(audio_row_record& rec, const char* caption, const std::string& info, int height) {
  if (!rec.strip) {
    rec.strip = std::make_unique<Cfxrangedlg>();
    // Colour and kind are handed over only at creation. That holds after effects are reordered
    // because both depend on the row's position and not on the effect shown there.
    rec.strip->row_colour = rec.colour;
    rec.strip->row_kind = rec.kind;
    rec.strip->row_index = rec.row_index;
    rec.strip->owner = m_hWnd;
    rec.strip->Create(IDD_FX_RANGE, panel);
  }
  Cfxrangedlg& s = *rec.strip;
  s.row_index = rec.row_index;
  s.owner = m_hWnd;
  // The strip fills the space left of the timeline less a margin of 6, and never gets narrower
  // than 40. A timeline starting at x = 186 gives a width of 180.
  const int W = std::max(40, int(timeline_rect_.left) - 6);
  const int sy = view ? view->GetScrollPosition().y : 0;
  s.MoveWindow(0, rec.y - sy, W, height);
  s.caption_label.SetWindowText(caption);
  // An empty info string leaves the label's text as it is, so layout_rows can refresh a caption
  // without wiping the range shown on an effect row.
  if (!info.empty()) s.info_label.SetWindowText(info.c_str());
  // Slider positions count chunks of this unit, from 0 up to and including the chunk count. The
  // view is used unchecked because effect rows come only from layout_rows, which returns early
  // without one.
  if (rec.kind == FXRANGE_ROW_EFFECT) s.slider.SetRange(0, int(view->chunks.size()), TRUE);
  s.ShowWindow(SW_SHOW);
}

// Rebuilds the effect rows from the view's effect list, so it has to run after effects are added,
// removed or reordered. Strips belong to positions: after a deletion the last strip goes and the
// others take the captions of the effects that moved up.
void Caudioeditdlg::layout_rows(int) {
  if (view == nullptr) return;
  if (panel) panel->Invalidate(TRUE);
  const int count = view->effects.count();
  // Strips of rows that are gone go with them.
  if (int(rows.size()) > count + 2) rows.resize(std::size_t(count) + 2);
  rows.resize(std::size_t(count) + 2);
  move_strips();
  for (int r = 0; r < count; ++r) {
    audio_row_record& rec = rows[std::size_t(r) + 2];
    // y is a position in the scrolled content, not on screen; the scroll offset is subtracted when
    // the strip is placed. Effect 0 sits at 194, and later ones follow in steps of
    // AUDIO_ROW_HEIGHT.
    rec.y = 194 + AUDIO_ROW_HEIGHT * r;
    rec.kind = FXRANGE_ROW_EFFECT;
    rec.x = 0;
    rec.row_index = r;
    // Colour 0 belongs to the unprocessed sound, so effect r takes colour r + 1.
    rec.colour = audio_stage_colour(r + 1);
    if (rec.strip) rec.strip->row_index = r;
    create_row_strip(rec, aeffect_kind_name(view->effects[r].kind), "", 88);
    rec.strip->set_mode(FXRANGE_MODE_FIXED);
    rec.strip->Invalidate(TRUE);
  }
}

// Places existing strips from their content position less the scroll offset: a row at y = 194 with
// the timeline scrolled by 100 lands at 94. The heights 64 and 88 must match those passed to
// create_row_strip, or strips would change size on the first scroll.
void Caudioeditdlg::move_strips() {
  const int sy = view ? view->GetScrollPosition().y : 0;
  const int W = std::max(40, int(timeline_rect_.left) - 6);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].strip) rows[i].strip->MoveWindow(0, rows[i].y - sy, W, i < 2 ? 64 : 88);
}

void Caudioeditdlg::layout_window() {
  if (view == nullptr) return;
  // Works on a copy, so timeline_rect_ keeps the size measured at start and restoring the window
  // returns to it. On a 1920 by 1080 screen the maximised timeline ends at x = 1908 and y = 1032,
  // with the status line directly below.
  RECT t = timeline_rect_;
  if (maximised_) {
    const int ws = GetSystemMetrics(SM_CXSCREEN), hs = GetSystemMetrics(SM_CYSCREEN);
    t.right = ws - 12;
    t.bottom = hs - 48;
  }
  view->MoveWindow(t.left, t.top, t.right - t.left, t.bottom - t.top);
  if (panel) panel->MoveWindow(6, t.top, std::max(10, int(t.left) - 6), t.bottom - t.top);
  status_label.MoveWindow(6, t.bottom, t.right - 8, 20);
  move_strips();
  Invalidate(TRUE);
}

// The handlers in the table use w.view without testing it, so this check protects them when a
// message arrives after OnDestroy has cleared the pointer.
LRESULT Caudioeditdlg::on_editcmd(WPARAM code, LPARAM argument) {
  if (view == nullptr) return 0;
  dispatch_command(std::span<const audio_row>(AUDIO_EDIT_COMMANDS), *this, UINT(code), argument, false);
  return 0;
}

void Caudioeditdlg::on_zoom_in() { zoom(+1); }
void Caudioeditdlg::on_zoom_out() { zoom(-1); }
void Caudioeditdlg::on_add_sound_effect() { add_effect(AEFFECT_SOUND_FX); }
void Caudioeditdlg::on_add_voice_filter() { add_effect(AEFFECT_VOICE_FILTER); }

// Maps a menu id to its effect kind. An id without an entry adds nothing.
void Caudioeditdlg::on_add_command(UINT id) {
  static constexpr std::pair<UINT, int> KINDS[] = {
      {ID_AFX_HIGH_PASS, AEFFECT_HIGH_PASS}, {ID_AFX_LOW_PASS, AEFFECT_LOW_PASS},
      {ID_AFX_BAND_PASS, AEFFECT_BAND_PASS}, {ID_AFX_BAND_STOP, AEFFECT_BAND_STOP},
      {ID_AFX_VOLUME, AEFFECT_VOLUME},       {ID_AFX_FADE_IN, AEFFECT_FADE_IN},
      {ID_AFX_FADE_OUT, AEFFECT_FADE_OUT},   {ID_AFX_BALANCE, AEFFECT_BALANCE},
      {ID_AFX_SWAP, AEFFECT_SWAP},           {ID_AFX_MIX, AEFFECT_MIX}};
  for (auto [command, kind] : KINDS)
    if (command == id) add_effect(kind);
}

// Any answer but Yes returns to the window with the working copy and a running preview untouched.
void Caudioeditdlg::on_confirm() {
  if (MessageBoxA(m_hWnd, AUDIO_EDIT_CONFIRM_TEXT, AUDIO_EDIT_CONFIRM_CAPTION, MB_YESNO) != IDYES) return;
  finish(true);
}

void Caudioeditdlg::on_cancel_button() { finish(false); }

// Enter and Escape do not end the window: only its buttons and close box do.
void Caudioeditdlg::OnOK() {}
void Caudioeditdlg::OnCancel() { finish(false); }

void Caudioeditdlg::finish(bool confirmed) {
  // The preview reads the unit and the views: it ends before anything changes.
  g_playing = 0;
  join_preview();
  // Only the effect list goes back to the table; the copied frames and unit fields are not
  // written. The write must come before EndDialog, as the list lives in the view.
  if (confirmed && view != nullptr && unit_index >= 0 && unit_index < g_unit_count) {
    view->effects.write_to(g_unit_table[unit_index]);
    g_dirty = 1;
  }
  close_parameter_dialogs();
  free_taps();
  auto& fx = zarvaudiofx_binding;
  // The binding is a function pointer that may be null, so it is tested before the call.
  if (fx.zarvmix_setdisp) fx.zarvmix_setdisp(0);
  for (audio_row_record& r : rows)
    if (r.strip) r.strip->ShowWindow(SW_HIDE);
  // The windows are destroyed while their strip objects still exist; clearing the rows then frees
  // the objects.
  for (audio_row_record& r : rows)
    if (r.strip) r.strip->DestroyWindow();
  rows.clear();
  // A context from GetDC has to be released against the same window, so this comes before
  // EndDialog lets the view be destroyed. Setting it to null prevents a second release.
  if (view != nullptr && view->kept_dc != nullptr) {
    ::ReleaseDC(view->m_hWnd, view->kept_dc);
    view->kept_dc = nullptr;
  }
  // The dialog result is IDOK on both paths, so a caller has to read changed to tell confirmed
  // from abandoned. EndDialog only ends the modal loop; OnDestroy runs later, when the window
  // goes.
  changed = confirmed ? 1 : 0;
  EndDialog(IDOK);
}
