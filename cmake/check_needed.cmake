# cmake -DLIBRARIES=<file;...> -DFORBIDDEN=<regex> -P check_needed.cmake
# Fails when one of the libraries needs (DT_NEEDED, read with readelf) a
# library whose name matches FORBIDDEN, directly or through our own
# libraries: those that lie beside it in the programs' folder.
cmake_minimum_required(VERSION 3.25)

function(needed_of file out)
  execute_process(COMMAND readelf -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf cannot read ${file}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
  set(names)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" name "${entry}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Walks the needed libraries of `file`, `chain` being how it was reached.
function(check file chain)
  get_filename_component(folder ${file} DIRECTORY)
  needed_of(${file} names)
  foreach(name IN LISTS names)
    if(name MATCHES "${FORBIDDEN}")
      message(SEND_ERROR "${chain} needs ${name}")
    elseif(EXISTS ${folder}/${name} AND NOT name IN_LIST SEEN)
      list(APPEND SEEN ${name})
      check(${folder}/${name} "${chain} -> ${name}")
      set(SEEN ${SEEN} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

foreach(library IN LISTS LIBRARIES)
  set(SEEN)
  get_filename_component(name ${library} NAME)
  check(${library} ${name})
endforeach()
