/*
 * Holds the text overlay's rules that need no window. Typed UTF-8 text is checked against the GBK
 * limit, and text_composite lays the finished picture into a frame. textover_record packs the
 * dialog's values into a stored record, and textover_values_of unpacks them again, so a field
 * changed in one must be changed in the other. The name lists are indexed by enum value, which
 * ties their order to the stored numbers.
 */
#include "videoedit/text_overlay_values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gbk.h"
#include "videoedit/overlay_placement.h"

std::vector<const char*> text_valign_names() { return {"垂直距中模式", "垂直向上模式", "垂直向下模式"}; }
std::vector<const char*> text_motion_names() {
  return {"无运动模式", "水平左移模式", "水平拉幕模式", "水平百页窗模式"};
}
// The index is the TEXTALPHA value that pattern_is_green switches on, so a new name belongs at the
// end.
std::vector<const char*> text_alpha_names() {
  return {"背景不透明", "背景25%透明", "背景半透明", "背景75%透明", "背景完全透明"};
}
std::vector<const char*> text_fx_names() {
  return {"平面字体色", "渐变亮色字体", "渐变暗色字体", "中间亮色字体", "中间暗色字体"};
}
// Follows TEXTBACKFX, which has one code more than TEXTFX: the bar at index 5.
std::vector<const char*> text_backfx_names() {
  return {"平面色块背景", "渐变亮色块背景", "渐变暗色块背景", "中间亮色块背景", "中间暗色块背景", "水平立体色块背景"};
}

// The limit counts GBK bytes, not characters. A Chinese character takes two, so 255 of them (510
// bytes) pass and 256 (512 bytes) are too long.
int text_check(const std::string& text) {
  if (text.empty()) return TEXTCHECK_EMPTY;
  const std::optional<std::string> stored = gbk::from_utf8(text);
  if (!stored) return TEXTCHECK_NOT_GBK;
  if (stored->size() > static_cast<std::size_t>(TEXT_MAX_BYTES)) return TEXTCHECK_TOO_LONG;
  return TEXTCHECK_OK;
}

// Gives null for a result it does not know as well. The 511 in the message repeats TEXT_MAX_BYTES
// and has to change with it.
const char* text_check_message(int result) {
  if (result == TEXTCHECK_EMPTY) return "文字编辑框无内容，请输入文字";
  if (result == TEXTCHECK_TOO_LONG) return "文字太长，请不要超过511个字节";
  if (result == TEXTCHECK_NOT_GBK) return "文字中有不能保存的字符，请换用其它文字";
  return nullptr;
}

namespace {

// The first character of UTF-8 text at i and its length in bytes (1 for a byte that starts none).
std::size_t utf8_length_at(const std::string& s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the string is shortened to what is left, so the caller's
  // index cannot pass the end.
  return std::min(n, s.size() - i);
}

}  // namespace

// Converts character by character, so one that GBK lacks is dropped without losing the rest. With
// a field of 4 bytes the first Chinese character fits (0 + 2 + 1 = 3) and the second does not (2 +
// 2 + 1 = 5); the loop then stops, so no later, shorter character slips in.
std::string text_field_of(const std::string& utf8, std::size_t field_size) {
  std::string stored;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = utf8_length_at(utf8, i);
    const std::optional<std::string> ch = gbk::from_utf8(std::string_view(utf8).substr(i, n));
    i += n;
    if (!ch) continue;
    if (stored.size() + ch->size() + 1 > field_size) break;
    stored += *ch;
  }
  return stored;
}

std::string text_of_field(const char* field, std::size_t field_size) {
  // strnlen stops at the field's end, so a field filled without a terminator is still read within
  // its bounds.
  const std::string_view stored(field, strnlen(field, field_size));
  return gbk::stored_to_utf8(stored).value_or(std::string());
}

void text_composite(Crgbimage& frame, const Crgbimage& text, int rx, int ry, int rw, int rh, int valign) {
  if (text.width < 1 || text.height < 1 || rw < 1 || rh < 1) return;
  const int th = text.height;
  int from = 0, to = 0, rows = 0;  // picture row, rectangle row, row count
  // A 40-row picture in a 100-row rectangle starts at row 30 when centred and at row 60 at the
  // bottom. A 120-row picture loses 10 rows at each end when centred, its last 20 at the top
  // setting and its first 20 at the bottom setting.
  switch (valign) {
    case TEXTVALIGN_CENTRE:
      if (rh < th)
        from = (th - rh) / 2, rows = rh;
      else
        to = (rh - th) / 2, rows = th;
      break;
    case TEXTVALIGN_TOP: rows = std::min(th, rh); break;
    case TEXTVALIGN_BOTTOM:
      if (rh < th)
        from = th - rh, rows = rh;
      else
        to = rh - th, rows = th;
      break;
    // An alignment outside the enum draws nothing.
    default: return;
  }
  const int cols = std::min(text.width, rw);
  for (int r = 0; r < rows; ++r) {
    const int fy = ry + to + r;
    if (fy < 0 || fy >= frame.height) continue;
    const BYTE* src = text.row(from + r);
    for (int c = 0; c < cols; ++c) {
      const int fx = rx + c;
      if (fx < 0 || fx >= frame.width || is_transparent_green(src + 3 * c)) continue;
      std::memcpy(frame.pixel(fx, fy), src + 3 * c, 3);
    }
  }
}

veffect_rec textover_record(const textover_values& v, int picture_w, int picture_h, const std::uint8_t* rows,
                            int bytes) {
  // Zeroing the record supplies the terminators: text_field_of leaves at least one byte of the
  // field free, and the copies below write no terminator.
  veffect_rec e{};
  e.kind = VEFFECT_TEXT;
  const std::string face = text_field_of(v.font_face, sizeof e.reserved_4);
  std::memcpy(e.reserved_4, face.data(), face.size());
  // The record's motion fields carry the style bytes for a text, and text_align and text_scroll
  // carry the alignment and motion.
  e.motion = v.style_bytes[0];
  e.motion_repeat = v.style_bytes[1];
  e.motion_period = v.style_bytes[2];
  e.reserved_39 = v.style_bytes[3];
  e.text_align = v.motion_bytes[0];
  e.text_scroll = v.motion_bytes[1];
  e.reserved_42[0] = v.motion_bytes[2];
  e.reserved_42[1] = 0;
  e.param1 = v.param_words[0];
  e.param2 = v.param_words[1];
  e.param3 = v.param_words[2];
  e.param4 = v.param_words[3];
  overlay_place(e, {v.x, v.y, v.w, v.h, v.start_frame, v.end_frame, v.source_width, v.source_height});
  const std::string text = text_field_of(v.text, sizeof e.second_video_path);
  std::memcpy(e.second_video_path, text.data(), text.size());
  e.pic_w = picture_w;
  e.pic_h = picture_h;
  e.reserved_620 = 2;  // the picture mode of a text
  e.extra_len = bytes;
  // The record borrows the rows, so they must outlive it until its extra block has been copied.
  e.extra = const_cast<std::uint8_t*>(rows);
  return e;
}

// The source size comes from the caller, the picture is not read back, and motion_bytes[3] stays
// 0.
textover_values textover_values_of(const veffect_rec& e, int source_width, int source_height) {
  textover_values v;
  v.x = e.x, v.y = e.y, v.w = e.w, v.h = e.h;
  v.start_frame = e.start_frame, v.end_frame = e.end_frame;
  v.style_bytes[0] = e.motion, v.style_bytes[1] = e.motion_repeat;
  v.style_bytes[2] = e.motion_period, v.style_bytes[3] = e.reserved_39;
  v.motion_bytes[0] = e.text_align, v.motion_bytes[1] = e.text_scroll, v.motion_bytes[2] = e.reserved_42[0];
  v.param_words[0] = e.param1, v.param_words[1] = e.param2, v.param_words[2] = e.param3, v.param_words[3] = e.param4;
  v.font_face = text_of_field(reinterpret_cast<const char*>(e.reserved_4), sizeof e.reserved_4);
  v.text = text_of_field(e.second_video_path, sizeof e.second_video_path);
  v.source_width = source_width, v.source_height = source_height;
  return v;
}
