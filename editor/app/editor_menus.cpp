// The menus that the editor's lists and views open: the unit menu (the
// output timeline, the clip range views and the unit list), the file
// manager's two menus and the main window's save menu, each a menu bar with
// one popup as a menu resource is.
#include "app/editor_resources.h"

#include "app/resource.h"

#include "platform/winuser.h"

#include <initializer_list>
#include <utility>

namespace {

// One item; a command of 0 is a separator.
using item = std::pair<UINT, const char*>;

void append_items(HMENU popup, std::initializer_list<item> items) {
  for (const auto& [command, text] : items)
    AppendMenuA(popup, command == 0 ? MF_SEPARATOR : MF_STRING, command, command == 0 ? nullptr : text);
}

HMENU popup_of(std::initializer_list<item> items) {
  HMENU popup = CreatePopupMenu();
  append_items(popup, items);
  return popup;
}

// A menu bar whose one popup is the title.
HMENU bar_of(const char* title, HMENU popup) {
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  return bar;
}

HMENU menu_of(const char* title, std::initializer_list<item> items) { return bar_of(title, popup_of(items)); }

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

// The audio effect panel's menus: the two add buttons' and the list's
// context menu (with its two submenus).
HMENU audio_volume_menu() {
  return menu_of("增加音量", {{ID_AFX_VOLUME, "音量大小调节"},
                              {ID_AFX_FADE_IN, "音频单元渐入"},
                              {ID_AFX_FADE_OUT, "音频单元淡出"},
                              {ID_AFX_BALANCE, "左右声道均衡"},
                              {ID_AFX_SWAP, "左右声道互换"},
                              {ID_AFX_MIX, "左右声道混音"}});
}

HMENU audio_filters_menu() {
  return menu_of("增加滤波", {{ID_AFX_HIGH_PASS, "增加高通滤波"},
                              {ID_AFX_LOW_PASS, "增加低通滤波"},
                              {ID_AFX_BAND_PASS, "增加带通滤波"},
                              {ID_AFX_BAND_STOP, "增加带止滤波"}});
}

// The add items that head both audio context menus: the volume kinds, the
// voice filter, the sound effects library, the filters.
HMENU audio_context_popup() {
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
  platform_register_menu(IDR_VIDEO_TIMELINE_MENU, video_timeline_menu);
}
