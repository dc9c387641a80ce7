# The codec binding needs the entry-point shapes of the outside libraries.
target_include_directories(zarv_editor_project PUBLIC ${CMAKE_SOURCE_DIR}/codecs/include)
