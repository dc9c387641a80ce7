# The SWF branch runs the shared SWF reader, whose index it hands on.
target_link_libraries(zarv_editor_project PUBLIC zarv_core_flash)
# The MP3 branch reads the frame-header tables of the MPEG audio decoder.
target_link_libraries(zarv_editor_project PRIVATE zarv_mpa_tables)
