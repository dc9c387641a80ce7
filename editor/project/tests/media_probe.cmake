# Tests of the media probe, the index files and the SWF reader. The probe
# binds the decoder and container libraries by name from the programs'
# folder, so they must be built first.
zarv_add_test(media_probe_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_index_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/index_replace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_flv_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_mp3_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_swf_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_probe_pmp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/own_dat_folder.cpp
  LIBS zarv_editor_project zarvkernel zarv_swf_test_support zarv_test_support)
foreach(lib sh263dec zarvvpdecode zarvx264decode zirezo zarvpmp)
  if(TARGET ${lib})
    add_dependencies(media_probe_test ${lib})
  endif()
endforeach()

# Fuzz target over every branch of the probe, seeded with small files that
# ffmpeg (and the MTV/AMV readers' seed script) make when the tests run.
set(media_probe_seeds ${CMAKE_CURRENT_BINARY_DIR}/media_probe_seeds)
set(ff "ffmpeg -nostdin -loglevel error -y")
set(tone "-f lavfi -i sine=sample_rate=22050")
set(picture "-f lavfi -i testsrc=size=32x32:rate=5")
add_test(NAME media_probe_fuzz_seeds COMMAND sh -c
  "mkdir -p ${media_probe_seeds} && cd ${media_probe_seeds} && \
   ${ff} ${picture} ${tone} -t 0.6 -c:v flv -c:a libmp3lame -f flv seed_h263.flv && \
   ${ff} ${picture} ${tone} -t 0.6 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -f flv seed_h264.flv && \
   ${ff} ${picture} ${tone} -t 0.6 -c:v flv -c:a libmp3lame -f swf seed.swf && \
   ${ff} ${tone} -t 0.3 -c:a libmp3lame -f mp3 seed.mp3 && \
   sh ${CMAKE_SOURCE_DIR}/libs/pmp/tests/fuzz/make_seeds.sh ${media_probe_seeds}")
set_tests_properties(media_probe_fuzz_seeds PROPERTIES FIXTURES_SETUP media_probe_seeds)
zarv_add_fuzzer(media_probe_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_probe_fuzz.cpp
  LIBS zarv_editor_project zarvkernel zarv_test_support
  SEEDS ${media_probe_seeds}/seed_h263.flv ${media_probe_seeds}/seed_h264.flv ${media_probe_seeds}/seed.swf
        ${media_probe_seeds}/seed.mp3 ${media_probe_seeds}/seed.mtv ${media_probe_seeds}/seed.amv
  FIXTURES media_probe_seeds)
foreach(lib sh263dec zarvvpdecode zarvx264decode zirezo zarvpmp)
  if(TARGET ${lib})
    add_dependencies(media_probe_fuzz ${lib})
  endif()
endforeach()
