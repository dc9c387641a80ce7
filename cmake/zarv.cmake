# Helpers shared by every folder of the build.

# The environment of every test of the build (cmake/test_environment.cmake.in):
# a private runtime folder for Qt and the artefact folder, both under the
# build folder, so that two builds' runs never share them.
set(ZARV_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test_runtime)
set(ZARV_ARTEFACT_DIR ${CMAKE_BINARY_DIR}/artefacts)
configure_file(${CMAKE_CURRENT_LIST_DIR}/test_environment.cmake.in ${CMAKE_BINARY_DIR}/test_environment.cmake @ONLY)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/test_environment.cmake)

# zarv_label_target(LABEL TARGET)
# Every test program with a CTest label is also a dependency of the target
# zarv_tests_<LABEL>, so that a build can be narrowed to the programs of one
# label (the ThreadSanitizer run builds zarv_tests_threads, the fuzz run
# zarv_tests_fuzz).
function(zarv_label_target label target)
  if(NOT TARGET zarv_tests_${label})
    add_custom_target(zarv_tests_${label})
  endif()
  add_dependencies(zarv_tests_${label} ${target})
endfunction()

# zarv_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...] [RESOURCE_LOCK name])
# A GoogleTest program in the common output folder, registered with CTest.
# Its main (unless it has its own) runs headless: Qt's offscreen platform and
# SDL's dummy audio driver. ZARV_SOURCE_DIR names the source tree. LABELS
# go on every test of the program: "threads" for programs whose tests start
# threads (run again under ThreadSanitizer). Tests of programs that share a
# RESOURCE_LOCK (a file beside the libraries) never run at the same time.
add_library(zarv_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
target_link_libraries(zarv_test_main PUBLIC GTest::gtest)
function(zarv_add_test name)
  cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zarv_test_main GTest::gtest GTest::gmock)
  set(properties ENVIRONMENT "ZARV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
    foreach(label IN LISTS T_LABELS)
      zarv_label_target(${label} ${name})
    endforeach()
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties})
endfunction()

# zarv_add_x11_tests(PROGRAM NAME)
# The window checks of PROGRAM on a real X server (zarvtest/x11_look.h):
# NAME without a window manager and NAME_window_manager with openbox, on a
# 1280x1024 screen, through the wrappers in platform/tests/ui; each run's
# screenshots go into a folder of its own. Without xvfb-run (or openbox)
# the tests skip. One X test runs at a time.
function(zarv_add_x11_tests program name)
  foreach(run IN ITEMS x_server window_manager)
    set(test_name ${name})
    if(run STREQUAL "window_manager")
      set(test_name ${name}_window_manager)
    endif()
    add_test(NAME ${test_name}
      COMMAND sh ${PROJECT_SOURCE_DIR}/platform/tests/ui/under_${run}.sh $<TARGET_FILE:${program}>
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # A program whose playback thread will not end leaves through _Exit(0)
    # in the middle of a test: its message is a failure, not a pass.
    set_tests_properties(${test_name} PROPERTIES
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT 300
      FAIL_REGULAR_EXPRESSION "did not end within"
      ENVIRONMENT "ZARV_TEST_SCREEN=1280x1024x24;SDL_AUDIODRIVER=dummy;ZARV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZARV_ARTEFACT_DIR=${CMAKE_CURRENT_BINARY_DIR}/${test_name}"
      RESOURCE_LOCK x_server)
  endforeach()
endfunction()

# zarv_add_runtime_library(NAME SOURCES src...)
# A shared library that the programs load by name at run time: its exported
# entry points are plain C functions; everything else stays hidden.
function(zarv_add_runtime_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${L_SOURCES})
  set_target_properties(${name} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${L_LIBS})
endfunction()

# zarv_add_fuzzer(NAME SOURCES src... [LIBS lib...] [SEEDS file...] [FIXTURES fixture...]
#                 [SEED_MAKERS target...])
# A fuzz target (LLVMFuzzerTestOneInput), registered with CTest under the
# label "fuzz". Seeds may be files that a test fixture makes at run time
# (the test then depends on that fixture by name through FIXTURES, and on
# the programs the fixture runs through SEED_MAKERS, so that a build of the
# fuzz targets alone builds them too).
#
# In the ordinary builds it links our small driver, which runs the seeds and
# a bounded number of their mutations. With ZARV_FUZZ (the "fuzz" preset,
# clang) it links libFuzzer and its test runs cmake/fuzz_run.sh:
# coverage-guided fuzzing from the seeds for ZARV_FUZZ_SECONDS.
#
# A new reader of untrusted input gets a target by a source file defining
# LLVMFuzzerTestOneInput and one call of this function beside its tests;
# scripts/fuzz.sh then runs it with the others.
function(zarv_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS;FIXTURES;SEED_MAKERS" ${ARGN})
  if(ZARV_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/fuzz_run.sh $<TARGET_FILE:${name}> ${F_SEEDS})
  else()
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_driver.cpp)
    add_test(NAME ${name} COMMAND ${name} ${F_SEEDS})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZARV_FUZZ_ROUNDS=3000")
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(F_SEED_MAKERS)
    add_dependencies(${name} ${F_SEED_MAKERS})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
  zarv_label_target(fuzz ${name})
  if(F_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${F_FIXTURES}")
  endif()
endfunction()

# zarv_check_needed(NAME FORBIDDEN regex LIBRARIES target...)
# A test that fails when one of the libraries (those of the targets that
# this build has) needs a library matching FORBIDDEN, directly or through
# our own libraries: it keeps Qt and SDL out of what does not use them.
function(zarv_check_needed name)
  cmake_parse_arguments(C "" "FORBIDDEN" "LIBRARIES" ${ARGN})
  set(files)
  foreach(target IN LISTS C_LIBRARIES)
    if(TARGET ${target})
      list(APPEND files $<TARGET_FILE:${target}>)
    endif()
  endforeach()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} "-DLIBRARIES=${files}" "-DFORBIDDEN=${C_FORBIDDEN}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_needed.cmake)
endfunction()

# zarv_add_part_library(NAME INCLUDE dir SOURCES src... LIBS lib...)
# The static library of one folder of a program (editor/views, player/app,
# ...): built once its source list names files; its headers are included
# from INCLUDE (the program's folder), and its tests/ folder builds with it.
function(zarv_add_part_library name)
  cmake_parse_arguments(P "" "INCLUDE" "SOURCES;LIBS" ${ARGN})
  if(NOT P_SOURCES)
    return()
  endif()
  add_library(${name} STATIC ${P_SOURCES})
  target_include_directories(${name} PUBLIC ${P_INCLUDE})
  target_link_libraries(${name} PUBLIC ${P_LIBS})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endfunction()

# zarv_add_core_library(NAME SOURCES src... [LIBS lib...])
# A shared core: a static library (headers in include/) that the programs,
# the runtime libraries and their tests all link. Its symbols are hidden, so
# that a runtime library linking it exports no more than its entry points.
function(zarv_add_core_library name)
  cmake_parse_arguments(C "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${C_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${C_LIBS})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
