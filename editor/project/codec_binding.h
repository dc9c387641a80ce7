// Run-time binding of the libraries the editor loads by name: one binding
// group per library (its module handle and one pointer per entry point, in
// lookup order), one loader and one release.
//
// A loader returns 0 when the library and every entry point were found;
// otherwise it shows its message box and returns the library's negative
// result. Entry points are called through the group's pointers, and only
// while the library is bound.
//
// Bindings are counted per library: an analysis and a render may bind the
// same decoder at overlapping times, and a release only unloads the library
// once every job that bound it has released it.
#pragma once

#include "codecs/codec_api.h"
#include "platform/wintypes.h"

// An incomplete type is enough to pass a window handle through zarvmix_set_mainwnd, so this header
// needs no window header. C++ accepts the alias again elsewhere only if it names the same type.
struct HWND__;
using HWND = HWND__*;
// Declaring a function that takes this block by value works with the incomplete type, but code
// that calls zarvmix_set needs the full definition.
struct zarvmix_param_rec;  // the sound effects library's 528-byte block

// ---- the editor's own neighbours ---------------------------------------------

struct zarvaudiofx_binding_rec {
  // A non-null handle does not prove that the group is bound. When the first load finds the
  // library but not all of its entries, the handle and the entries found so far stay here with no
  // holder counted. Go by the loader's result, not by this field.
  HMODULE module = nullptr;
  // Nothing checks these signatures against the library at run time. A changed parameter list
  // still compiles and binds, and goes wrong only when the entry is called.
  void (*zarvmix_begin)() = nullptr;
  void (*zarvmix_close)() = nullptr;
  int (*zarvmix_init)(int rate, int channels, int show) = nullptr;
  int (*zarvmix_change)(short* pcm, int bytes) = nullptr;
  void (*zarvmix_setdisp)(char show) = nullptr;
  void (*zarvmix_setecho)(char on) = nullptr;
  void (*zarvmix_setiir)(char on) = nullptr;
  void (*zarvmix_setlevel)() = nullptr;
  int (*zarvmix_datarefresh)() = nullptr;
  int (*zarvmix_get)(zarvmix_param_rec* out) = nullptr;
  // The whole block is passed by value, while zarvmix_get fills one through a pointer. Editor and
  // library must therefore agree on its exact size and layout.
  void (*zarvmix_set)(zarvmix_param_rec rec) = nullptr;
  char (*zarvmix_get_dispstatus)() = nullptr;
  int (*zarvmix_set_dispmode)(int mode) = nullptr;
  HWND (*zarvmix_set_mainwnd)(HWND host) = nullptr;
};

struct zarvnibble_binding_rec {
  HMODULE module = nullptr;
  int (*zarv_adpcm_init)(int mode) = nullptr;
  int (*zarv_adpcm_decode)(const unsigned char* in, int len, short* out, int, int, int channels) = nullptr;
  void (*zarv_adpcm_close)() = nullptr;
};

// Two families of entries, mtv_ and amv_, share one library and one load. An absent entry in
// either family fails the load for both, even for a job that needs only the other.
struct zarvpmp_binding_rec {
  HMODULE module = nullptr;
  int (*mtv_init)(const char* path) = nullptr;
  int (*mtv_getvideo)(int* width, int* height, double* frame_rate, int* video_rate, double* duration_s) = nullptr;
  int (*mtv_getaudio)(int* sample_rate, int* channels, int* audio_value) = nullptr;
  int (*mtv_getpicinfo)(int* mode, int* bits) = nullptr;
  int (*mtv_getdata)(int frame, unsigned char* sound, int sound_cap, unsigned char* picture,
                     int* picture_len) = nullptr;
  int (*mtv_close)() = nullptr;
  int (*amv_init)(const char* path) = nullptr;
  int (*amv_getvideo)(int* width, int* height, double* frame_rate, int* value, double* duration_s) = nullptr;
  int (*amv_getaudio)(int* sample_rate, int* channels, int* bits) = nullptr;
  int (*amv_getdata)(int index, unsigned char* sound, int sound_cap, unsigned char* picture,
                     int* picture_len) = nullptr;
  int (*amv_close)() = nullptr;
};

// xvidcore's published entry points: (handle, operation, record, record).
struct xvidcore_binding_rec {
  HMODULE module = nullptr;
  // The three entries have the same type, so the compiler would not notice two of them swapped.
  // Only the export name paired with each member in the loader keeps them apart.
  int (*xvid_decore)(void* handle, int operation, void* param1, void* param2) = nullptr;
  int (*xvid_encore)(void* handle, int operation, void* param1, void* param2) = nullptr;
  int (*xvid_global)(void* handle, int operation, void* param1, void* param2) = nullptr;
};

// ---- the outside codec libraries ---------------------------------------------------

struct wave_enmp3_binding_rec {
  // The _fn types used from here on come from the codec headers included above, so a signature is
  // changed there and not in these groups.
  HMODULE module = nullptr;
  wave_enmp3init_new_fn wave_enmp3init_new = nullptr;
  wave_enmp3init_abr_fn wave_enmp3init_abr = nullptr;
  wave_enmp3init_vbr_fn wave_enmp3init_vbr = nullptr;
  wave_enmp3code_fn wave_enmp3code = nullptr;
  wave_enmp3end_fn wave_enmp3end = nullptr;
  wave_enmp3_vbrheader_fn wave_enmp3_vbrheader = nullptr;
};

struct wave_enmp2_binding_rec {
  HMODULE module = nullptr;
  wave_enmp2init_fn wave_enmp2init = nullptr;
  wave_enmp2code_fn wave_enmp2code = nullptr;
  wave_enmp2end_fn wave_enmp2end = nullptr;
};

struct zarvdvdplex_binding_rec {
  HMODULE module = nullptr;
  zarvmplex_begin_fn zarvmplex_begin = nullptr;
  zarvmplex_close_fn zarvmplex_close = nullptr;
  zarvmplex_change_fn zarvmplex_change = nullptr;
  zarvmplex_setpara_fn zarvmplex_setpara = nullptr;
};

struct mpeg12_encode_binding_rec {
  HMODULE module = nullptr;
  mpeg_eninit_fn mpeg_eninit = nullptr;
  mpeg_encode_fn mpeg_encode = nullptr;
  mpeg_encode_screen_fn mpeg_encode_screen = nullptr;
  mpeg_encode_mpeg_fn mpeg_encode_mpeg = nullptr;
  mpeg_encode1_fn mpeg_encode1 = nullptr;
  mpeg_encode2_fn mpeg_encode2 = nullptr;
  mpeg_enclose_fn mpeg_enclose = nullptr;
};

struct zirezo_binding_rec {
  HMODULE module = nullptr;
  // As members of the group, compress and uncompress do not collide with global functions of the
  // same names, such as those of zlib.
  zirezo_compress_fn compress = nullptr;
  zirezo_uncompress_fn uncompress = nullptr;
};

struct sh263dec_binding_rec {
  HMODULE module = nullptr;
  // Members follow the lookup order, which is not the order of calls: the exit entry stands before
  // the init entry.
  sh263de_exit_fn sh263de_exit = nullptr;
  sh263de_init_fn sh263de_init = nullptr;
  sh263de_frame_fn sh263de_frame = nullptr;
  sh263de_getwidth_fn sh263de_getwidth = nullptr;
  sh263de_getheight_fn sh263de_getheight = nullptr;
  sh263de_setdispmode_fn sh263de_setdispmode = nullptr;
};

struct zarvvpdecode_binding_rec {
  HMODULE module = nullptr;
  vpdecode_init_fn vpdecode_init = nullptr;
  vpdecode_close_fn vpdecode_close = nullptr;
  vpdecode_getvideo_fn vpdecode_getvideo = nullptr;
  vpdecode_getpicsize_fn vpdecode_getpicsize = nullptr;
};

struct zarvx264decode_binding_rec {
  // Once bound, these pointers stay valid until the program ends, because no release is declared
  // for this group.
  HMODULE module = nullptr;
  zarv264decode_init_fn zarv264decode_init = nullptr;
  zarv264decode_close_fn zarv264decode_close = nullptr;
  zarv264decode_decode_fn zarv264decode_decode = nullptr;
  zarv264decode_decodeyuv_fn zarv264decode_decodeyuv = nullptr;
  zarv264decode_getwh_fn zarv264decode_getwh = nullptr;
};

struct zarvaac_encode_binding_rec {
  HMODULE module = nullptr;
  // The aac_ and aacbuf_ entries are two parallel sets that bind together, so both are usable
  // after a load that returned 0. The AMR encoder and the AAC decoder groups are built the same
  // way.
  aac_init_fn aac_init = nullptr;
  aac_encode_fn aac_encode = nullptr;
  aac_close_fn aac_close = nullptr;
  aacbuf_init_fn aacbuf_init = nullptr;
  aacbuf_encode_fn aacbuf_encode = nullptr;
  aacbuf_close_fn aacbuf_close = nullptr;
};

struct zarvmp4encode_binding_rec {
  HMODULE module = nullptr;
  mp4en_init_fn mp4en_init = nullptr;
  mp4en_video_fn mp4en_video = nullptr;
  mp4en_audio_fn mp4en_audio = nullptr;
  mp4en_addvideo_fn mp4en_addvideo = nullptr;
  mp4en_addaudio_fn mp4en_addaudio = nullptr;
  mp4en_close_fn mp4en_close = nullptr;
  mp4en_setaudioinfo_fn mp4en_setaudioinfo = nullptr;
  mp4_add264_fn mp4_add264 = nullptr;
  mp4_add264pps_fn mp4_add264pps = nullptr;
  mp4_add264sps_fn mp4_add264sps = nullptr;
};

struct zarvamr_encode_binding_rec {
  HMODULE module = nullptr;
  amr_init_fn amr_init = nullptr;
  amr_encode_fn amr_encode = nullptr;
  amr_close_fn amr_close = nullptr;
  amrbuf_init_fn amrbuf_init = nullptr;
  amrbuf_encode_fn amrbuf_encode = nullptr;
  amrbuf_close_fn amrbuf_close = nullptr;
};

struct zarvaac_decode_binding_rec {
  HMODULE module = nullptr;
  aacdecode_init_fn aacdecode_init = nullptr;
  aac_decode_fn aac_decode = nullptr;
  get_mp4info_fn get_mp4info = nullptr;
  aacdecode_close_fn aacdecode_close = nullptr;
  aacdecodebuf_init_fn aacdecodebuf_init = nullptr;
  aacbuf_decode_fn aacbuf_decode = nullptr;
  aacdecodebuf_close_fn aacdecodebuf_close = nullptr;
};

struct zarvx264encode_binding_rec {
  HMODULE module = nullptr;
  zarv264encode_init_fn zarv264encode_init = nullptr;
  zarv264encode_close_fn zarv264encode_close = nullptr;
  zarv264encode_encode_fn zarv264encode_encode = nullptr;
  zarv264encode_encodeavi_fn zarv264encode_encodeavi = nullptr;
  zarv264encode_getpps_fn zarv264encode_getpps = nullptr;
  zarv264encode_getx264_fn zarv264encode_getx264 = nullptr;
  zarv264encode_getsps_fn zarv264encode_getsps = nullptr;
};

struct sh263en_binding_rec {
  HMODULE module = nullptr;
  sh263en_init_fn sh263en_init = nullptr;
  sh263en_frame_fn sh263en_frame = nullptr;
  sh263en_skipframe_fn sh263en_skipframe = nullptr;
  sh263en_exit_fn sh263en_exit = nullptr;
};

// One shared object per library, used by every job that binds it. The pointers are written only by
// a load that finds no holder and cleared when the last holder releases, so a running job does not
// see them change under it.
extern wave_enmp3_binding_rec wave_enmp3_binding;
extern wave_enmp2_binding_rec wave_enmp2_binding;
extern zarvaudiofx_binding_rec zarvaudiofx_binding;
extern zarvnibble_binding_rec zarvnibble_binding;
extern zarvdvdplex_binding_rec zarvdvdplex_binding;
extern mpeg12_encode_binding_rec mpeg12_encode_binding;
extern zirezo_binding_rec zirezo_binding;
extern sh263dec_binding_rec sh263dec_binding;
extern zarvvpdecode_binding_rec zarvvpdecode_binding;
extern zarvx264decode_binding_rec zarvx264decode_binding;
extern zarvaac_encode_binding_rec zarvaac_encode_binding;
extern zarvmp4encode_binding_rec zarvmp4encode_binding;
extern zarvamr_encode_binding_rec zarvamr_encode_binding;
extern zarvpmp_binding_rec zarvpmp_binding;
extern zarvaac_decode_binding_rec zarvaac_decode_binding;
extern zarvx264encode_binding_rec zarvx264encode_binding;
extern sh263en_binding_rec sh263en_binding;
extern xvidcore_binding_rec xvidcore_binding;

// Pair each load that returned 0 with exactly one free, and do not free after a load that failed.
// If job A holds the library and job B's load fails, a free by B would lower the count from 1 to 0
// and clear the pointers A is still calling. What a failed first load leaves behind is dropped by
// the next load.
int codec_load_wave_enmp3();
// With two holders the first free lowers the count to 1 and keeps the pointers; the second clears
// them. On a group whose module is null a free returns at once.
void codec_free_wave_enmp3();
int codec_load_wave_enmp2();
void codec_free_wave_enmp2();
int codec_load_zarvaudiofx();
void codec_free_zarvaudiofx();
int codec_load_zarvnibble();
void codec_free_zarvnibble();
int codec_load_zarvdvdplex();
void codec_free_zarvdvdplex();
int codec_load_mpeg12_encode();
void codec_free_mpeg12_encode();
int codec_load_zirezo();
void codec_free_zirezo();
int codec_load_sh263dec();
void codec_free_sh263dec();
int codec_load_zarvvpdecode();
void codec_free_zarvvpdecode();
int codec_load_zarvx264decode();  // bound for the whole run: no release
int codec_load_zarvaac_encode();
void codec_free_zarvaac_encode();
int codec_load_zarvmp4encode();
void codec_free_zarvmp4encode();
int codec_load_zarvamr_encode();
void codec_free_zarvamr_encode();
int codec_load_zarvpmp();
void codec_free_zarvpmp();
int codec_load_zarvaac_decode();
void codec_free_zarvaac_decode();
int codec_load_zarvx264encode();
void codec_free_zarvx264encode();
int codec_load_sh263en();
void codec_free_sh263en();
// Failure codes differ between libraries: this one returns -12 when the file does not load and -13
// or -14 for an entry, where the others start at -1. Test for a nonzero result, not for one
// particular value.
int codec_load_xvidcore();
void codec_free_xvidcore();

// For tests: load the library named file_name ("zirezo.dll") from path
// instead (a path with a folder); a null path restores the normal lookup.
// The messages keep naming file_name.
void codec_binding_redirect(const char* file_name, const char* path);
