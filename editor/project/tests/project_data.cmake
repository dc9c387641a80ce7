zarv_add_test(project_data_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project_file_test.cpp
  LIBS zarv_editor_project zarvkernel zarv_test_support)
