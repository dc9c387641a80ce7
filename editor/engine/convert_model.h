// The conversion dialog's rules without its window: the output-type and
// display-mode lists, the status texts of the range, where the frame entries
// come from (an open source window's view of the same file, else the file's
// index files), the scroll width per display mode, the values handed back
// when the user converts, and the output settings that a change of the type
// list touches, kept so that giving up leaves them as they were.
#pragma once

#include "engine/convert_render.h"
#include "project/edit_slots.h"

#include <optional>
#include <string>

// The output-type list's rows are the output types' rows (output_types.h).
const char* convert_type_text(int row);
// The display-mode list (the range view's scales, in order).
extern const char* const CONVERT_SCALE_TEXTS[3];

// The status line's patterns (start, end and length of a range in seconds).
constexpr const char* TEXT_CONVERT_IMPORT_ERROR = "FLV视频导入错误";
constexpr const char* TEXT_CONVERT_CHOOSE = "选择转换FLV视频 开始时间%.2f秒 结束时间%.2f秒 总计%.2f秒";
constexpr const char* TEXT_CONVERT_EDIT_ON = "开始编辑转换FLV视频 开始时间%.2f秒 结束时间%.2f秒 总计%.2f秒";
constexpr const char* TEXT_CONVERT_EDIT_OFF = "取消编辑转换FLV视频 开始时间%.2f秒 结束时间%.2f秒 总计%.2f秒";
constexpr const char* TEXT_CONVERT_PICK_START = "选择转换FLV视频开始位置 开始时间%.2f秒 结束时间%.2f秒 总计%.2f秒";
constexpr const char* TEXT_CONVERT_PICK_END = "选择转换FLV视频结束位置 开始时间%.2f秒 结束时间%.2f秒 总计%.2f秒";
constexpr const char* TEXT_CONVERT_CONFIRMED = "确认转换FLV视频 开始时间%.2f秒 结束时间%.2f秒 总计%.2f秒";

// The pattern filled with the times of entries start and end (clamped to the entries).
std::string convert_range_text(const char* pattern, const range_view_data& view, int start, int end);

// The file of the file list that the dialog converts: the first record of
// a video kind (above 10) with this path; -1 when there is none.
int convert_file_of(const char* path);
// The slot in use whose video view shows this path's frames; -1 when none.
int convert_slot_of(const char* path);

// Fills the view with the file's frame entries and configurations: copies
// of an open slot's (thumbnails included), else the file's video index and
// the AAC configuration at the end of its audio index. The selection
// becomes the whole file. 0, or -1 when an index file cannot be read (the
// view keeps what it had loaded so far).
int convert_load_entries(const char* path, range_view_data& view);

// The largest frame time of the view's entries.
int convert_largest_ms(const range_view_data& view);
// The scroll width of the view for a display mode; largest_ms is what the
// fine extraction measured (0 before it ran: the entries' largest time).
int convert_scroll_width(const range_view_data& view, int mode, int largest_ms);

// What "转换" hands back for the confirmed range [start, end] of file
// `file`: the positions of the key frame at or before start, of start and
// of end, start's time, and the view's configurations. None when the range
// has fewer than seven frames.
std::optional<convert_range> convert_accept(int file, const range_view_data& view, int start, int end);

// Entries of an extraction's result put into a view (copies, thumbnails
// and the AVC configuration included); the selection stays where it was
// when the count did not change.
void convert_take_entries(range_view_data& view, const vidx_file& from);

// The output settings that a change of the type list sets (the type, the
// size and sound the settings summary chooses, the MPEG sound forced on).
struct convert_output_snapshot {
  int output_mode = 0, out_width = 0, out_height = 0, out_rate = 0, out_channels = 0;
  int audio_channels = 0, audio_sample_rate = 0, mp3_encode_type = 0, mp3_audio_mode = 0, mp3_cbr_rate = 0;
  static convert_output_snapshot take();
  void restore() const;
};

// The type list changed to row: the output type follows it; the settings summary.
std::string convert_choose_row(int row);
