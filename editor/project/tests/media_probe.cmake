# Tests of the media probe, the index files and the SWF reader. The probe
# binds the decoder and container libraries by name from the programs'
# folder, so they must be built first.
zarv_add_test(media_probe_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_index_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_flv_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_mp3_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_swf_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_pmp_test.cpp
  LIBS zarv_editor_project zarvplatform)
foreach(lib sh263dec zarvvpdecode zarvx264decode zirezo zarvpmp)
  if(TARGET ${lib})
    add_dependencies(media_probe_test ${lib})
  endif()
endforeach()
