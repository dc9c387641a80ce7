// The menus that the editor's lists and views open: the unit menu (the
// output timeline, the clip range views and the unit list), the file
// manager's two menus and the main window's save menu, each a menu bar with
// one popup as a menu resource is.
#include "app/editor_resources.h"

#include "project/veffect_kinds.h"
#include "shared/resource.h"

#include "platform/resources.h"
#include "platform/winuser.h"

#include <initializer_list>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// One item; a command of 0 is a separator.
using item = std::pair<UINT, const char*>;

// Adds the items at the end of the popup in list order, so callers can call it again, or add a
// submenu between two calls. The text of an item with command 0 is ignored.
void append_items(HMENU popup, std::initializer_list<item> items) {
  for (const auto& [command, text] : items)
    AppendMenuA(popup, command == 0 ? MF_SEPARATOR : MF_STRING, command, command == 0 ? nullptr : text);
}

// The popup belongs to the caller until it is attached to another menu; from then on Windows
// destroys it together with that menu.
HMENU popup_of(std::initializer_list<item> items) {
  HMENU popup = CreatePopupMenu();
  append_items(popup, items);
  return popup;
}

// A menu bar whose one popup is the title.
HMENU bar_of(const char* title, HMENU popup) {
  // With MF_POPUP the parameter that otherwise holds a command id carries the submenu's handle.
  // The popup to show is thus item 0 of the returned bar, not the bar itself.
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  return bar;
}

// The short way for menus made only of commands and separators. A menu with a submenu has to be
// put together by hand, as an item has no place for a handle.
HMENU menu_of(const char* title, std::initializer_list<item> items) { return bar_of(title, popup_of(items)); }

// Paste, delete and modify come first, then copy and play, the four moves, and last the two effect
// editors, with separators between the groups.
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
  // The range-edit counterpart of range_add_menu, with its own cancel command, so a handler can
  // tell giving up a change from giving up an addition.
  return menu_of("编辑", {{ID_RANGE_MODIFY, "修改音频单元位置"}, {ID_RANGE_CANCEL_MODIFY, "放弃修改"}, {0, nullptr}});
}

HMENU files_menu() {
  // Play, pause and stop use the same command ids as play_menu, so a change to one of these ids or
  // its meaning touches both menus.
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

// The add commands of the effect kinds from first to last, in the order of
// their rows: the ten picture adjustments, the fades, the shapes.
void append_kinds(HMENU popup, int first, int last) {
  // Both ends of the range count, and a row whose menu id is 0 is passed over, so a kind can exist
  // without an add command. Items follow the order of the table, not the kind numbers.
  for (const veffect_kind_row& row : VEFFECT_KINDS)
    if (row.menu_id != 0 && row.kind >= first && row.kind <= last)
      AppendMenuA(popup, MF_STRING, row.menu_id, row.menu_text);
}

// The ten picture adjustments, as the effect menus and the context menus list them.
HMENU adjustments_popup() {
  // Each call makes a new popup. One handle must not be shared between menus, because destroying
  // one menu destroys its submenus and would leave the other with a dead handle.
  HMENU popup = CreatePopupMenu();
  append_kinds(popup, VEFFECT_RGB, VEFFECT_BLUR);
  return popup;
}

// The video editing window's timeline menu, with the adjustments in a submenu.
HMENU video_timeline_menu() {
  // Does not use menu_of because the adjustments submenu stands in the middle of the commands.
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  HMENU adjustments = adjustments_popup();
  // The commands of this menu are plain numbers here, so the code that handles them has to use the
  // same values; changing one on this side alone would leave its item without effect.
  AppendMenuA(popup, MF_STRING, 32817, "增加图片叠加");
  AppendMenuA(popup, MF_STRING, 32818, "增加文字叠加");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(adjustments), "增加视频效果");
  // The items after the submenu. They are held in an array, which append_items does not accept, so
  // the loop below repeats its treatment of separators.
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
  // The playback commands of files_menu on their own, with the same ids.
  return menu_of("播放管理", {{ID_FILES_PLAY, "播放FLV"}, {ID_FILES_PAUSE, "暂停播放"}, {ID_FILES_STOP, "停止播放"}});
}

// The unit video-effect panel's button menus and its list's context menu.
HMENU video_adjustments_menu() {
  HMENU bar = CreateMenu();
  HMENU popup = adjustments_popup();
  // The fades are added to the same popup as the adjustments, below a separator. This is possible
  // because adjustments_popup returns a popup of its own for each caller, so the other menus do
  // not gain the fades.
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  append_kinds(popup, VEFFECT_FADE_IN, VEFFECT_FADE_OUT);
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "视频效果");
  return bar;
}

HMENU video_overlays_menu() {
  // The two background and second video overlays are offered here but not in
  // unit_video_context_menu, which has only picture and text.
  return menu_of("视频叠加", {{ID_VFX_ADD_PICTURE, "增加视频图片叠加"},
                              {ID_VFX_ADD_TEXT, "增加视频文字叠加"},
                              {ID_VFX_ADD_SECOND_VIDEO, "增加二路视频叠加"},
                              {ID_VFX_ADD_PICTURE_BACKGROUND, "增加图片背景小视频叠加"}});
}

HMENU video_shapes_menu() {
  // The items come from the table of effect kinds, so a shape whose kind lies between these two
  // ends appears here as soon as its row has a menu id.
  HMENU popup = CreatePopupMenu();
  append_kinds(popup, VEFFECT_LINE, VEFFECT_FILLED_RECTANGLE);
  return bar_of("图形操作", popup);
}

HMENU unit_video_context_menu() {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  // The popup is filled in three steps, top to bottom, since the submenu must come between two
  // runs of plain items. These two add commands have ids of their own, apart from those of
  // video_overlays_menu.
  append_items(popup, {{ID_VFX_CONTEXT_ADD_PICTURE, "增加图片叠加"}, {ID_VFX_CONTEXT_ADD_TEXT, "增加文字叠加"}});
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(adjustments_popup()), "增加视频效果");
  append_items(popup, {{0, nullptr},
                       {ID_VFX_MOVE_UP, "视频效果上移"},
                       {ID_VFX_MOVE_DOWN, "视频效果下移"},
                       {0, nullptr},
                       {ID_VFX_MODIFY, "修改视频效果属性"},
                       {ID_VFX_DELETE, "删除视频处理效果"},
                       {0, nullptr},
                       {ID_FX_PREVIEW, "试看当前视频效果"},
                       {ID_FX_STOP, "停止播放"},
                       {0, nullptr},
                       {ID_VFX_EDIT_ALL, "视频效果编辑"}});
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "视频编辑右键");
  return bar;
}

// The placement preview's preset menu: no change, then the sizes and the
// positions as submenus.
HMENU placement_menu() {
  // Builds two levels: the sizes and places are filled as separate popups and then hung below the
  // single direct command.
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  HMENU sizes = CreatePopupMenu();
  HMENU places = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, ID_PLACE_NONE, "无任何调整");
  // The list type is spelled out because a bare list of braced pairs gives the loop nothing to
  // deduce a type from. In the id names the width comes first: QUARTER_HALF is a quarter of the
  // width and half of the height.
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
  // The submenus appear in the order they are attached, so sizes come before positions. Once
  // attached, they are destroyed with the popup.
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sizes), "大小调整");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(places), "位置调整");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "图形视图大小调整");
  return bar;
}

// The shape dialog's colour bar: seventeen 10 x 10 pictures side by side,
// each its button's colour inside a dark frame (the silver one a shade off
// the bar's see-through grey), the last four colours for the colour dialog.
HBITMAP shape_colour_strip() {
  // A BMP row must fill a multiple of four bytes: 170 pixels take 510 bytes, and rounding up gives
  // 512, so each row ends in two unused bytes.
  constexpr int CELL = 10, COUNT = 17, W = CELL * COUNT, STRIDE = (W * 3 + 3) & ~3;
  // Red, green, blue for the first sixteen cells, in the order of the strip from left to right.
  // Moving an entry moves its picture but not the command of the button.
  constexpr BYTE FIXED[16][3] = {{255, 0, 0},     {128, 0, 0},     {255, 0, 255},   {128, 0, 128},
                                 {0, 128, 0},     {0, 255, 0},     {0, 128, 128},   {0, 255, 255},
                                 {0, 0, 128},     {0, 0, 255},     {255, 255, 0},   {128, 128, 0},
                                 {193, 193, 193}, {128, 128, 128}, {255, 255, 255}, {0, 0, 0}};
  // A whole BMP file in memory: 54 header bytes and ten rows of 512, 5174 in all. Header fields
  // not set below stay zero, which among others means no compression.
  std::vector<BYTE> file(54 + std::size_t(STRIDE) * CELL, 0);
  // Writes a number low byte first, as BMP requires, and byte by byte because fields such as the
  // one at offset 2 are not aligned.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + std::size_t(i)] = BYTE(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, std::uint32_t(file.size()));
  // The pixels start right after the 14 byte file header and the 40 byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, W);
  put32(22, std::uint32_t(-CELL));  // top-down rows
  // One plane and 24 bits a pixel. Both fields are 16 bits wide, but the values fit the low byte
  // and the high one is already zero.
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < CELL; ++y)
    for (int x = 0; x < W; ++x) {
      // Splits the column into a cell and a place inside it: x = 137 is column 7 of cell 13.
      const int cell = x / CELL, cx = x % CELL;
      BYTE rgb[3] = {64, 64, 64};
      // Places 1 to 8 are the inside of a cell; the outermost pixels keep the grey set above and
      // form the frame.
      if (cx > 0 && cx < CELL - 1 && y > 0 && y < CELL - 1) {
        if (cell < 16) {
          rgb[0] = FIXED[cell][0], rgb[1] = FIXED[cell][1], rgb[2] = FIXED[cell][2];
        } else {
          // The last cell is divided in the middle of its 8 x 8 inside, places 1 to 4 against 5 to
          // 8, in both directions.
          const bool right = cx >= CELL / 2, low = y >= CELL / 2;
          rgb[0] = BYTE(!right && !low ? 255 : 0);
          rgb[1] = BYTE(right && !low ? 255 : (right && low ? 255 : 0));
          rgb[2] = BYTE(low && !right ? 255 : 0);
        }
      }
      BYTE* p = &file[54 + std::size_t(y) * STRIDE + std::size_t(x) * 3];
      // A 24-bit BMP stores blue first, so the three values are written in reverse.
      p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
    }
  return platform_load_bmp(file.data(), file.size());
}

// The audio effect panel's menus: the two add buttons' and the list's
// context menu (with its two submenus).
HMENU audio_volume_menu() {
  // The same six kinds as the volume submenu of audio_context_popup, under ids without CONTEXT. A
  // kind added to one list has to be added to the other by hand, as no table feeds them.
  return menu_of("增加音量", {{ID_AFX_VOLUME, "音量大小调节"},
                              {ID_AFX_FADE_IN, "音频单元渐入"},
                              {ID_AFX_FADE_OUT, "音频单元淡出"},
                              {ID_AFX_BALANCE, "左右声道均衡"},
                              {ID_AFX_SWAP, "左右声道互换"},
                              {ID_AFX_MIX, "左右声道混音"}});
}

HMENU audio_filters_menu() {
  // These four filters are also listed in audio_context_popup, where they have their own ids.
  return menu_of("增加滤波", {{ID_AFX_HIGH_PASS, "增加高通滤波"},
                              {ID_AFX_LOW_PASS, "增加低通滤波"},
                              {ID_AFX_BAND_PASS, "增加带通滤波"},
                              {ID_AFX_BAND_STOP, "增加带止滤波"}});
}

// The add items that head both audio context menus: the volume kinds, the
// voice filter, the sound effects library, the filters.
HMENU audio_context_popup() {
  // Returns the popup without a bar so that its two callers can add their own items below before
  // they wrap it. Each call builds new submenus, so the two menus share no handles.
  HMENU popup = CreatePopupMenu();
  HMENU volume = popup_of({{ID_AFX_CONTEXT_VOLUME, "音量大小调节"},
                           {ID_AFX_CONTEXT_FADE_IN, "音频单元渐入"},
                           {ID_AFX_CONTEXT_FADE_OUT, "音频单元淡出"},
                           {ID_AFX_CONTEXT_BALANCE, "左右声道均衡"},
                           {ID_AFX_CONTEXT_SWAP, "左右声道互换"},
                           {ID_AFX_CONTEXT_MIX, "左右声道混音"}});
  HMENU filters = popup_of({{ID_AFX_CONTEXT_HIGH_PASS, "增加高通滤波"},
                            {ID_AFX_CONTEXT_LOW_PASS, "增加低通滤波"},
                            {ID_AFX_CONTEXT_BAND_PASS, "增加带通滤波"},
                            {ID_AFX_CONTEXT_BAND_STOP, "增加带止滤波"}});
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(volume), "增加音量效果调整");
  AppendMenuA(popup, MF_STRING, ID_AFX_CONTEXT_VOICE_FILTER, "增加人声过滤调整");
  AppendMenuA(popup, MF_STRING, ID_AFX_CONTEXT_SOUND_EFFECTS, "增加Quvel音效调整");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(filters), "增加滤波调整");
  return popup;
}

HMENU unit_audio_context_menu() {
  HMENU popup = audio_context_popup();
  // The leading separator sets the list's own commands apart from the add items already in the
  // popup.
  append_items(popup, {{0, nullptr},
                       {ID_AUDIO_FX_MOVE_UP, "音频效果上移"},
                       {ID_AUDIO_FX_MOVE_DOWN, "音频效果下移"},
                       {0, nullptr},
                       {ID_AFX_MODIFY, "修改音频效果属性"},
                       {ID_AFX_DELETE, "删除当前音频效果"},
                       {0, nullptr},
                       {ID_FX_PREVIEW, "试听当前音频效果"},
                       {ID_FX_STOP, "停止播放效果"},
                       {0, nullptr},
                       {ID_AFX_EDIT_ALL, "音频效果编辑"}});
  return bar_of("音频右键编辑", popup);
}

// The audio editing window's timeline menu.
HMENU audio_timeline_menu() {
  HMENU popup = audio_context_popup();
  // Differs from the unit's context menu in its commands for editing the range and for zooming,
  // and in leaving out the one that opens the effect editing. Items common to both use the same
  // ids.
  append_items(popup, {{0, nullptr},
                       {ID_AUDIO_FX_MOVE_UP, "音频效果上移"},
                       {ID_AUDIO_FX_MOVE_DOWN, "音频效果下移"},
                       {0, nullptr},
                       {ID_AFX_MODIFY, "修改音频效果属性"},
                       {ID_AFX_EDIT_RANGE, "调整音频效果开始结束位置"},
                       {ID_AFX_DELETE, "删除当前音频效果"},
                       {0, nullptr},
                       {ID_FX_PREVIEW, "试听当前音频效果"},
                       {ID_FX_STOP, "停止播放效果"},
                       {0, nullptr},
                       {ID_FX_ZOOM_IN, "放大音频显示"},
                       {ID_FX_ZOOM_OUT, "缩小音频显示"}});
  return bar_of("音频右键编辑", popup);
}

}  // namespace

void editor_register_menus() {
  // The strip is registered as a bitmap and, under the same id, as a toolbar just below.
  platform_register_bitmap(IDR_SHAPE_COLOURS, shape_colour_strip);
  {
    std::vector<UINT> commands;
    // The loop includes the custom colour at the end and counts up by one, so the ids must run
    // without gaps. The strip has seventeen cells, so the range has to hold seventeen ids in the
    // order of the colours.
    for (UINT id = ID_SHAPE_COLOUR_FIRST; id <= ID_SHAPE_COLOUR_CUSTOM; ++id) commands.push_back(id);
    platform_register_toolbar(IDR_SHAPE_COLOURS, IDR_SHAPE_COLOURS, commands);
  }
  // What is passed is the building function, not a finished menu; each call of such a function
  // makes a new menu. A menu added to the functions above also needs a row here under its resource
  // id.
  platform_register_menu(IDR_PLACEMENT_MENU, placement_menu);
  platform_register_menu(IDR_UNIT_MENU, unit_menu);
  platform_register_menu(IDR_RANGE_ADD_MENU, range_add_menu);
  platform_register_menu(IDR_RANGE_MODIFY_MENU, range_modify_menu);
  platform_register_menu(IDR_FILES_CONTEXT_MENU, files_menu);
  platform_register_menu(IDR_FILES_PLAY_MENU, play_menu);
  platform_register_menu(IDR_MAIN_SAVE_MENU, save_menu);
  platform_register_menu(IDR_AUDIO_VOLUME, audio_volume_menu);
  platform_register_menu(IDR_AUDIO_FILTERS, audio_filters_menu);
  platform_register_menu(IDR_UNIT_AUDIO_CONTEXT_MENU, unit_audio_context_menu);
  platform_register_menu(IDR_AUDIO_TIMELINE_MENU, audio_timeline_menu);
  platform_register_menu(IDR_VIDEO_ADJUSTMENTS, video_adjustments_menu);
  platform_register_menu(IDR_VIDEO_OVERLAYS, video_overlays_menu);
  platform_register_menu(IDR_VIDEO_SHAPES, video_shapes_menu);
  platform_register_menu(IDR_UNIT_VIDEO_CONTEXT_MENU, unit_video_context_menu);
  platform_register_menu(IDR_VIDEO_TIMELINE_MENU, video_timeline_menu);
}
