# The parts' link graph as CMake knows it, for the check that each part
# includes only what it links (cmake/check_includes.cmake).
#
# A part is a library target of our own folders (not of a tests/ or fuzz/
# folder). zarv_write_part_links(FILE f ROOTS folder...) writes, once every
# folder below the top has been read, one block per library target of the
# build:
#
#   target <name> <kind>
#   dir <its source folder>
#   own <a folder it declares through its own include directories>...
#   search <an include folder of its own, as the compiler searches it>...
#   source <a file compiled into it>...
#   link <a library it links directly>...
#   public <a library that whoever links it links too>...
#   check           (for the parts under ROOTS)
#
# Nothing in it is kept by hand: adding a target, a source or a link changes
# it at the next configure.

function(zarv_part_links_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zarv_part_links_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets among `items` (links or include folders as CMake keeps them),
# with the $<LINK_ONLY:...> and $<BUILD_INTERFACE:...> wrappers taken off and
# $<TARGET_PROPERTY:...> read;
# LINK_ONLY entries are dropped when `drop_link_only` is set (they carry no
# headers to whoever links the target).
function(zarv_part_links_clean items drop_link_only out)
  set(result)
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
      if(drop_link_only)
        continue()
      endif()
      set(item ${CMAKE_MATCH_1})
    elseif(item MATCHES "^\\$<BUILD_INTERFACE:(.*)>$")
      set(item ${CMAKE_MATCH_1})
    elseif(item MATCHES "^\\$<TARGET_PROPERTY:([^,>]+),([A-Z_]+)>$")
      # Another target's folders, taken as they are (zarvlayer3 takes the
      # platform's headers without linking the platform).
      get_target_property(taken ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
      zarv_part_links_clean("${taken}" ${drop_link_only} taken)
      list(APPEND result ${taken})
      continue()
    elseif(item MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND result ${item})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Appends to `text_var` a line "<word> <library>" for each of our own
# libraries in the target's link property.
function(zarv_part_links_of target property drop_link_only word text_var)
  get_target_property(links ${target} ${property})
  zarv_part_links_clean("${links}" ${drop_link_only} links)
  set(text "${${text_var}}")
  foreach(link IN LISTS links)
    if(TARGET ${link} AND NOT link MATCHES "::")
      string(APPEND text "${word} ${link}\n")
    endif()
  endforeach()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(zarv_write_part_links)
  cmake_parse_arguments(W "" "FILE" "ROOTS" ${ARGN})
  zarv_part_links_targets(${CMAKE_SOURCE_DIR} targets)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} TYPE)
    if(NOT kind MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    string(APPEND text "target ${target} ${kind}\ndir ${dir}\n")
    # The folders a target declares: its include folders except the ones
    # above its own folder (editor/ serves every part of the editor).
    set(folders)
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
      get_target_property(private ${target} INCLUDE_DIRECTORIES)
      list(APPEND folders ${private})
    endif()
    get_target_property(public ${target} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND folders ${public})
    zarv_part_links_clean("${folders}" OFF folders)
    list(REMOVE_DUPLICATES folders)
    foreach(folder IN LISTS folders)
      if("${folder}/" MATCHES "^${CMAKE_SOURCE_DIR}/")
        string(APPEND text "search ${folder}\n")
      endif()
      string(FIND "${dir}/" "${folder}/" at)
      if(NOT at EQUAL 0 AND folder MATCHES "^${CMAKE_SOURCE_DIR}/")
        string(APPEND text "own ${folder}\n")
      endif()
    endforeach()
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
        string(APPEND text "source ${source}\n")
      endforeach()
      zarv_part_links_of(${target} LINK_LIBRARIES OFF link text)
    endif()
    zarv_part_links_of(${target} INTERFACE_LINK_LIBRARIES ON public text)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
    foreach(root IN LISTS W_ROOTS)
      if(relative MATCHES "^${root}(/|$)" AND NOT relative MATCHES "(^|/)(tests|fuzz)(/|$)")
        string(APPEND text "check\n")
        break()
      endif()
    endforeach()
  endforeach()
  file(WRITE ${W_FILE} "${text}")
endfunction()

# zarv_check_includes(NAME LINKS file)
# A test that fails when a part's #include "..." lines reach a folder of a
# part it does not link (cmake/check_includes.cmake).
function(zarv_check_includes name)
  cmake_parse_arguments(C "" "LINKS" "" ${ARGN})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DLINKS=${C_LINKS} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  # The check on a small tree with planted breaks of the rule: it must catch each.
  add_test(NAME ${name}_catches_planted
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR}/include_check_fixture -DCXX=${CMAKE_CXX_COMPILER}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_includes_test.cmake)
endfunction()
