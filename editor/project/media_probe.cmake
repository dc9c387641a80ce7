# The SWF reader lives with the playback engine's sources; the media probe is
# its only user so far, so it is compiled into this library.
target_sources(zarv_editor_project PRIVATE ${CMAKE_SOURCE_DIR}/editor/engine/swf_reader.cpp)
# The MP3 branch reads the frame-header tables of the MPEG audio decoder.
target_link_libraries(zarv_editor_project PRIVATE zarv_mpa_tables)
