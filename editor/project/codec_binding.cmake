# The codec binding needs the entry-point shapes of the outside libraries.
target_include_directories(zarv_editor_project PUBLIC ${CMAKE_SOURCE_DIR}/codecs/include)
# The binding steps are the shared core's; the tables are the editor's.
target_link_libraries(zarv_editor_project PUBLIC zarv_core_binding)
