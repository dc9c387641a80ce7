# Tests of the codec binding. Each loader is tried against small libraries
# made here from one source: for every library of the binding table one
# with all its entry points and one missing each entry in turn.
set(codec_binding_rows
  "wave_enmp3:wave_enmp3init_new,wave_enmp3init_abr,wave_enmp3init_vbr,wave_enmp3code,wave_enmp3end,wave_enmp3_vbrheader"
  "zarvaudiofx:zarvmix_begin,zarvmix_close,zarvmix_init,zarvmix_change,zarvmix_setdisp,zarvmix_setecho,zarvmix_setiir,zarvmix_setlevel,zarvmix_datarefresh,zarvmix_get,zarvmix_set,zarvmix_get_dispstatus,zarvmix_set_dispmode,zarvmix_set_mainwnd"
  "zarvnibble:zarv_adpcm_init,zarv_adpcm_decode,zarv_adpcm_close"
  "zarvdvdplex:zarvmplex_begin,zarvmplex_close,zarvmplex_change,zarvmplex_setpara"
  "mpeg12_encode:mpeg_eninit,mpeg_encode,mpeg_encode_screen,mpeg_encode_mpeg,mpeg_encode1,mpeg_encode2,mpeg_enclose"
  "zirezo:compress,uncompress"
  "sh263dec:sh263de_exit,sh263de_init,sh263de_frame,sh263de_getwidth,sh263de_getheight,sh263de_setdispmode"
  "zarvvpdecode:vpdecode_init,vpdecode_close,vpdecode_getvideo,vpdecode_getpicsize"
  "zarvx264decode:zarv264decode_init,zarv264decode_close,zarv264decode_decode,zarv264decode_decodeyuv,zarv264decode_getwh"
  "zarvaac_encode:aac_init,aac_encode,aac_close,aacbuf_init,aacbuf_encode,aacbuf_close"
  "zarvmp4encode:mp4en_init,mp4en_video,mp4en_audio,mp4en_addvideo,mp4en_addaudio,mp4en_close,mp4en_setaudioinfo,mp4_add264,mp4_add264pps,mp4_add264sps"
  "zarvamr_encode:amr_init,amr_encode,amr_close,amrbuf_init,amrbuf_encode,amrbuf_close"
  "zarvpmp:mtv_init,mtv_getvideo,mtv_getaudio,mtv_getpicinfo,mtv_getdata,mtv_close,amv_init,amv_getvideo,amv_getaudio,amv_getdata,amv_close"
  "zarvaac_decode:aacdecode_init,aac_decode,get_mp4info,aacdecode_close,aacdecodebuf_init,aacbuf_decode,aacdecodebuf_close"
  "zarvx264encode:zarv264encode_init,zarv264encode_close,zarv264encode_encode,zarv264encode_encodeavi,zarv264encode_getpps,zarv264encode_getx264,zarv264encode_getsps"
  "sh263en:sh263en_init,sh263en_frame,sh263en_skipframe,sh263en_exit"
  "xvidcore:xvid_decore,xvid_encore,xvid_global")

# ztest_binding_<row>_all, and ztest_binding_<row>_no<i> without entry i.
function(codec_binding_test_library target entries)
  set(exports "")
  foreach(e IN LISTS entries)
    string(APPEND exports "X(${e}) ")
  endforeach()
  zarv_add_runtime_library(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_binding_testlib.cpp LIBS zarvkernel)
  target_compile_definitions(${target} PRIVATE "ZTEST_ENTRIES=${exports}")
  list(APPEND codec_binding_test_libraries ${target})
  set(codec_binding_test_libraries ${codec_binding_test_libraries} PARENT_SCOPE)
endfunction()

set(codec_binding_test_libraries "")
foreach(row IN LISTS codec_binding_rows)
  string(REPLACE ":" ";" parts "${row}")
  list(GET parts 0 library)
  list(GET parts 1 entry_text)
  string(REPLACE "," ";" entries "${entry_text}")
  codec_binding_test_library(ztest_binding_${library}_all "${entries}")
  list(LENGTH entries count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    set(without ${entries})
    list(REMOVE_AT without ${i})
    codec_binding_test_library(ztest_binding_${library}_no${i} "${without}")
  endforeach()
endforeach()

zarv_add_test(codec_binding_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_binding_test.cpp ${CMAKE_CURRENT_LIST_DIR}/codec_binding_stand_ins_test.cpp
  LIBS zarv_editor_project zarvkernel
  LABELS threads)
add_dependencies(codec_binding_test ${codec_binding_test_libraries})
# The real codec libraries, when this build makes them.
get_property(codec_libraries GLOBAL PROPERTY ZARV_CODEC_LIBRARIES)
if(codec_libraries)
  add_dependencies(codec_binding_test ${codec_libraries})
endif()
