/*
 * Computes what the video effect dialog shows and stores, without touching a window. videofx_kind
 * supplies the sliders and the name, which videofx_caption reuses. videofx_values_of and
 * videofx_record convert between a stored record and the dialog's values; fields the dialog
 * doesn't carry, such as param4, survive a change only through the old record passed to
 * videofx_record.
 */
#include "videoedit/videofx_values.h"

#include <cstdio>
#include <cstring>

#include "effects/veffect_render.h"
#include "project/veffect_kinds.h"
#include "videoedit/effect_list_ops.h"

int videofx_fps_of_unit(double frame_rate) {
  // 29.97 becomes 30.07 and counts as 30; 1.5 becomes 1, which is below 2 and gives 15.
  const int fps = static_cast<int>(frame_rate + 0.1);
  return fps < 2 ? 15 : fps;
}

namespace {

videofx_slider slider(const char* name, int min, int max, int value) { return {true, name, min, max, value}; }

// The frame where a new fade-in ends: three seconds in, or the last frame of
// a shorter unit.
int fade_frames(int length, int fps) { return length > 3 * fps ? 3 * fps : length - 1; }

}  // namespace

videofx_kind_info videofx_kind(int kind, int length, int fps) {
  videofx_kind_info k;
  const veffect_kind_row* row = veffect_kind_of(kind);
  if (row != nullptr && row->dialog == EFFECT_DIALOG_VIDEO_FX) k.name = row->dialog_name;
  // Relies on the numeric order of the kinds: any kind numbered from VEFFECT_RGB to VEFFECT_BLUR
  // gets motion.
  k.motion = kind >= VEFFECT_RGB && kind <= VEFFECT_BLUR;
  switch (kind) {
    case VEFFECT_RGB:
      k.value[0] = slider("R值调整", 1, 255, 128);
      k.value[1] = slider("G值调整", 1, 255, 128);
      k.value[2] = slider("B值调整", 1, 255, 128);
      break;
    case VEFFECT_HUE_SATURATION:
      k.value[0] = slider("色度比例值", 1, 200, 100);
      k.value[1] = slider("饱和度比例值", 1, 200, 100);
      break;
    case VEFFECT_CONTRAST_BRIGHTNESS:
      k.value[0] = slider("亮度比例值", 1, 200, 100);
      k.value[1] = slider("对比度比例值", 1, 200, 100);
      break;
    case VEFFECT_MOSAIC: k.value[0] = slider("调整步长", 0, 30, 5); break;
    case VEFFECT_WEATHERING: k.value[0] = slider("调整步长", 1, 30, 1); break;
    case VEFFECT_SHARPEN: k.value[0] = slider("调整步长", 1, 30, 1); break;
    case VEFFECT_BLUR: k.value[0] = slider("调整步长", 0, 50, 1); break;
    // At 25 fps a unit of 200 frames starts at 75, and one of 60 frames at 59.
    case VEFFECT_FADE_IN: k.value[0] = slider("渐入结束时间", 0, length, fade_frames(length, fps)); break;
    // Mirrors the fade-in: at 25 fps, 200 frames give 125 and 60 frames give 1, the slider's
    // minimum.
    case VEFFECT_FADE_OUT: k.value[0] = slider("淡出开始时间", 1, length, length - fade_frames(length, fps)); break;
    default: break;
  }
  return k;
}

std::string videofx_caption(int kind, bool modify) {
  // Only the name is read, so the length and rate passed here don't matter.
  const char* name = videofx_kind(kind, 0, 15).name;
  if (name == nullptr) return modify ? "修改" : "增加";
  return modify ? std::string(name) + "修改" : std::string("增加") + name;
}

std::string videofx_value_text(int kind, int value, int fps) {
  char text[32];
  // Kinds numbered from VEFFECT_FADE_IN up are shown as time: 50 frames at 25 fps read 2.00. A
  // rate of 0 or less counts as 15.
  if (kind >= VEFFECT_FADE_IN)
    std::snprintf(text, sizeof text, "%.2f秒", static_cast<double>(value) / (fps > 0 ? fps : 15));
  else
    std::snprintf(text, sizeof text, "%d", value);
  return text;
}

veffect_rec videofx_record(const videofx_values& v, const veffect_rec* old) {
  veffect_rec e{};
  if (old != nullptr) e = *old;
  e.kind = v.kind;
  std::memset(e.reserved_4, 0, sizeof e.reserved_4);  // no font face
  // The motion and text style bytes (+36 .. +43) are the dialog's alone.
  std::memset(&e.motion, 0, 8);
  // Set after the 8-byte clearing, which would otherwise wipe these three. Each is one byte, so
  // values must stay within 0 to 255; 300 would be stored as 44.
  e.motion = static_cast<std::uint8_t>(v.motion);
  e.motion_repeat = static_cast<std::uint8_t>(v.loop);
  e.motion_period = static_cast<std::uint8_t>(v.speed);
  e.param1 = v.param1;
  e.param2 = v.param2;
  e.param3 = v.param3;
  e.x = static_cast<std::uint16_t>(v.x);
  e.y = static_cast<std::uint16_t>(v.y);
  e.w = static_cast<std::uint16_t>(v.w);
  e.h = static_cast<std::uint16_t>(v.h);
  effect_set_preview_rect(e, v.source_width, v.source_height);
  e.start_frame = v.start_frame;
  e.end_frame = v.end_frame;
  // Copying old also copied its extra pointer; clearing it keeps two records from referring to one
  // block.
  e.extra_len = 0;
  e.extra = nullptr;
  return e;
}

videofx_values videofx_values_of(const veffect_rec& e, int source_width, int source_height) {
  videofx_values v;
  v.kind = e.kind;
  v.x = e.x, v.y = e.y, v.w = e.w, v.h = e.h;
  v.start_frame = e.start_frame, v.end_frame = e.end_frame;
  v.param1 = e.param1, v.param2 = e.param2, v.param3 = e.param3;
  v.motion = e.motion, v.loop = e.motion_repeat, v.speed = e.motion_period;
  v.source_width = source_width, v.source_height = source_height;
  return v;
}
