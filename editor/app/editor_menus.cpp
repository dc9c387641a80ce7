// The menus that the editor's lists and views open: the unit menu (the
// output timeline, the clip range views and the unit list), the file
// manager's two menus and the main window's save menu, each a menu bar with
// one popup as a menu resource is.
#include "app/editor_resources.h"

#include "app/resource.h"
#include "audioedit/audio_edit_menus.h"

#include "platform/winuser.h"

#include <initializer_list>
#include <utility>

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

HMENU play_menu() {
  return menu_of("播放管理", {{ID_FILES_PLAY, "播放FLV"}, {ID_FILES_PAUSE, "暂停播放"}, {ID_FILES_STOP, "停止播放"}});
}

}  // namespace

void editor_register_menus() {
  platform_register_menu(IDR_UNIT_MENU, unit_menu);
  platform_register_menu(IDR_RANGE_ADD_MENU, range_add_menu);
  platform_register_menu(IDR_RANGE_MODIFY_MENU, range_modify_menu);
  platform_register_menu(IDR_FILES_CONTEXT_MENU, files_menu);
  platform_register_menu(IDR_FILES_PLAY_MENU, play_menu);
  platform_register_menu(IDR_MAIN_SAVE_MENU, save_menu);
  audio_edit_register_menus();
}
