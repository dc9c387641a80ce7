/*
 * Builds the timeline's right-click menu in code and registers its builder under a menu id. The
 * two submenus are made first, hung into the main popup among its plain commands, and the popup is
 * then wrapped in a menu bar. The view's MENU_COMMANDS table turns the chosen ids into commands
 * for the window.
 */
#include "audioedit/audio_edit_menus.h"

#include "app/resource.h"

#include "platform/winuser.h"

#include <initializer_list>
#include <utility>

namespace {

// One item; a command of 0 is a separator.
using item = std::pair<UINT, const char*>;

// Items appear in list order. Since 0 stands for a separator, no real command can have that id
// here.
HMENU popup_of(std::initializer_list<item> items) {
  HMENU popup = CreatePopupMenu();
  for (const auto& [command, text] : items)
    AppendMenuA(popup, command == 0 ? MF_SEPARATOR : MF_STRING, command, command == 0 ? nullptr : text);
  return popup;
}

HMENU bar_of(const char* title, HMENU popup) {
  HMENU bar = CreateMenu();
  // With MF_POPUP the id argument carries the submenu's handle, hence the cast. From here the bar
  // owns the popup, and destroying the bar destroys it as well.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  return bar;
}

HMENU timeline_menu() {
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
  // Appended one by one because popup_of makes only plain items and separators, not submenus.
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(volume), "增加音量效果调整");
  AppendMenuA(popup, MF_STRING, ID_AFX_CONTEXT_VOICE_FILTER, "增加人声过滤调整");
  AppendMenuA(popup, MF_STRING, ID_AFX_CONTEXT_SOUND_EFFECTS, "增加Quvel音效调整");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(filters), "增加滤波调整");
  // A new item also needs a row in MENU_COMMANDS and an id inside the view's ON_COMMAND_RANGE, or
  // choosing it has no effect.
  for (const auto& [command, text] : std::initializer_list<item>{{0, nullptr},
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
                                                                 {ID_FX_ZOOM_OUT, "缩小音频显示"}})
    AppendMenuA(popup, command == 0 ? MF_SEPARATOR : MF_STRING, command, command == 0 ? nullptr : text);
  return bar_of("音频右键编辑", popup);
}

}  // namespace

// The function is handed over, not a finished menu, under the id that the view's OnRButtonUp
// passes to track_context_menu.
void audio_edit_register_menus() { platform_register_menu(IDR_AUDIO_TIMELINE_MENU, timeline_menu); }
