// The menus that the editor's lists and views open: the unit menu (the
// output timeline, the clip range views and the unit list), the file
// manager's two menus and the main window's save menu, each a menu bar with
// one popup as a menu resource is.
#include "app/editor_resources.h"

#include "app/resource.h"

#include "platform/resources.h"
#include "platform/winuser.h"

#include <initializer_list>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// One item; a command of 0 is a separator.
using item = std::pair<UINT, const char*>;

HMENU menu_of(const char* title, std::initializer_list<item> items) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  for (const auto& [command, text] : items)
    AppendMenuA(popup, command == 0 ? MF_SEPARATOR : MF_STRING, command, command == 0 ? nullptr : text);
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  return bar;
}

HMENU unit_menu() {
  return menu_of("输出编辑", {{ID_UNIT_PASTE_APPEND, "粘贴FLV单元添加最后"},
                              {ID_UNIT_PASTE_INSERT, "粘贴FLV单元插入当前"},
                              {ID_UNIT_DELETE, "删除选择FLV单元"},
                              {ID_UNIT_MODIFY, "修改选择FLV单元"},
                              {ID_UNIT_MODIFY_AUDIO, "修改FLV音频声音"},
                              {0, nullptr},
                              {ID_UNIT_COPY, "复制FLV单元"},
                              {ID_UNIT_PLAY, "播放选择FLV单元"},
                              {0, nullptr},
                              {ID_UNIT_MOVE_FIRST, "移动选择FLV单元到开始位置"},
                              {ID_UNIT_MOVE_LAST, "移动选择FLV单元到最后"},
                              {ID_UNIT_MOVE_FORWARD, "向前移动选择FLV单元"},
                              {ID_UNIT_MOVE_BACK, "向后移动选择FLV单元"},
                              {0, nullptr},
                              {ID_UNIT_EDIT_VIDEO, "FLV单元视频效果编辑"},
                              {ID_UNIT_EDIT_AUDIO, "FLV单元音频效果编辑"}});
}

// The range menus of the clip range views in range-edit mode: adding a range, changing a unit's range.
HMENU range_add_menu() {
  return menu_of("增加右键", {{ID_RANGE_ADD, "增加黄色背景选择内容"},
                              {ID_RANGE_DELETE, "删除黄色背景选择内容"},
                              {ID_RANGE_CANCEL_ADD, "放弃增加"}});
}

HMENU range_modify_menu() {
  return menu_of("编辑", {{ID_RANGE_MODIFY, "修改音频单元位置"}, {ID_RANGE_CANCEL_MODIFY, "放弃修改"}, {0, nullptr}});
}

HMENU files_menu() {
  return menu_of("文件管理", {{ID_FILES_ADD, "添加FLV文件"},
                              {ID_FILES_DELETE, "删除FLV文件"},
                              {ID_FILES_SAVE, "保存记录"},
                              {0, nullptr},
                              {ID_FILES_EDIT, "编辑FLV文件"},
                              {ID_FILES_CONVERT, "转换FLV文件"},
                              {0, nullptr},
                              {ID_FILES_HIDE, "隐藏文件窗口"},
                              {0, nullptr},
                              {ID_FILES_PLAY, "播放FLV文件"},
                              {ID_FILES_PAUSE, "暂停播放FLV"},
                              {ID_FILES_STOP, "停止播放"},
                              {0, nullptr}});
}

// The save button's menu of the main window.
HMENU save_menu() { return menu_of("保存", {{ID_MAIN_SAVE, "覆盖保存"}, {ID_MAIN_SAVE_AS, "另存为"}}); }

// The video editing window's timeline menu, with the adjustments in a submenu.
HMENU video_timeline_menu() {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  HMENU adjustments = CreatePopupMenu();
  const item adjustment_items[] = {{32807, "RGB颜色调整"},  {32808, "色调饱和度调整"}, {32809, "对比度亮度调整"},
                                   {32810, "上下翻转调整"}, {32811, "左右镜像调整"},   {32812, "反色调整"},
                                   {32813, "马赛克调整"},   {32814, "风化效果调整"},   {32815, "锐化效果调整"},
                                   {32816, "模糊效果调整"}};
  for (const auto& [command, text] : adjustment_items) AppendMenuA(adjustments, MF_STRING, command, text);
  AppendMenuA(popup, MF_STRING, 32817, "增加图片叠加");
  AppendMenuA(popup, MF_STRING, 32818, "增加文字叠加");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(adjustments), "增加视频效果");
  const item rest[] = {{0, nullptr},
                       {32829, "视频效果上移"},
                       {32830, "视频效果下移"},
                       {0, nullptr},
                       {32831, "修改视频效果属性"},
                       {32832, "调整视频效果开始结束位置"},
                       {32833, "删除视频处理效果"},
                       {0, nullptr},
                       {32793, "试看当前视频效果"},
                       {32794, "停止播放"},
                       {0, nullptr},
                       {0, nullptr},
                       {32795, "放大显示视频序列"},
                       {32796, "缩小显示视频序列"},
                       {0, nullptr},
                       {32838, "查看当前视频显示效果"},
                       {32839, "关闭当前视频显示"}};
  for (const auto& [command, text] : rest)
    AppendMenuA(popup, command == 0 ? MF_SEPARATOR : MF_STRING, command, command == 0 ? nullptr : text);
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "视频编辑右键");
  return bar;
}

HMENU play_menu() {
  return menu_of("播放管理", {{ID_FILES_PLAY, "播放FLV"}, {ID_FILES_PAUSE, "暂停播放"}, {ID_FILES_STOP, "停止播放"}});
}

// The placement preview's preset menu: no change, then the sizes and the
// positions as submenus.
HMENU placement_menu() {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  HMENU sizes = CreatePopupMenu();
  HMENU places = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, ID_PLACE_NONE, "无任何调整");
  for (const auto& [command, text] :
       std::initializer_list<item>{{ID_PLACE_SIZE_QUARTER_QUARTER, "大小[视频1/4宽 1/4高]"},
                                   {ID_PLACE_SIZE_QUARTER_HALF, "大小[视频1/4宽 1/2高]"},
                                   {ID_PLACE_SIZE_QUARTER_FULL, "大小 [视频1/4宽 整个高]"},
                                   {ID_PLACE_SIZE_HALF_QUARTER, "大小[视频1/2宽 1/4高]"},
                                   {ID_PLACE_SIZE_HALF_HALF, "大小[视频1/2宽 1/2高]"},
                                   {ID_PLACE_SIZE_HALF_FULL, "大小[视频1/2宽 整个高]"},
                                   {ID_PLACE_SIZE_FULL_QUARTER, "大小[视频 宽 1/4高]"},
                                   {ID_PLACE_SIZE_FULL_HALF, "大小[视频 宽 1/2高]"},
                                   {ID_PLACE_SIZE_FULL_FULL, "大小[视频 宽 高]"}})
    AppendMenuA(sizes, MF_STRING, command, text);
  for (const auto& [command, text] : std::initializer_list<item>{{ID_PLACE_TOP_LEFT, "左上角"},
                                                                 {ID_PLACE_BOTTOM_LEFT, "左下角"},
                                                                 {ID_PLACE_TOP_RIGHT, "右上角"},
                                                                 {ID_PLACE_BOTTOM_RIGHT, "右下角"},
                                                                 {ID_PLACE_CENTRE_HORIZONTAL, "水平居中"},
                                                                 {ID_PLACE_CENTRE_VERTICAL, "垂直居中"}})
    AppendMenuA(places, MF_STRING, command, text);
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sizes), "大小调整");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(places), "位置调整");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "图形视图大小调整");
  return bar;
}

// The shape dialog's colour bar: seventeen 10 x 10 pictures side by side,
// each its button's colour inside a dark frame (the silver one a shade off
// the bar's see-through grey), the last four colours for the colour dialog.
HBITMAP shape_colour_strip() {
  constexpr int CELL = 10, COUNT = 17, W = CELL * COUNT, STRIDE = (W * 3 + 3) & ~3;
  constexpr BYTE FIXED[16][3] = {{255, 0, 0},     {128, 0, 0},     {255, 0, 255},   {128, 0, 128},
                                 {0, 128, 0},     {0, 255, 0},     {0, 128, 128},   {0, 255, 255},
                                 {0, 0, 128},     {0, 0, 255},     {255, 255, 0},   {128, 128, 0},
                                 {193, 193, 193}, {128, 128, 128}, {255, 255, 255}, {0, 0, 0}};
  std::vector<BYTE> file(54 + std::size_t(STRIDE) * CELL, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + std::size_t(i)] = BYTE(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, std::uint32_t(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, W);
  put32(22, std::uint32_t(-CELL));  // top-down rows
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < CELL; ++y)
    for (int x = 0; x < W; ++x) {
      const int cell = x / CELL, cx = x % CELL;
      BYTE rgb[3] = {64, 64, 64};
      if (cx > 0 && cx < CELL - 1 && y > 0 && y < CELL - 1) {
        if (cell < 16) {
          rgb[0] = FIXED[cell][0], rgb[1] = FIXED[cell][1], rgb[2] = FIXED[cell][2];
        } else {
          const bool right = cx >= CELL / 2, low = y >= CELL / 2;
          rgb[0] = BYTE(!right && !low ? 255 : 0);
          rgb[1] = BYTE(right && !low ? 255 : (right && low ? 255 : 0));
          rgb[2] = BYTE(low && !right ? 255 : 0);
        }
      }
      BYTE* p = &file[54 + std::size_t(y) * STRIDE + std::size_t(x) * 3];
      p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
    }
  return platform_load_bmp(file.data(), file.size());
}

}  // namespace

void editor_register_menus() {
  platform_register_bitmap(IDR_SHAPE_COLOURS, shape_colour_strip);
  {
    std::vector<UINT> commands;
    for (UINT id = ID_SHAPE_COLOUR_FIRST; id <= ID_SHAPE_COLOUR_CUSTOM; ++id) commands.push_back(id);
    platform_register_toolbar(IDR_SHAPE_COLOURS, IDR_SHAPE_COLOURS, commands);
  }
  platform_register_menu(IDR_PLACEMENT_MENU, placement_menu);
  platform_register_menu(IDR_UNIT_MENU, unit_menu);
  platform_register_menu(IDR_RANGE_ADD_MENU, range_add_menu);
  platform_register_menu(IDR_RANGE_MODIFY_MENU, range_modify_menu);
  platform_register_menu(IDR_FILES_CONTEXT_MENU, files_menu);
  platform_register_menu(IDR_FILES_PLAY_MENU, play_menu);
  platform_register_menu(IDR_MAIN_SAVE_MENU, save_menu);
  platform_register_menu(IDR_VIDEO_TIMELINE_MENU, video_timeline_menu);
}
