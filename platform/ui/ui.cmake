# Windows, messages, drawing and the MFC-shaped classes over Qt 6 Widgets,
# part of zarvplatform. Qt stays inside these sources.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui Core)
target_sources(zarvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_class.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_misc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_procedure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bcmenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_bars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hot_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_gdi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_ddx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_more.cpp
  ${CMAKE_CURRENT_LIST_DIR}/afx_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_static.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_trackbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_combobox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_listbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_listview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_statusbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_scrollbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_tooltip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_list.cpp)
target_link_libraries(zarvplatform PUBLIC Qt6::Widgets)

# The main of the window tests: zarv_add_test(... LIBS zarv_ui_test_main zarvplatform).
add_library(zarv_ui_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/ui_test_main.cpp)
target_link_libraries(zarv_ui_test_main PUBLIC zarvplatform GTest::gtest)
