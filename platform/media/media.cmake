# Sound output (waveOut over SDL2), events and DirectDraw surfaces, part of
# zarvplatform.
find_package(SDL2 REQUIRED)
target_sources(zarvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/waveout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_backend_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_backend_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ddraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/yuv_convert.cpp)
target_link_libraries(zarvplatform PRIVATE SDL2::SDL2)
