# cmake -DBINARY_DIR=<folder> -DCXX=<compiler> -P check_includes_test.cmake
# The include check's own test: on a small tree of three parts
# (cmake/include_check_fixture) it passes the clean tree and fails each
# planted break of the rule, naming the file and the include.
cmake_minimum_required(VERSION 3.25)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/include_check_fixture)

# case: expected message, or "" for a tree that must pass.
set(cases none lower_includes_upper through_private_link own_header_reaches_up)
set(expect_none "")
set(expect_lower_includes_upper "lower: lower/planted_upper.cpp includes \"upper/upper.h\" of upper")
set(expect_through_private_link "upper: upper/planted_base.cpp includes \"base/base.h\" of base")
set(expect_own_header_reaches_up "lower: lower/planted.h includes \"upper/upper.h\" of upper")

foreach(case IN LISTS cases)
  set(binary ${BINARY_DIR}/${case})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${binary} -DCMAKE_CXX_COMPILER=${CXX} -DPLANT=${case}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the fixture does not configure (${case}):\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DLINKS=${binary}/part_links.txt -DSOURCE_DIR=${fixture}
    -P ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake
    OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE result)
  # The check wraps its messages: compare them on one line.
  string(REGEX REPLACE "[ \t\r\n]+" " " report "${report}")
  if(expect_${case} STREQUAL "")
    if(result)
      message(SEND_ERROR "${case}: the clean tree fails the check: ${report}")
    endif()
  elseif(NOT result)
    message(SEND_ERROR "${case}: the planted include passes the check")
  else()
    string(FIND "${report}" "${expect_${case}}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${case}: the report does not name \"${expect_${case}}\": ${report}")
    endif()
  endif()
endforeach()
