/*
 * Turns a loaded picture into the raw pixel block that an effect record carries, and converts
 * between that record and the dialog's plain values. picover_build picks the route by the record's
 * kind: a background canvas, a cut of the animation frames, or a single cut. These routes end in
 * picover_set_extra, which swaps the new block in and sets the size fields to match. The picture
 * has to be built before picover_record runs, because that function only takes over the work
 * record's block pointer, length and picture size.
 */
#include "videoedit/picture_overlay_values.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "videoedit/overlay_placement.h"

// The position in the list is the fit code that picover_cut and picover_background test, so the
// order must follow PICFIT: index 4, for one, has to be the stretch text.
std::vector<const char*> picover_fit_names(int kind) {
  if (kind == VEFFECT_PICTURE_BACKGROUND)
    return {"背景图像大小左上角对齐", "背景图像大小右上角对齐", "背景图像大小左下角对齐",
            "背景图像大小右下角对齐", "背景图像拉伸",           "背景图像最小部分"};
  return {"原图像大小左上角对齐", "原图像大小右上角对齐", "原图像大小左下角对齐",
          "原图像大小右下角对齐", "选择区域大小图像拉伸", "区域及图像最小部分"};
}

std::vector<const char*> picover_motion_names(int kind) {
  if (kind == VEFFECT_PICTURE_BACKGROUND)
    return {"无任何动作",
            "从当前大小放大到视频大小",
            "从视频大小缩小到当前大小",
            "从当前大小展开到视频大小",
            "从视频大小展开到当前大小",
            "视频自左向右进入",
            "视频自右向左进入",
            "视频自下向上进入",
            "视频自上向下进入",
            "视频自右下角向左上角进入",
            "视频自左上角向右下角进入",
            "视频在当前位置旋转",
            "视频水平百叶窗",
            "视频垂直百叶窗"};
  return {"无任何动作",   "水平百叶窗",           "垂直百叶窗",           "中心旋转",
          "自右向左进入", "自下向上进入",         "自右下角向左上角进入", "自左向右展开",
          "自上向下展开", "自左上角向右下角展开", "水平中间展开(拉幕)",   "垂直中间展开(拉幕)"};
}

namespace {

// Copies a w x h block from (sx, sy) of src to (dx, dy) of dst; both lie inside.
void copy_block(Crgbimage& dst, int dx, int dy, const Crgbimage& src, int sx, int sy, int w, int h) {
  // Rows are copied one by one because the two pictures may differ in width; 3 is the number of
  // bytes in a pixel.
  for (int r = 0; r < h; ++r)
    std::memcpy(dst.pixel(dx, dy + r), src.row(sy + r) + 3 * sx, static_cast<std::size_t>(3) * w);
}

bool right_aligned(int fit) { return fit == PICFIT_TOP_RIGHT || fit == PICFIT_BOTTOM_RIGHT; }
bool bottom_aligned(int fit) { return fit == PICFIT_BOTTOM_LEFT || fit == PICFIT_BOTTOM_RIGHT; }

}  // namespace

// PICFIT_SMALLER has no branch here: it counts as neither right nor bottom aligned, so it cuts
// from the top left corner just as PICFIT_TOP_LEFT does.
Crgbimage picover_cut(const Crgbimage& p, int W, int H, int fit) {
  if (W < 1 || H < 1) return Crgbimage(0, 0);
  if (fit == PICFIT_STRETCH) {
    Crgbimage out(p);
    img_resize(out, W, H);
    return out;
  }
  const int w = std::min(W, p.width), h = std::min(H, p.height);
  // A picture 300 wide cut right-aligned to W = 100 starts at column 200. One narrower than W is
  // taken whole from column 0, and the result is then narrower than W.
  const int x0 = right_aligned(fit) && W <= p.width ? p.width - W : 0;
  const int y0 = bottom_aligned(fit) && H <= p.height ? p.height - H : 0;
  Crgbimage out(w, h);
  copy_block(out, 0, 0, p, x0, y0, w, h);
  return out;
}

Crgbimage picover_background(const Crgbimage* p, int VW, int VH, int fit, std::uint32_t fill_rgb) {
  Crgbimage canvas(std::max(VW, 0), std::max(VH, 0), fill_rgb);
  if (p == nullptr || p->width < 1 || p->height < 1 || VW < 1 || VH < 1) return canvas;
  if (fit == PICFIT_STRETCH) {
    Crgbimage out(*p);
    img_resize(out, VW, VH);
    return out;
  }
  // Along each axis the picture's aligned edge meets the canvas's; a
  // picture larger than the canvas gives up its far part.
  auto place = [](bool far_edge, int canvas_len, int pic_len, int& at, int& from, int& len) {
    // With the far edge aligned on a canvas of 640, a picture of 200 lands at 440 and is copied
    // whole, while one of 800 lands at 0 and is read from 160 on.
    len = std::min(canvas_len, pic_len);
    at = far_edge && canvas_len > pic_len ? canvas_len - pic_len : 0;
    from = far_edge && pic_len > canvas_len ? pic_len - canvas_len : 0;
  };
  int dx, sx, w, dy, sy, h;
  place(right_aligned(fit), VW, p->width, dx, sx, w);
  place(bottom_aligned(fit), VH, p->height, dy, sy, h);
  copy_block(canvas, dx, dy, *p, sx, sy, w, h);
  return canvas;
}

// Frees the block alone, which is enough for flat pixels. A second video's list also owns its
// thumbs and needs second_video_free_frames.
void picover_free_extra(veffect_rec& e) {
  std::free(e.extra);
  e.extra = nullptr;
  e.extra_len = 0;
}

bool picover_set_extra(veffect_rec& e, const std::vector<const Crgbimage*>& pictures) {
  if (pictures.empty() || pictures[0]->data.empty()) {
    picover_free_extra(e);
    e.pic_w = e.pic_h = 0;
    return true;
  }
  const std::size_t one = pictures[0]->data.size();
  const std::size_t total = one * pictures.size();
  // extra_len is a signed 32-bit byte count, so a larger total is refused before anything is
  // allocated.
  if (total > 0x7FFFFFFF) return false;
  auto* block = static_cast<std::uint8_t*>(std::malloc(total));
  if (block == nullptr) return false;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Each picture gets a slot of the first one's size, so picture i starts at i * one. A shorter
    // picture is padded with zeros and a longer one loses its tail.
    const std::size_t n = std::min(one, pictures[i]->data.size());
    std::memcpy(block + i * one, pictures[i]->data.data(), n);
    std::memset(block + i * one + n, 0, one - n);
  }
  // The old block goes only once the new one is filled, so a failed allocation above leaves the
  // record as it was.
  picover_free_extra(e);
  e.extra = block;
  e.extra_len = static_cast<std::int32_t>(total);
  e.pic_w = pictures[0]->width;
  e.pic_h = pictures[0]->height;
  return true;
}

bool picover_build(veffect_rec& e, const loaded_picture& loaded, int W, int H, int VW, int VH, int fit,
                   std::uint32_t fill_rgb) {
  const Crgbimage* p = loaded.picture.get();
  if (e.kind == VEFFECT_PICTURE_BACKGROUND) {
    const Crgbimage canvas = picover_background(p, VW, VH, fit, fill_rgb);
    return picover_set_extra(e, {&canvas});
  }
  if (p == nullptr) return false;
  if (e.kind == VEFFECT_GIF && loaded.anim_count >= 2) {
    std::vector<Crgbimage> cut;
    const int n = std::min<int>(loaded.anim_count, static_cast<int>(loaded.anim_frames.size()));
    cut.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) cut.push_back(picover_cut(*loaded.anim_frames[static_cast<std::size_t>(i)], W, H, fit));
    // The pointers are collected in a second pass, when cut no longer grows and its elements stay
    // where they are.
    std::vector<const Crgbimage*> all;
    for (const Crgbimage& c : cut) all.push_back(&c);
    return picover_set_extra(e, all);
  }
  const Crgbimage cut = picover_cut(*p, W, H, fit);
  return picover_set_extra(e, {&cut});
}

int picover_kind_after_load(int kind, int frames) {
  if (kind == VEFFECT_PICTURE_BACKGROUND) return kind;
  return frames >= 2 ? VEFFECT_GIF : VEFFECT_PICTURE;
}

picover_speed picover_speed_range(int kind, int motion, int speed) {
  // The wide range clamps to its nearest end, so speed 2 becomes 4. The narrow one resets instead:
  // speed 50 becomes 10, not 20.
  if (motion >= 3 || kind == VEFFECT_PICTURE_BACKGROUND) return {4, 255, std::clamp(speed, 4, 255)};
  return {4, 20, speed < 4 || speed > 20 ? 10 : speed};
}

veffect_rec picover_record(const picover_values& v, const char* picture_path, const veffect_rec& work) {
  veffect_rec e{};
  e.kind = v.kind;
  e.motion = static_cast<std::uint8_t>(v.motion);
  e.motion_repeat = static_cast<std::uint8_t>(v.loop);
  e.motion_period = static_cast<std::uint8_t>(v.speed);
  e.param1 = v.fit;
  e.param2 = v.key_on;
  e.param3 = v.tolerance;
  e.param4 = static_cast<std::int32_t>(v.colour_rgb);
  overlay_place(e, {v.x, v.y, v.w, v.h, v.start_frame, v.end_frame, v.source_width, v.source_height});
  // snprintf cuts a path that is too long to the field's size and still terminates it.
  if (picture_path != nullptr) std::snprintf(e.second_video_path, sizeof e.second_video_path, "%s", picture_path);
  e.pic_w = work.pic_w;
  e.pic_h = work.pic_h;
  e.reserved_620 = 0;
  e.extra_len = work.extra_len;
  e.extra = work.extra;
  return e;
}

picover_values picover_values_of(const veffect_rec& e, int source_width, int source_height) {
  picover_values v;
  v.kind = e.kind;
  v.x = e.x, v.y = e.y, v.w = e.w, v.h = e.h;
  v.start_frame = e.start_frame, v.end_frame = e.end_frame;
  v.fit = e.param1, v.key_on = e.param2, v.tolerance = e.param3;
  v.colour_rgb = static_cast<std::uint32_t>(e.param4);
  v.motion = e.motion, v.loop = e.motion_repeat, v.speed = e.motion_period;
  v.source_width = source_width, v.source_height = source_height;
  return v;
}
