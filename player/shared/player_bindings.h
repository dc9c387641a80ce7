// Run-time binding of every library the player uses: one group per library
// (its module handle and one pointer per entry point, named after the
// entry), one binding function and, for most, one release.
//
// A binding function returns 0 when the library and all its entries were
// found. Otherwise it has shown its message box and returns -1 (the library
// cannot be loaded) or the result of the first missing entry; the entries
// found so far stay in place and the module stays loaded. Call through the
// pointers only while the group's module is non-null.
//
// zarvsplitter, zarvaudiofx and zarvx264decode are bound at start and kept;
// the others are bound by the probe or by an engine for one file and
// released at its end.
#pragma once

#include "audiofx/zarvmix.h"
#include "codecs/codec_api.h"
#include "m4v/rkdivx.h"
#include "pmp/pmp.h"
#include "splitter/splitter.h"
#include "zarvnibble.h"

#include "platform/mmsystem.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"

// Entries whose library publishes a header take their type from it, so a
// change of an entry's shape breaks the build here instead of the call.
#define PLAYER_ENTRY(name) decltype(&::name) name = nullptr

struct zarvsplitter_bindings {
  HMODULE module = nullptr;
  PLAYER_ENTRY(mux_init);
  PLAYER_ENTRY(mux_get_allbit);
  PLAYER_ENTRY(open_stream);
  PLAYER_ENTRY(mux_get_video_bit);
  PLAYER_ENTRY(mux_get_audio_bit);
  PLAYER_ENTRY(mux_get_ac3_bit);
  PLAYER_ENTRY(mux_play_num);
  PLAYER_ENTRY(mux_play_time);
  PLAYER_ENTRY(mux_get_filelen);
  PLAYER_ENTRY(mux_get_video_disp);
  PLAYER_ENTRY(mux_get_audio_disp);
  PLAYER_ENTRY(mux_get_ac3_disp);
  PLAYER_ENTRY(mux_get_main_stream);
  PLAYER_ENTRY(mux_get_video_mode);
  PLAYER_ENTRY(mux_get_audio_mode);
  PLAYER_ENTRY(mux_get_min_pts);
  PLAYER_ENTRY(mux_get_max_pts);
  PLAYER_ENTRY(mux_get_video_pid);
  PLAYER_ENTRY(mux_get_audio_pid);
  PLAYER_ENTRY(mux_get_begin);
  PLAYER_ENTRY(mux_get_10num);
  PLAYER_ENTRY(mux_get_20num);
  PLAYER_ENTRY(mux_get_30num);
  PLAYER_ENTRY(mux_get_5num);
  PLAYER_ENTRY(mux_get_autonum);
  PLAYER_ENTRY(get_mpeg4_video);
  PLAYER_ENTRY(get_mpeg4_audio);
  PLAYER_ENTRY(get_mpeg4_index);
  PLAYER_ENTRY(get_mpeg4_vindex);
  PLAYER_ENTRY(get_mpeg4_aindex);
  PLAYER_ENTRY(get_mpeg4_adddata);
  PLAYER_ENTRY(get_mpeg4_aindex_num);
  PLAYER_ENTRY(get_mpeg4_vindex_num);
};

struct zarvaudiofx_bindings {
  HMODULE module = nullptr;
  PLAYER_ENTRY(zarvmix_begin);
  PLAYER_ENTRY(zarvmix_close);
  PLAYER_ENTRY(zarvmix_init);
  PLAYER_ENTRY(zarvmix_change);
  PLAYER_ENTRY(zarvmix_setdisp);
  PLAYER_ENTRY(zarvmix_setecho);
  PLAYER_ENTRY(zarvmix_setiir);
  PLAYER_ENTRY(zarvmix_setlevel);
};

struct zarvx264decode_bindings {
  HMODULE module = nullptr;
  zarv264decode_init_fn zarv264decode_init = nullptr;
  zarv264decode_close_fn zarv264decode_close = nullptr;
  zarv264decode_decode_fn zarv264decode_decode = nullptr;
  zarv264decode_decodeyuv_fn zarv264decode_decodeyuv = nullptr;
};

// zarvpsvideo keeps its interface header among its sources: the shapes are
// written out here (and checked against that header by the tests).
struct zarvpsvideo_bindings {
  HMODULE module = nullptr;
  int (*mpeg_init)(int ignored, int capture) = nullptr;
  int (*mpeg_close)() = nullptr;
  int (*mpeg_setvideopid)(int pid) = nullptr;
  int (*mpeg_readdata)(const unsigned char* data, int len) = nullptr;
  int (*mpeg_get_audiodata)(unsigned char* dst, int cap) = nullptr;
  int (*mpeg_setdisp)(int x, int y, int w, int h) = nullptr;
  int (*mpeg_setclassname)(const char* name) = nullptr;
  int (*mpeg_setdispmode)(int mode) = nullptr;
  int (*mpeg_getdispmode)() = nullptr;
  int (*mpeg_setaudiopid)(int pid) = nullptr;
  int (*mpeg_setstreammode)(int mode) = nullptr;
  int (*mpeg_addvol)() = nullptr;
  int (*mpeg_decvol)() = nullptr;
  int (*mpeg_recovevol)() = nullptr;
  int (*mpeg_cancel_left_vol)() = nullptr;
  int (*mpeg_cancel_right_vol)() = nullptr;
  int (*mpeg_novol)() = nullptr;
  int (*mpeg_get_leftvol)() = nullptr;
  int (*mpeg_set_leftvol)(int v) = nullptr;
  int (*mpeg_get_rightvol)() = nullptr;
  int (*mpeg_set_rightvol)(int v) = nullptr;
  int (*mpeg_setwinhandle)(HWND wnd) = nullptr;
  int (*mpeg_setmsghandle)(HWND wnd, int msg) = nullptr;
  int (*mpeg_setdispstr)(const char* text) = nullptr;
  int (*mpeg_setdispstr_time)(int period) = nullptr;
  void (*reset_audio)() = nullptr;
  void (*reset_video)() = nullptr;
  int (*mpeg_setplaymode)(int mode) = nullptr;
  int (*mpeg_setwindispmode)(int style, int size) = nullptr;
  int (*mpeg_getpicnum)() = nullptr;
  int (*mpeg_getpicdata)(unsigned char* dst, unsigned cap) = nullptr;
  int (*mpeg_picdo)(int type, int a, int b, int c) = nullptr;
  int (*mpeg_get_audiotime)() = nullptr;
  int (*mpeg_set_picture_clock)(int (*due)(int ms)) = nullptr;
  int (*mpeg_show_pictures)() = nullptr;
};

struct zarvm4v_bindings {
  HMODULE module = nullptr;
  PLAYER_ENTRY(rkdivx_init);
  PLAYER_ENTRY(rkdivx_initrgb);
  PLAYER_ENTRY(rkdivx_getwin);
  PLAYER_ENTRY(rkdivx_setadddata);
  PLAYER_ENTRY(rkdivx_getpic);
  PLAYER_ENTRY(rkdivx_close);
  PLAYER_ENTRY(rkdivx_play);
  PLAYER_ENTRY(rkdivx_playbuf);
  PLAYER_ENTRY(rkdivx_setwin);
  // The sound thread of zarvm4v has no published header.
  int (*rksound_init)(int mode, WAVEFORMATEX format) = nullptr;
  int (*rksound_play)(const void* data, unsigned len) = nullptr;
  int (*rksound_close)() = nullptr;
  unsigned (*mpeg4_get_leftvol)() = nullptr;
  int (*mpeg4_set_leftvol)(int vol) = nullptr;
  unsigned (*mpeg4_get_rightvol)() = nullptr;
  int (*mpeg4_set_rightvol)(unsigned vol) = nullptr;
};

struct zarvnibble_bindings {
  HMODULE module = nullptr;
  PLAYER_ENTRY(zarv_adpcm_init);
  PLAYER_ENTRY(zarv_adpcm_decode);
  PLAYER_ENTRY(zarv_adpcm_close);
};

struct zarvpmp_bindings {
  HMODULE module = nullptr;
  PLAYER_ENTRY(mtv_init);
  PLAYER_ENTRY(mtv_getvideo);
  PLAYER_ENTRY(mtv_getaudio);
  PLAYER_ENTRY(mtv_getpicinfo);
  PLAYER_ENTRY(mtv_getdata);
  PLAYER_ENTRY(mtv_close);
  PLAYER_ENTRY(amv_init);
  PLAYER_ENTRY(amv_getvideo);
  PLAYER_ENTRY(amv_getaudio);
  PLAYER_ENTRY(amv_getdata);
  PLAYER_ENTRY(amv_close);
};

#undef PLAYER_ENTRY

struct zarvmp4decode_bindings {
  HMODULE module = nullptr;
  mp4de_init_fn mp4de_init = nullptr;
  mp4_getvideo_fn mp4_getvideo = nullptr;
  mp4_getaudio_fn mp4_getaudio = nullptr;
  mp4_getaudionum_fn mp4_getaudionum = nullptr;
  mp4_getvideonum_fn mp4_getvideonum = nullptr;
  mp4_getmp4aconfig_fn mp4_getmp4aconfig = nullptr;
  mp4_readvideo_fn mp4_readvideo = nullptr;
  mp4_readaudio_fn mp4_readaudio = nullptr;
  mp4_gettrackinfo_fn mp4_gettrackinfo = nullptr;
  mp4_gettracknum_fn mp4_gettracknum = nullptr;
  mp4de_close_fn mp4de_close = nullptr;
};

struct zarvaac_decode_bindings {
  HMODULE module = nullptr;
  aacdecode_init_fn aacdecode_init = nullptr;
  aac_decode_fn aac_decode = nullptr;
  get_mp4info_fn get_mp4info = nullptr;
  aacdecode_close_fn aacdecode_close = nullptr;
  aacdecodebuf_init_fn aacdecodebuf_init = nullptr;
  aacbuf_decode_fn aacbuf_decode = nullptr;
  aacdecodebuf_close_fn aacdecodebuf_close = nullptr;
};

struct zarvamr_decode_bindings {
  HMODULE module = nullptr;
  amrdecode_init_fn amrdecode_init = nullptr;
  amr_decode_fn amr_decode = nullptr;
  amrdecode_close_fn amrdecode_close = nullptr;
};

struct h263decode_bindings {
  HMODULE module = nullptr;
  h263de_exit_fn h263de_exit = nullptr;
  h263de_init_fn h263de_init = nullptr;
  h263de_frame_fn h263de_frame = nullptr;
};

// xvidcore's published entry points: (handle, operation, record, record).
struct xvidcore_bindings {
  HMODULE module = nullptr;
  int (*xvid_decore)(void* handle, int operation, void* param1, void* param2) = nullptr;
  int (*xvid_encore)(void* handle, int operation, void* param1, void* param2) = nullptr;
  int (*xvid_global)(void* handle, int operation, void* param1, void* param2) = nullptr;
};

struct sh263dec_bindings {
  HMODULE module = nullptr;
  sh263de_exit_fn sh263de_exit = nullptr;
  sh263de_init_fn sh263de_init = nullptr;
  sh263de_frame_fn sh263de_frame = nullptr;
  sh263de_getwidth_fn sh263de_getwidth = nullptr;
  sh263de_getheight_fn sh263de_getheight = nullptr;
  sh263de_setdispmode_fn sh263de_setdispmode = nullptr;
};

struct zirezo_bindings {
  HMODULE module = nullptr;
  zirezo_uncompress_fn uncompress = nullptr;
};

extern zarvsplitter_bindings g_zarvsplitter;
extern zarvaudiofx_bindings g_zarvaudiofx;
extern zarvx264decode_bindings g_zarvx264decode;
extern zarvpsvideo_bindings g_zarvpsvideo;
extern zarvm4v_bindings g_zarvm4v;
extern zarvnibble_bindings g_zarvnibble;
extern zarvpmp_bindings g_zarvpmp;
extern zarvmp4decode_bindings g_zarvmp4decode;
extern zarvaac_decode_bindings g_zarvaac_decode;
extern zarvamr_decode_bindings g_zarvamr_decode;
extern h263decode_bindings g_h263decode;
extern xvidcore_bindings g_xvidcore;
extern sh263dec_bindings g_sh263dec;
extern zirezo_bindings g_zirezo;

int bind_zarvsplitter();
int bind_zarvpsvideo();
int bind_zarvm4v();
int bind_zarvaudiofx();
int bind_zarvx264decode();
int bind_zarvmp4decode();
int bind_zarvaac_decode();
int bind_zarvnibble();
int bind_sh263dec();
int bind_zarvamr_decode();
int bind_h263decode();
int bind_zarvpmp();
int bind_zirezo();
int bind_xvidcore();

void unbind_zarvpsvideo();  // the MPEG-1/2 engine's own release
// The pictures zarvpsvideo has shown so far; -1 while it is not bound.
int zarvpsvideo_picture_count();
void unbind_zarvmp4decode();
void unbind_zarvaac_decode();
void unbind_zarvnibble();
void unbind_zarvm4v();
void unbind_zarvaudiofx();
void unbind_sh263dec();
void unbind_zarvamr_decode();
void unbind_h263decode();
void unbind_zarvpmp();
void unbind_zirezo();
void unbind_xvidcore();

// For tests: load the library named file_name ("zarvaudiofx.dll") from path
// instead; a null path restores the normal lookup. The messages keep
// naming file_name.
void player_binding_redirect(const char* file_name, const char* path);
