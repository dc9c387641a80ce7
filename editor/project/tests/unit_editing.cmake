# Tests of the unit list's operations, the unit commands, the edit-window
# slots, the selection and modify mode, and the file list file.
zarv_add_test(unit_editing_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/unit_list_ops_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unit_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit_slots_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unit_selection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_list_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/own_dat_folder.cpp
  LIBS zarv_editor_project zarvkernel zarv_test_support)

# Fuzz target over the file list file's reader, seeded with a list that a
# small program writes through the writer when the tests run.
set(file_list_seed ${CMAKE_CURRENT_BINARY_DIR}/file_list_seed.dat)
add_executable(file_list_seed_maker ${CMAKE_CURRENT_LIST_DIR}/file_list_seed_maker.cpp)
target_link_libraries(file_list_seed_maker PRIVATE zarv_editor_project zarvkernel)
add_test(NAME file_list_fuzz_seed COMMAND file_list_seed_maker ${file_list_seed})
set_tests_properties(file_list_fuzz_seed PROPERTIES FIXTURES_SETUP file_list_seed)
zarv_add_fuzzer(file_list_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_list_fuzz.cpp
  LIBS zarv_editor_project zarvkernel
  SEEDS ${file_list_seed}
  FIXTURES file_list_seed
  SEED_MAKERS file_list_seed_maker)
