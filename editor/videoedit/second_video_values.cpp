/*
 * Manages the list of video index entries a second-video record owns, and converts the record to
 * and from the dialog's values. The list and its thumbs are separate allocations, so copies go
 * through copy_list, which gives the destination its own of both. second_video_record carries no
 * frames; they are attached afterwards with second_video_set_frames or second_video_copy_frames.
 */
#include "videoedit/second_video_values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "videoedit/overlay_placement.h"
#include "videoedit/placement_geometry.h"

std::vector<const char*> second_video_motion_names() {
  return {"无任何动作",
          "视频自左向右展开",
          "视频自上向下展开",
          "视频自左上角向右下展开",
          "视频自右下角向左上展开",
          "视频自左向右进入",
          "视频自右向左进入",
          "视频自下向上进入",
          "视频自上向下进入",
          "视频自右下角向左上角进入",
          "视频自左上角向右下角进入",
          "视频在当前位置旋转",
          "视频水平百叶窗",
          "视频垂直百叶窗"};
}

void second_video_free_frames(veffect_rec& e) {
  auto* list = static_cast<vidx_entry_rec*>(e.extra);
  // Only for this kind does extra_len count entries; picture kinds store a byte count there. The
  // kind must therefore be set correctly before the list is freed or replaced.
  if (e.extra_len > 0 && list != nullptr && e.kind == VEFFECT_SECOND_VIDEO)
    for (int i = 0; i < e.extra_len; ++i) delete[] list[i].thumb;
  // The list comes from calloc and the thumbs from new[], so each needs its own way of being
  // freed.
  std::free(e.extra);
  e.extra = nullptr;
  e.extra_len = 0;
}

namespace {

// A copy of n entries; pictures duplicated where keep(i) says so.
template <class Keep>
bool copy_list(veffect_rec& dst, const vidx_entry_rec* src, int n, Keep keep) {
  // The destination's old list goes first, so src must not be that same list.
  second_video_free_frames(dst);
  if (n <= 0 || src == nullptr) return true;
  auto* list = static_cast<vidx_entry_rec*>(std::calloc(static_cast<std::size_t>(n), sizeof(vidx_entry_rec)));
  if (list == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    list[i] = src[i];
    // The entry copy has just duplicated the source's pointer; clearing it keeps two records from
    // owning one thumb.
    list[i].thumb = nullptr;
    if (!keep(i) || src[i].thumb_len <= 0 || src[i].thumb == nullptr) {
      list[i].thumb_len = 0;
      continue;
    }
    list[i].thumb = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(src[i].thumb_len)];
    // A thumb that cannot be allocated costs only that picture: the entry stays and the copy still
    // succeeds.
    if (list[i].thumb == nullptr) {
      list[i].thumb_len = 0;
      continue;
    }
    std::memcpy(list[i].thumb, src[i].thumb, static_cast<std::size_t>(src[i].thumb_len));
  }
  dst.extra = list;
  dst.extra_len = n;
  return true;
}

}  // namespace

bool second_video_copy_frames(veffect_rec& dst, const veffect_rec& src) {
  if (src.kind != VEFFECT_SECOND_VIDEO) return true;
  const int first = src.param1, end = src.param2;
  // All entries are kept so that param1 and param2 still index the copy. With 100 entries and a
  // range of 20 to 30, only 20 to 29 carry pictures.
  return copy_list(dst, static_cast<const vidx_entry_rec*>(src.extra), src.extra_len,
                   [&](int i) { return i >= first && i < end; });
}

bool second_video_set_frames(veffect_rec& e, const std::vector<vidx_entry_rec>& entries) {
  return copy_list(e, entries.data(), static_cast<int>(entries.size()), [](int) { return true; });
}

std::string second_video_drag_status(bool dragging, int handle, std::intptr_t packed) {
  const auto v = static_cast<std::int32_t>(packed);
  char text[128];
  // Splits what place_pack joined: 6553650 is 100 * 65536 + 50 and prints as [100 50].
  std::snprintf(text, sizeof text, "%s [%d %d]", dragging ? place_handle_name(handle) : "坐标 ",
                static_cast<int>(v / 65536), static_cast<int>(v % 65536));
  return text;
}

veffect_rec second_video_record(const second_video_values& v) {
  veffect_rec e{};
  e.kind = VEFFECT_SECOND_VIDEO;
  e.motion = static_cast<std::uint8_t>(v.motion);
  e.motion_repeat = static_cast<std::uint8_t>(v.loop);
  e.motion_period = static_cast<std::uint8_t>(v.speed);
  e.param1 = v.param1;
  e.param2 = v.param2;
  e.param3 = v.param3;
  e.param4 = 0;
  overlay_place(e, {v.x, v.y, v.w, v.h, v.start_frame, v.end_frame, v.source_width, v.source_height});
  std::snprintf(e.second_video_path, sizeof e.second_video_path, "%s", v.source_path.c_str());
  return e;
}

second_video_values second_video_values_of(const veffect_rec& e, int source_width, int source_height) {
  second_video_values v;
  v.x = e.x, v.y = e.y, v.w = e.w, v.h = e.h;
  v.start_frame = e.start_frame, v.end_frame = e.end_frame;
  v.param1 = e.param1, v.param2 = e.param2, v.param3 = e.param3;
  v.motion = e.motion, v.loop = e.motion_repeat, v.speed = e.motion_period;
  // The length is bounded by the field, so a path that fills it without a terminator is not read
  // past its end.
  v.source_path.assign(e.second_video_path, strnlen(e.second_video_path, sizeof e.second_video_path));
  v.source_width = source_width, v.source_height = source_height;
  return v;
}
