// The video effect kinds, one row each: the name the lists show, the menu
// command that adds one with its text, and the parameter dialog that edits
// it. The renderer, the project tables, the menus and the effect dialogs all
// read this table; a new kind is one row here (and its drawing in the
// renderer).
#pragma once

#include <cstdint>

#include "project/effect_records.h"
#include "platform/wintypes.h"

// The parameter dialogs of the video effects, by the panel member that holds each.
enum EFFECT_DIALOG : std::int32_t {
  EFFECT_DIALOG_NONE = 0,
  EFFECT_DIALOG_VIDEO_FX = 1,      // adjustments and fades
  EFFECT_DIALOG_SHAPE = 2,         // lines, ellipses, rectangles
  EFFECT_DIALOG_PICTURE = 3,       // picture, picture background, animated GIF
  EFFECT_DIALOG_SECOND_VIDEO = 4,  // a second video
  EFFECT_DIALOG_TEXT = 5,          // text
};

struct veffect_kind_row {
  std::int32_t kind;        // VEFFECT
  const char* name;         // the effect lists' and the reports' name
  UINT menu_id;             // the add command of the effect menus; 0: added by its own overlay command
  const char* menu_text;    // that command's text
  std::int32_t dialog;      // EFFECT_DIALOG
  const char* dialog_name;  // the parameter dialog's name of the kind (its caption)
};

inline constexpr veffect_kind_row VEFFECT_KINDS[] = {
    {VEFFECT_RGB, "RGB颜色调整", 32807, "RGB颜色调整", EFFECT_DIALOG_VIDEO_FX, "RGB颜色调整"},
    {VEFFECT_HUE_SATURATION, "色调饱和度调整", 32808, "色调饱和度调整", EFFECT_DIALOG_VIDEO_FX, "色调饱和度调整"},
    {VEFFECT_CONTRAST_BRIGHTNESS, "对比度亮度调整", 32809, "对比度亮度调整", EFFECT_DIALOG_VIDEO_FX, "对比度亮度调整"},
    {VEFFECT_FLIP, "上下翻转调整", 32810, "上下翻转调整", EFFECT_DIALOG_VIDEO_FX, "上下翻转调整"},
    {VEFFECT_MIRROR, "左右镜像调整", 32811, "左右镜像调整", EFFECT_DIALOG_VIDEO_FX, "左右镜像调整"},
    {VEFFECT_INVERT, "反色调整", 32812, "反色调整", EFFECT_DIALOG_VIDEO_FX, "反色调整"},
    {VEFFECT_MOSAIC, "马赛克调整", 32813, "马赛克调整", EFFECT_DIALOG_VIDEO_FX, "马赛克调整"},
    {VEFFECT_WEATHERING, "风化效果调整", 32814, "风化效果调整", EFFECT_DIALOG_VIDEO_FX, "风化效果调整"},
    {VEFFECT_SHARPEN, "锐化效果调整", 32815, "锐化效果调整", EFFECT_DIALOG_VIDEO_FX, "锐化效果调整"},
    {VEFFECT_BLUR, "模糊效果调整", 32816, "模糊效果调整", EFFECT_DIALOG_VIDEO_FX, "模糊效果调整"},
    {VEFFECT_LINE, "图形线条", 32879, "图形线条", EFFECT_DIALOG_SHAPE, "图形线条"},
    {VEFFECT_ELLIPSE, "图形椭圆", 32880, "图形椭圆", EFFECT_DIALOG_SHAPE, "图形椭圆"},
    {VEFFECT_FILLED_ELLIPSE, "图形填充椭圆", 32881, "图形填充椭圆", EFFECT_DIALOG_SHAPE, "图形填充椭圆"},
    {VEFFECT_RECTANGLE, "图形矩形", 32882, "图形矩形", EFFECT_DIALOG_SHAPE, "图形矩形"},
    {VEFFECT_FILLED_RECTANGLE, "图形填充矩形", 32883, "图形填充矩形", EFFECT_DIALOG_SHAPE, "图形填充矩形"},
    {VEFFECT_PICTURE, "图片叠加", 0, nullptr, EFFECT_DIALOG_PICTURE, "图片叠加"},
    {VEFFECT_PICTURE_BACKGROUND, "图片背景叠加", 0, nullptr, EFFECT_DIALOG_PICTURE, "图片背景叠加"},
    {VEFFECT_SECOND_VIDEO, "多路视频叠加", 0, nullptr, EFFECT_DIALOG_SECOND_VIDEO, "多路视频叠加"},
    {VEFFECT_GIF, "动画GIF", 0, nullptr, EFFECT_DIALOG_PICTURE, "动画GIF"},
    {VEFFECT_TEXT, "文字叠加", 0, nullptr, EFFECT_DIALOG_TEXT, "文字叠加"},
    {VEFFECT_FADE_IN, "视频渐入", 32891, "视频渐入效果", EFFECT_DIALOG_VIDEO_FX, "视频渐入效果调整"},
    {VEFFECT_FADE_OUT, "视频淡出", 32892, "视频淡出效果", EFFECT_DIALOG_VIDEO_FX, "视频淡出效果调整"},
};

// The row of a kind; null for a code no row has.
constexpr const veffect_kind_row* veffect_kind_of(std::int32_t kind) {
  for (const veffect_kind_row& row : VEFFECT_KINDS)
    if (row.kind == kind) return &row;
  return nullptr;
}

// The add command of a kind (the menus' and resource.h's number). It reads
// the rows by value: a sanitizer build refuses comparing their addresses in a
// constant expression.
constexpr UINT veffect_menu_id(std::int32_t kind) {
  for (const veffect_kind_row& row : VEFFECT_KINDS)
    if (row.kind == kind) return row.menu_id;
  return 0;
}

// The name of a kind; "未知" for a code no row has.
constexpr const char* veffect_kind_row_name(std::int32_t kind) {
  const veffect_kind_row* row = veffect_kind_of(kind);
  return row == nullptr ? "未知" : row->name;
}
