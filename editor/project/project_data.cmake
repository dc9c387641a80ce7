# The project tables embed a PCM converter per edit-window slot.
target_link_libraries(zarv_editor_project PUBLIC zarvresample)
