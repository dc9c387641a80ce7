/*
 * Fills a range picker with copies of a unit's frames and reports the range confirmed on it. Two
 * countings meet here: start_frame and end_frame are absolute frames of the source, while the
 * picker counts from the unit's first frame, so stored_selection and take_selection convert by
 * unit_first in opposite directions. The unit and slot indexes must be set before the page is
 * created, because OnInitDialog fills the picker from them.
 */
#include "videoedit/video_overlay_range.h"

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "project/edit_slots.h"
#include "project/project_tables.h"
#include "videoedit/range_positions.h"

#include "platform/dialog_template.h"

namespace {

constexpr DWORD OWNER_DRAWN_LIST = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;

const dialog_template_registration RANGE_PAGE_TEMPLATE{
    {IDD_SECOND_VIDEO_RANGE, "", WS_CHILD, 0, 0, 316, 108},
    {
        rc::ltext("原始视频显示精度", IDC_SECOND_RANGE_SCALE_LABEL, 3, 3, 66, 9),
        rc::combobox(IDC_SECOND_RANGE_SCALE, 109, 1, 78, 62, OWNER_DRAWN_LIST),
        rc::ltext("视频叠加在单元开始结束选择", IDC_SECOND_RANGE_CAPTION, 2, 19, 105, 8),
        rc::autocheckbox("编辑", IDC_SECOND_RANGE_EDIT, 111, 18, 30, 11, BS_PUSHLIKE),
        rc::autocheckbox("开始位置", IDC_SECOND_RANGE_START, 146, 18, 47, 11, BS_PUSHLIKE),
        rc::autocheckbox("结束位置", IDC_SECOND_RANGE_END, 198, 18, 47, 11, BS_PUSHLIKE),
        rc::pushbutton("确定", IDC_SECOND_RANGE_CONFIRM, 253, 17, 34, 13),
        rc::ltext("", IDC_SECOND_RANGE_FRAME, 2, 31, 311, 69, SS_SUNKEN),
    }};

const overlay_picker_ids RANGE_IDS{IDD_SECOND_VIDEO_RANGE, IDC_SECOND_RANGE_EDIT,    IDC_SECOND_RANGE_START,
                                   IDC_SECOND_RANGE_END,   IDC_SECOND_RANGE_CONFIRM, IDC_SECOND_RANGE_SCALE,
                                   IDC_SECOND_RANGE_FRAME};

}  // namespace

Cvideooverlayrange::Cvideooverlayrange() : Coverlaypickerpage(RANGE_IDS) {}
Cvideooverlayrange::~Cvideooverlayrange() = default;

// Gives 0 for an index outside the unit table, so the conversions then leave frame numbers
// unchanged.
int Cvideooverlayrange::unit_first() const {
  return unit_index >= 0 && unit_index < g_unit_count ? g_unit_table[unit_index].video_start : 0;
}

BOOL Cvideooverlayrange::OnInitDialog() {
  Coverlaypickerpage::OnInitDialog();
  scale_label_.SubclassDlgItem(IDC_SECOND_RANGE_SCALE_LABEL, this);
  caption_label_.SubclassDlgItem(IDC_SECOND_RANGE_CAPTION, this);
  for (Cskinlabel* l : {&scale_label_, &caption_label_}) l->set_text_colour(0xC42020).set_transparent(TRUE);
  fill_range_view();
  return TRUE;
}

// Searches a up to but not including b, clamped to the slot's list. Without a hit cur_frame keeps
// its value, so fill_range_view sets it to -1 first.
bool Cvideooverlayrange::find_first_frame(int a, int b) {
  if (slot_index < 0 || slot_index >= SLOT_CAPACITY) return false;
  const auto& v = g_slot_windows[slot_index].video.view.video;
  for (int i = std::max(a, 0); i < b && i < int(v.size()); ++i)
    if (v[std::size_t(i)].thumb_len != 0 && v[std::size_t(i)].thumb != nullptr) {
      cur_frame = i;
      return true;
    }
  return false;
}

void Cvideooverlayrange::fill_range_view() {
  create_picker();
  cur_frame = -1;
  const unit_rec* u = unit_index >= 0 && unit_index < g_unit_count ? &g_unit_table[unit_index] : nullptr;
  // With edit_mode 0 the range starts as the whole unit; otherwise the range written by the dialog
  // stays.
  if (edit_mode == 0 && u != nullptr) start_frame = u->video_start, end_frame = u->video_end;
  find_first_frame(start_frame, end_frame);
  if (u != nullptr && slot_index >= 0 && slot_index < SLOT_CAPACITY) {
    const range_view_data& source = g_slot_windows[slot_index].video.view;
    const int count = range_picker_frame_count(u->video_start, u->video_end, int(source.video.size()));
    frames.release_video();
    for (int i = 0; i < count; ++i) {
      // The entry copied by value still points at the clip window's picture. The picker's list
      // releases its own pictures, so it needs a separate block.
      vidx_entry_rec e = source.video[std::size_t(u->video_start + i)];
      if (e.thumb_len > 0 && e.thumb != nullptr) {
        auto* copy = new std::uint8_t[std::size_t(e.thumb_len)];
        std::copy(e.thumb, e.thumb + e.thumb_len, copy);
        e.thumb = copy;
      } else {
        e.thumb = nullptr, e.thumb_len = 0;
      }
      frames.video.push_back(e);
    }
  }
  // For a unit starting at frame 200, a range of 210 to 230 is selected as 10 to 30.
  frames.select(start_frame - unit_first(), end_frame - unit_first());
  fit_content();
}

void Cvideooverlayrange::stored_selection(int& start, int& end) const {
  start = start_frame - unit_first();
  end = end_frame - unit_first();
}

// The range and cur_frame are stored before the message goes out, because SendMessage runs the
// dialog's handler before it returns.
void Cvideooverlayrange::take_selection(int start, int end) {
  start_frame = start + unit_first();
  end_frame = end + unit_first();
  find_first_frame(start_frame, end_frame);
  if (dialog_hwnd != nullptr) ::SendMessageA(dialog_hwnd, WM_EDITCMD, CMD_EDIT_POSITION, 1);
}
