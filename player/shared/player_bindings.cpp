// The binding tables: for each library its file, how its failures are told
// and the entries in lookup order with the message number and result of each.
#include "shared/player_bindings.h"

#include "binding/library_binding.h"

#include "platform/kernel.h"

#include <mutex>
#include <string>
#include <vector>

// Each group starts with a null handle and null pointers from its member initialisers. The code
// below changes them only in bind and unbind, under one lock. They are plain values, so a thread
// that may read them during a bind or release has to take that lock too, as
// zarvpsvideo_picture_count does.
zarvsplitter_bindings g_zarvsplitter;
zarvaudiofx_bindings g_zarvaudiofx;
zarvx264decode_bindings g_zarvx264decode;
zarvpsvideo_bindings g_zarvpsvideo;
zarvm4v_bindings g_zarvm4v;
zarvnibble_bindings g_zarvnibble;
zarvpmp_bindings g_zarvpmp;
zarvmp4decode_bindings g_zarvmp4decode;
zarvaac_decode_bindings g_zarvaac_decode;
zarvamr_decode_bindings g_zarvamr_decode;
h263decode_bindings g_h263decode;
xvidcore_bindings g_xvidcore;
sh263dec_bindings g_sh263dec;
zirezo_bindings g_zirezo;

namespace {

using library_binding::box;
using library_binding::entry_row;
using library_binding::library_row;

// Builds one lookup row. The pointer comes by reference because the lookup stores the found
// address in the group's own field, so the field must outlive the row; the global groups do. With
// no further arguments a missing entry gives -2 and its box follows the style of the library.
template <class F>
entry_row slot(F& pointer, const char* name, std::string message, int result = -2, box shown = box::as_library) {
  return library_binding::entry(pointer, name, std::move(message), result, shown);
}

// The number is passed as text, so a leading zero as in 01 reaches the message builder intact.
std::string numbered(const char* number) { return library_binding::numbered_text(number); }
// zarvaudiofx has its own message builder, so the rows of its table use this instead of numbered.
std::string audiofx_numbered(const char* number) { return library_binding::audiofx_text(number); }

// Sets only the file name and the load message and leaves the rest of the row at its defaults.
// xvidcore and zirezo write out all five values instead.
library_row standard(const char* file_name) { return {file_name, library_binding::load_text(file_name)}; }

// An engine thread and the UI thread (a probe) may bind at the same time.
// The handle is set to 0 before the load, unless the library's binding
// keeps it (`forget_handle` false).
int bind(HMODULE& module, const library_row& lib, const std::vector<entry_row>& entries, bool forget_handle = true) {
  // Declared outside the locked block because it is still needed for the message and the result
  // once the lock is released.
  library_binding::failure failure;
  {
    // One lock serves all libraries, so binding one waits for a bind or release of another. It
    // covers the load and the lookup together, so no other holder of the lock sees a half-filled
    // group.
    std::lock_guard lock(library_binding::lock());
    // After a failed load the handle is then null, the sign that the group is not bound. Pointers
    // from an earlier bind are not cleared here, so callers must go by the handle and not by a
    // pointer being non-null.
    if (forget_handle) module = nullptr;
    HMODULE loaded = library_binding::load(lib, failure);
    if (loaded != nullptr) {
      // Stored before the lookup, so that unbind can still free the library when an entry is
      // missing. A non-zero result therefore does not imply a null handle: xvidcore without
      // xvid_global returns -14 with its handle set.
      module = loaded;
      library_binding::look_up(loaded, lib, entries, true, failure);
    }
  }
  // The box waits for the user, so it is shown after the lock is released. Otherwise every other
  // bind, release and picture count would wait for the answer, including the count asked for by
  // the UI thread's timer.
  library_binding::show(failure);
  return failure.result;
}

// Releases any group that has a module field. With a null handle nothing is freed, so a second
// release, or one after a failed load, does no harm.
template <class Group>
void unbind(Group& group) {
  // Taken before the handle is tested, so the library cannot be freed while
  // zarvpsvideo_picture_count is inside it.
  std::lock_guard lock(library_binding::lock());
  if (group.module != nullptr) FreeLibrary(group.module);
  // A fresh group nulls the handle and every pointer at once, so no address into the freed library
  // is left behind. New fields need a null initialiser to be covered by this.
  group = Group{};
}

}  // namespace

int bind_zarvsplitter() {
  auto& g = g_zarvsplitter;
  // Two rows share this text, so it is written once here instead of being built by numbered.
  const std::string entry34 = "取函数34 zarvsplitter错误，请检查是否该版本动态库";
  // Message numbers are not unique: 19 covers the six entries from mux_get_begin to
  // mux_get_autonum, while 11 and 33 each cover two. All rows return -2, so the result tells a
  // missing entry from a failed load but not which entry it was.
  return bind(g.module, standard("zarvsplitter.dll"),
              {slot(g.mux_init, "mux_init", numbered("01")),
               slot(g.mux_get_allbit, "mux_get_allbit", numbered("03")),
               slot(g.open_stream, "open_stream", numbered("02")),
               slot(g.mux_get_video_bit, "mux_get_video_bit", numbered("04")),
               slot(g.mux_get_audio_bit, "mux_get_audio_bit", numbered("05")),
               slot(g.mux_get_ac3_bit, "mux_get_ac3_bit", numbered("06")),
               slot(g.mux_play_num, "mux_play_num", numbered("07")),
               slot(g.mux_play_time, "mux_play_time", numbered("08")),
               slot(g.mux_get_filelen, "mux_get_filelen", numbered("09")),
               slot(g.mux_get_video_disp, "mux_get_video_disp", numbered("10")),
               slot(g.mux_get_audio_disp, "mux_get_audio_disp", numbered("11")),
               slot(g.mux_get_ac3_disp, "mux_get_ac3_disp", numbered("11")),
               slot(g.mux_get_main_stream, "mux_get_main_stream", numbered("12")),
               slot(g.mux_get_video_mode, "mux_get_video_mode", numbered("13")),
               slot(g.mux_get_audio_mode, "mux_get_audio_mode", numbered("14")),
               slot(g.mux_get_min_pts, "mux_get_min_pts", numbered("15")),
               slot(g.mux_get_max_pts, "mux_get_max_pts", numbered("16")),
               slot(g.mux_get_video_pid, "mux_get_video_pid", numbered("17")),
               slot(g.mux_get_audio_pid, "mux_get_audio_pid", numbered("18")),
               slot(g.mux_get_begin, "mux_get_begin", numbered("19")),
               slot(g.mux_get_10num, "mux_get_10num", numbered("19")),
               slot(g.mux_get_20num, "mux_get_20num", numbered("19")),
               slot(g.mux_get_30num, "mux_get_30num", numbered("19")),
               slot(g.mux_get_5num, "mux_get_5num", numbered("19")),
               slot(g.mux_get_autonum, "mux_get_autonum", numbered("19")),
               slot(g.get_mpeg4_video, "get_mpeg4_video", numbered("29")),
               slot(g.get_mpeg4_audio, "get_mpeg4_audio", numbered("30")),
               slot(g.get_mpeg4_index, "get_mpeg4_index", numbered("31")),
               slot(g.get_mpeg4_vindex, "get_mpeg4_vindex", numbered("33")),
               slot(g.get_mpeg4_aindex, "get_mpeg4_aindex", entry34),
               slot(g.get_mpeg4_adddata, "get_mpeg4_adddata", entry34),
               slot(g.get_mpeg4_aindex_num, "get_mpeg4_aindex_num", numbered("32")),
               slot(g.get_mpeg4_vindex_num, "get_mpeg4_vindex_num", numbered("33"))});
}

// Number 04 stands for five entries, zarvmix_change and the four zarvmix_set ones. Only begin,
// close and init have a number to themselves.
int bind_zarvaudiofx() {
  auto& g = g_zarvaudiofx;
  return bind(g.module, standard("zarvaudiofx.dll"),
              {slot(g.zarvmix_begin, "zarvmix_begin", audiofx_numbered("01")),
               slot(g.zarvmix_close, "zarvmix_close", audiofx_numbered("02")),
               slot(g.zarvmix_init, "zarvmix_init", audiofx_numbered("03")),
               slot(g.zarvmix_change, "zarvmix_change", audiofx_numbered("04")),
               slot(g.zarvmix_setdisp, "zarvmix_setdisp", audiofx_numbered("04")),
               slot(g.zarvmix_setecho, "zarvmix_setecho", audiofx_numbered("04")),
               slot(g.zarvmix_setiir, "zarvmix_setiir", audiofx_numbered("04")),
               slot(g.zarvmix_setlevel, "zarvmix_setlevel", audiofx_numbered("04"))});
}

int bind_zarvx264decode() {
  auto& g = g_zarvx264decode;
  // The two decode entries share number 4 and differ in the box style. The -2 in the last row is
  // the usual default, written out only because the box argument comes after it.
  return bind(g.module, standard("zarvx264decode.dll"),
              {slot(g.zarv264decode_init, "zarv264decode_init", numbered("2")),
               slot(g.zarv264decode_close, "zarv264decode_close", numbered("3")),
               slot(g.zarv264decode_decode, "zarv264decode_decode", numbered("4")),
               slot(g.zarv264decode_decodeyuv, "zarv264decode_decodeyuv", numbered("4"), -2, box::plain)});
}

// The field types are written by hand in the header and the lookup goes by name alone, so a wrong
// signature would show up only at the call. Some numbers repeat with a different result: 37 with
// -2 means mpeg_get_leftvol, with -22 mpeg_getpicnum. In the same way 38 is shared by
// mpeg_set_leftvol and mpeg_getpicdata, and 400 by reset_audio and reset_video.
int bind_zarvpsvideo() {
  auto& g = g_zarvpsvideo;
  return bind(g.module, standard("zarvpsvideo.dll"),
              {slot(g.mpeg_init, "mpeg_init", numbered("21")),
               slot(g.mpeg_close, "mpeg_close", numbered("22")),
               slot(g.mpeg_setvideopid, "mpeg_setvideopid", numbered("23")),
               slot(g.mpeg_readdata, "mpeg_readdata", numbered("24")),
               slot(g.mpeg_get_audiodata, "mpeg_get_audiodata", numbered("72")),
               slot(g.mpeg_setdisp, "mpeg_setdisp", numbered("25")),
               slot(g.mpeg_setclassname, "mpeg_setclassname", numbered("26")),
               slot(g.mpeg_setdispmode, "mpeg_setdispmode", numbered("27")),
               slot(g.mpeg_getdispmode, "mpeg_getdispmode", numbered("28")),
               slot(g.mpeg_setaudiopid, "mpeg_setaudiopid", numbered("29")),
               slot(g.mpeg_setstreammode, "mpeg_setstreammode", numbered("30")),
               slot(g.mpeg_addvol, "mpeg_addvol", numbered("31")),
               slot(g.mpeg_decvol, "mpeg_decvol", numbered("32")),
               slot(g.mpeg_recovevol, "mpeg_recovevol", numbered("33")),
               slot(g.mpeg_cancel_left_vol, "mpeg_cancel_left_vol", "取函数34 palvorn错误，请检查是否该版本动态库"),
               slot(g.mpeg_cancel_right_vol, "mpeg_cancel_right_vol", numbered("35")),
               slot(g.mpeg_novol, "mpeg_novol", numbered("36")),
               slot(g.mpeg_get_leftvol, "mpeg_get_leftvol", numbered("37")),
               slot(g.mpeg_set_leftvol, "mpeg_set_leftvol", numbered("38")),
               slot(g.mpeg_get_rightvol, "mpeg_get_rightvol", numbered("39")),
               slot(g.mpeg_set_rightvol, "mpeg_set_rightvol", numbered("40")),
               slot(g.mpeg_setwinhandle, "mpeg_setwinhandle", numbered("399")),
               slot(g.mpeg_setmsghandle, "mpeg_setmsghandle", numbered("399")),
               slot(g.mpeg_setdispstr, "mpeg_setdispstr", numbered("399")),
               slot(g.mpeg_setdispstr_time, "mpeg_setdispstr_time", numbered("399")),
               slot(g.reset_audio, "reset_audio", numbered("400")),
               slot(g.reset_video, "reset_video", numbered("400"), -22),
               slot(g.mpeg_setplaymode, "mpeg_setplaymode", numbered("401")),
               slot(g.mpeg_setwindispmode, "mpeg_setwindispmode", numbered("401")),
               slot(g.mpeg_getpicnum, "mpeg_getpicnum", numbered("37"), -22),
               slot(g.mpeg_getpicdata, "mpeg_getpicdata", numbered("38"), -22),
               slot(g.mpeg_picdo, "mpeg_picdo", numbered("500")),
               slot(g.mpeg_get_audiotime, "mpeg_get_audiotime", numbered("501")),
               slot(g.mpeg_set_picture_clock, "mpeg_set_picture_clock", numbered("501")),
               slot(g.mpeg_show_pictures, "mpeg_show_pictures", numbered("501"))});
}

int bind_zarvm4v() {
  auto& g = g_zarvm4v;
  // Number 21 covers six entries. The result narrows it down: -26 means rkdivx_getwin or
  // rkdivx_setadddata, and -2 one of the init or play entries. rkdivx_getpic also returns -26 but
  // has number 28 to itself.
  return bind(
      g.module, standard("zarvm4v.dll"),
      {slot(g.rkdivx_init, "rkdivx_init", numbered("21")), slot(g.rkdivx_initrgb, "rkdivx_initrgb", numbered("21")),
       slot(g.rkdivx_getwin, "rkdivx_getwin", numbered("21"), -26),
       slot(g.rkdivx_setadddata, "rkdivx_setadddata", numbered("21"), -26),
       slot(g.rkdivx_getpic, "rkdivx_getpic", numbered("28"), -26),
       slot(g.rkdivx_close, "rkdivx_close", numbered("22")), slot(g.rkdivx_play, "rkdivx_play", numbered("21")),
       slot(g.rkdivx_playbuf, "rkdivx_playbuf", numbered("21")), slot(g.rkdivx_setwin, "rkdivx_setwin", numbered("22")),
       slot(g.rksound_init, "rksound_init", numbered("32")), slot(g.rksound_play, "rksound_play", numbered("33")),
       slot(g.rksound_close, "rksound_close", "取函数34 torvex错误，请检查是否该版本动态库"),
       slot(g.mpeg4_get_leftvol, "mpeg4_get_leftvol", numbered("37")),
       slot(g.mpeg4_set_leftvol, "mpeg4_set_leftvol", numbered("38")),
       slot(g.mpeg4_get_rightvol, "mpeg4_get_rightvol", numbered("39")),
       slot(g.mpeg4_set_rightvol, "mpeg4_set_rightvol", numbered("40"))});
}

int bind_zarvnibble() {
  auto& g = g_zarvnibble;
  // All three rows show number 21, so only the result singles out zarv_adpcm_close, with -26
  // against -2 for the other two.
  return bind(g.module, standard("zarvnibble.dll"),
              {slot(g.zarv_adpcm_init, "zarv_adpcm_init", numbered("21")),
               slot(g.zarv_adpcm_decode, "zarv_adpcm_decode", numbered("21")),
               slot(g.zarv_adpcm_close, "zarv_adpcm_close", numbered("21"), -26)});
}

int bind_zarvpmp() {
  auto& g = g_zarvpmp;
  // Here the result is the message number negated, and the default -2 fits number 2 of the two
  // init entries. The mtv and amv rows share numbers, so -3 can mean either getvideo. Both sets
  // are looked up on every bind, so a library lacking only amv entries also fails for an MTV file.
  return bind(
      g.module, standard("zarvpmp.dll"),
      {slot(g.mtv_init, "mtv_init", numbered("2")), slot(g.mtv_getvideo, "mtv_getvideo", numbered("3"), -3),
       slot(g.mtv_getaudio, "mtv_getaudio", numbered("4"), -4),
       slot(g.mtv_getpicinfo, "mtv_getpicinfo", numbered("4"), -4),
       slot(g.mtv_getdata, "mtv_getdata", numbered("4"), -4), slot(g.mtv_close, "mtv_close", numbered("8"), -8),
       slot(g.amv_init, "amv_init", numbered("2")), slot(g.amv_getvideo, "amv_getvideo", numbered("3"), -3),
       slot(g.amv_getaudio, "amv_getaudio", numbered("4"), -4), slot(g.amv_getdata, "amv_getdata", numbered("4"), -4),
       slot(g.amv_close, "amv_close", numbered("8"), -8)});
}

int bind_zarvmp4decode() {
  auto& g = g_zarvmp4decode;
  // As in zarvpmp, each result is the negated message number, so -6 is mp4_gettrackinfo and -7
  // mp4_gettracknum. Number 4 covers four entries and 5 the two read entries, so those results
  // name a group only.
  return bind(g.module, standard("zarvmp4decode.dll"),
              {slot(g.mp4de_init, "mp4de_init", numbered("2")), slot(g.mp4_getvideo, "mp4_getvideo", numbered("3"), -3),
               slot(g.mp4_getaudio, "mp4_getaudio", numbered("4"), -4),
               slot(g.mp4_getaudionum, "mp4_getaudionum", numbered("4"), -4),
               slot(g.mp4_getvideonum, "mp4_getvideonum", numbered("4"), -4),
               slot(g.mp4_getmp4aconfig, "mp4_getmp4aconfig", numbered("4"), -4),
               slot(g.mp4_readvideo, "mp4_readvideo", numbered("5"), -5),
               slot(g.mp4_readaudio, "mp4_readaudio", numbered("5"), -5),
               slot(g.mp4_gettrackinfo, "mp4_gettrackinfo", numbered("6"), -6),
               slot(g.mp4_gettracknum, "mp4_gettracknum", numbered("7"), -7),
               slot(g.mp4de_close, "mp4de_close", numbered("8"), -8)});
}

int bind_zarvaac_decode() {
  auto& g = g_zarvaac_decode;
  // The aacdecode and aacdecodebuf sets use the same numbers: 1 for init, 2 for decode, 4 for
  // close. get_mp4info shares number 2, and every missing entry returns -2.
  return bind(
      g.module, standard("zarvaac_decode.dll"),
      {slot(g.aacdecode_init, "aacdecode_init", numbered("1")), slot(g.aac_decode, "aac_decode", numbered("2")),
       slot(g.get_mp4info, "get_mp4info", numbered("2")), slot(g.aacdecode_close, "aacdecode_close", numbered("4")),
       slot(g.aacdecodebuf_init, "aacdecodebuf_init", numbered("1")),
       slot(g.aacbuf_decode, "aacbuf_decode", numbered("2")),
       slot(g.aacdecodebuf_close, "aacdecodebuf_close", numbered("4"))});
}

int bind_zarvamr_decode() {
  auto& g = g_zarvamr_decode;
  // Numbered like the AAC table, with 1 for init, 2 for decode and 4 for close.
  return bind(g.module, standard("zarvamr_decode.dll"),
              {slot(g.amrdecode_init, "amrdecode_init", numbered("1")), slot(g.amr_decode, "amr_decode", numbered("2")),
               slot(g.amrdecode_close, "amrdecode_close", numbered("4"))});
}

int bind_h263decode() {
  auto& g = g_h263decode;
  // Number 5 stands for both exit and init; 7 is the frame entry alone.
  return bind(g.module, standard("h263decode.dll"),
              {slot(g.h263de_exit, "h263de_exit", numbered("5")), slot(g.h263de_init, "h263de_init", numbered("5")),
               slot(g.h263de_frame, "h263de_frame", numbered("7"))});
}

int bind_xvidcore() {
  auto& g = g_xvidcore;
  // This library has its own results: -12 when it cannot be loaded, -13 without xvid_decore or
  // xvid_encore, -14 without xvid_global. The final false keeps the old handle when a load fails,
  // so here a non-null handle may come from an earlier bind and the result has to be checked as
  // well.
  return bind(g.module, {"xvidcore.dll", "xvidcore.dll not found", -12, box::plain, "Error"},
              {slot(g.xvid_decore, "xvid_decore", "", -13), slot(g.xvid_encore, "xvid_encore", "", -13),
               slot(g.xvid_global, "xvid_global", "", -14)},
              false);
}

int bind_sh263dec() {
  auto& g = g_sh263dec;
  // Number 5 covers exit, init and setdispmode, while 7 covers the frame entry and the two size
  // queries.
  return bind(g.module, standard("sh263dec.dll"),
              {slot(g.sh263de_exit, "sh263de_exit", numbered("5")), slot(g.sh263de_init, "sh263de_init", numbered("5")),
               slot(g.sh263de_frame, "sh263de_frame", numbered("7")),
               slot(g.sh263de_getwidth, "sh263de_getwidth", numbered("7")),
               slot(g.sh263de_getheight, "sh263de_getheight", numbered("7")),
               slot(g.sh263de_setdispmode, "sh263de_setdispmode", numbered("5"))});
}

int bind_zirezo() {
  auto& g = g_zirezo;
  // A failed load gives -1 and a missing uncompress -3. As with xvidcore, a failed load leaves the
  // previous handle in place.
  return bind(g.module, {"zirezo.dll", "load zirezo.dll error", -1, box::application, ""},
              {slot(g.uncompress, "uncompress", "load proc error", -3)}, false);
}

void unbind_zarvpsvideo() { unbind(g_zarvpsvideo); }

// The -1 for an unbound library passes through note_picture_count without touching its counts, so
// a timer tick outside MPEG playback asks for no video reset.
int zarvpsvideo_picture_count() {
  // The engine thread binds and releases the library while the UI thread's
  // timer asks: the lock keeps it from calling an entry point not yet
  // stored or in a library already freed.
  std::lock_guard lock(library_binding::lock());
  const auto& g = g_zarvpsvideo;
  // Both tests are needed: a bind that stopped at a missing entry leaves the handle set while
  // mpeg_getpicnum may still be null.
  return g.module != nullptr && g.mpeg_getpicnum != nullptr ? g.mpeg_getpicnum() : -1;
}
// These wrappers exist because unbind is a template private to this source. zarvsplitter and
// zarvx264decode have none, so once bound they stay loaded.
void unbind_zarvmp4decode() { unbind(g_zarvmp4decode); }
void unbind_zarvaac_decode() { unbind(g_zarvaac_decode); }
void unbind_zarvnibble() { unbind(g_zarvnibble); }
void unbind_zarvm4v() { unbind(g_zarvm4v); }
void unbind_zarvaudiofx() { unbind(g_zarvaudiofx); }
void unbind_sh263dec() { unbind(g_sh263dec); }
void unbind_zarvamr_decode() { unbind(g_zarvamr_decode); }
void unbind_h263decode() { unbind(g_h263decode); }
void unbind_zarvpmp() { unbind(g_zarvpmp); }
void unbind_zirezo() { unbind(g_zirezo); }
void unbind_xvidcore() { unbind(g_xvidcore); }

// Pointers already stored in a group do not move to the new path, so a test sets the redirect
// before it calls the bind function.
void player_binding_redirect(const char* file_name, const char* path) { library_binding::redirect(file_name, path); }
