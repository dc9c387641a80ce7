zarv_add_test(project_data_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project_file_test.cpp
  LIBS zarv_editor_project zarvkernel zarv_test_support)

# Fuzz targets of the project file, the index files and the settings file,
# seeded with files that the seed maker writes when the tests run.
add_executable(project_data_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/project_data_fuzz_seeds.cpp)
target_link_libraries(project_data_fuzz_seeds PRIVATE zarv_editor_project zarvkernel)
set(project_data_seeds ${CMAKE_CURRENT_BINARY_DIR}/project_data_seeds)
add_test(NAME project_data_fuzz_seeds COMMAND project_data_fuzz_seeds ${project_data_seeds})
set_tests_properties(project_data_fuzz_seeds PROPERTIES FIXTURES_SETUP project_data_seeds)
foreach(reader project_file index_files settings_file)
  zarv_add_fuzzer(${reader}_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${reader}_fuzz.cpp
    LIBS zarv_editor_project zarvkernel zarv_test_support
    SEEDS ${project_data_seeds}/seed.zrj ${project_data_seeds}/clip_v.dat ${project_data_seeds}/clip_a.dat
          ${project_data_seeds}/zarvopts.ini
    FIXTURES project_data_seeds
    SEED_MAKERS project_data_fuzz_seeds)
endforeach()
# Every settings input rewrites the file key by key: fewer rounds keep the
# run short.
set_tests_properties(settings_file_fuzz PROPERTIES ENVIRONMENT "ZARV_FUZZ_ROUNDS=300")
