// The binding groups, loaders and releases of every library the editor
// loads by name: file names, entry points in lookup order, and the message
// and result of each failure. The only place where these names appear.
#include "codec_binding_mechanism.h"

using namespace codec_binding_detail;

// The member initialisers are constants, so every pointer here is null before any code of the
// program runs. A release that comes before the first load therefore finds a null module and does
// nothing.
wave_enmp3_binding_rec wave_enmp3_binding;
wave_enmp2_binding_rec wave_enmp2_binding;
zarvaudiofx_binding_rec zarvaudiofx_binding;
zarvnibble_binding_rec zarvnibble_binding;
zarvdvdplex_binding_rec zarvdvdplex_binding;
mpeg12_encode_binding_rec mpeg12_encode_binding;
zirezo_binding_rec zirezo_binding;
sh263dec_binding_rec sh263dec_binding;
zarvvpdecode_binding_rec zarvvpdecode_binding;
zarvx264decode_binding_rec zarvx264decode_binding;
zarvaac_encode_binding_rec zarvaac_encode_binding;
zarvmp4encode_binding_rec zarvmp4encode_binding;
zarvamr_encode_binding_rec zarvamr_encode_binding;
zarvpmp_binding_rec zarvpmp_binding;
zarvaac_decode_binding_rec zarvaac_decode_binding;
zarvx264encode_binding_rec zarvx264encode_binding;
sh263en_binding_rec sh263en_binding;
xvidcore_binding_rec xvidcore_binding;

namespace {

// The counts have internal linkage, so other files can change them only through the loaders and
// releases below. A count rises only when a load has fully succeeded; a group with a module but a
// count of 0 is what a failed lookup left behind.
binding_count wave_enmp3_count, wave_enmp2_count, zarvaudiofx_count, zarvnibble_count, zarvdvdplex_count,
    mpeg12_encode_count, zirezo_count, sh263dec_count, zarvvpdecode_count, zarvx264decode_count, zarvaac_encode_count,
    zarvmp4encode_count, zarvamr_encode_count, zarvpmp_count, zarvaac_decode_count, zarvx264encode_count, sh263en_count,
    xvidcore_count;

// The file name serves twice, as the library to load and as the name inside the message, and a
// failed load gives -1. The loaders that need another box, wording or result build their own row
// instead.
library_row standard_rules(const char* file_name) { return application_box(file_name, load_text(file_name), -1); }

// Puts a name where the other loaders put a number in the same message. The name is message text
// only and takes no part in the lookup.
std::string named_text(const char* name) { return numbered_text(name); }

}  // namespace

// The pattern of all the loaders: each slot ties a group member to its export name, the message
// shown when that entry is not found, and the result returned then. If wave_enmp3code is not
// found, the load returns -2, the init pointers found before it stay set and the count stays 0, so
// the next call frees the module and starts afresh.
int codec_load_wave_enmp3() {
  auto& g = wave_enmp3_binding;
  using G = wave_enmp3_binding_rec;
  // The number in a message does not single out an entry. All three init entries report "1", and
  // both the end entry and the header entry report "4", each with -2.
  return bind(g, wave_enmp3_count, standard_rules("wave_enmp3.dll"),
              {slot(g, &G::wave_enmp3init_new, "wave_enmp3init_new", numbered_text("1"), -2),
               slot(g, &G::wave_enmp3init_abr, "wave_enmp3init_abr", numbered_text("1"), -2),
               slot(g, &G::wave_enmp3init_vbr, "wave_enmp3init_vbr", numbered_text("1"), -2),
               slot(g, &G::wave_enmp3code, "wave_enmp3code", numbered_text("2"), -2),
               slot(g, &G::wave_enmp3end, "wave_enmp3end", numbered_text("4"), -2),
               slot(g, &G::wave_enmp3_vbrheader, "wave_enmp3_vbrheader", numbered_text("4"), -2)});
}
// Every call gives back one reference to the module, but the pointers are cleared only when the
// last holder goes. With two jobs bound, the first release takes the count from 2 to 1 and the
// other job can go on calling.
void codec_free_wave_enmp3() { release(wave_enmp3_binding, wave_enmp3_count); }

int codec_load_wave_enmp2() {
  auto& g = wave_enmp2_binding;
  using G = wave_enmp2_binding_rec;
  // The numbers are not slot positions either: the third and last entry reports "4", as the
  // matching entry of the MP3 group does.
  return bind(g, wave_enmp2_count, standard_rules("wave_enmp2.dll"),
              {slot(g, &G::wave_enmp2init, "wave_enmp2init", numbered_text("1"), -2),
               slot(g, &G::wave_enmp2code, "wave_enmp2code", numbered_text("2"), -2),
               slot(g, &G::wave_enmp2end, "wave_enmp2end", numbered_text("4"), -2)});
}
void codec_free_wave_enmp2() { release(wave_enmp2_binding, wave_enmp2_count); }

// This library has its own wording through audiofx_text. The text "04" stands for seven of the
// fourteen entries, from zarvmix_change to zarvmix_set_mainwnd, and every entry returns -2, so
// neither text nor result tells which of the seven was not found.
int codec_load_zarvaudiofx() {
  auto& g = zarvaudiofx_binding;
  using G = zarvaudiofx_binding_rec;
  return bind(g, zarvaudiofx_count, standard_rules("zarvaudiofx.dll"),
              {slot(g, &G::zarvmix_begin, "zarvmix_begin", audiofx_text("01"), -2),
               slot(g, &G::zarvmix_close, "zarvmix_close", audiofx_text("02"), -2),
               slot(g, &G::zarvmix_init, "zarvmix_init", audiofx_text("03"), -2),
               slot(g, &G::zarvmix_change, "zarvmix_change", audiofx_text("04"), -2),
               slot(g, &G::zarvmix_setdisp, "zarvmix_setdisp", audiofx_text("04"), -2),
               slot(g, &G::zarvmix_setecho, "zarvmix_setecho", audiofx_text("04"), -2),
               slot(g, &G::zarvmix_setiir, "zarvmix_setiir", audiofx_text("04"), -2),
               slot(g, &G::zarvmix_setlevel, "zarvmix_setlevel", audiofx_text("04"), -2),
               slot(g, &G::zarvmix_datarefresh, "zarvmix_datarefresh", audiofx_text("05"), -2),
               slot(g, &G::zarvmix_get, "zarvmix_get", audiofx_text("06"), -2),
               slot(g, &G::zarvmix_set, "zarvmix_set", audiofx_text("07"), -2),
               slot(g, &G::zarvmix_get_dispstatus, "zarvmix_get_dispstatus", audiofx_text("08"), -2),
               slot(g, &G::zarvmix_set_dispmode, "zarvmix_set_dispmode", audiofx_text("04"), -2),
               slot(g, &G::zarvmix_set_mainwnd, "zarvmix_set_mainwnd", audiofx_text("04"), -2)});
}
void codec_free_zarvaudiofx() { release(zarvaudiofx_binding, zarvaudiofx_count); }

int codec_load_zarvnibble() {
  auto& g = zarvnibble_binding;
  using G = zarvnibble_binding_rec;
  // All three entries show the same text, "21", so the message names the library's entries as a
  // group and not the one that failed.
  return bind(g, zarvnibble_count, standard_rules("zarvnibble.dll"),
              {slot(g, &G::zarv_adpcm_init, "zarv_adpcm_init", numbered_text("21"), -2),
               slot(g, &G::zarv_adpcm_decode, "zarv_adpcm_decode", numbered_text("21"), -2),
               slot(g, &G::zarv_adpcm_close, "zarv_adpcm_close", numbered_text("21"), -26)});
}
void codec_free_zarvnibble() { release(zarvnibble_binding, zarvnibble_count); }

int codec_load_zarvdvdplex() {
  auto& g = zarvdvdplex_binding;
  using G = zarvdvdplex_binding_rec;
  // This library reports through another kind of box than standard_rules gives, so its row is
  // built here. The result for a failed load is still -1.
  const library_row rules = plain_untitled_box("zarvdvdplex.dll", load_text("zarvdvdplex.dll"), -1);
  // The names in these messages are not the export names. A box that names mpeg_mplex3 is about
  // zarvmplex_change, the third entry, and searching the library for the name shown finds nothing
  // in this list.
  return bind(g, zarvdvdplex_count, rules,
              {slot(g, &G::zarvmplex_begin, "zarvmplex_begin", named_text("mpeg_mplex1"), -2),
               slot(g, &G::zarvmplex_close, "zarvmplex_close", named_text("mpeg_mplex2"), -2),
               slot(g, &G::zarvmplex_change, "zarvmplex_change", named_text("mpeg_mplex3"), -2),
               slot(g, &G::zarvmplex_setpara, "zarvmplex_setpara", named_text("mpeg_mplex4"), -2)});
}
void codec_free_zarvdvdplex() { release(zarvdvdplex_binding, zarvdvdplex_count); }

// Callers of this loader get -1 for the file and -2 for any entry, as with the standard row; only
// the box and the wording differ.
int codec_load_mpeg12_encode() {
  auto& g = mpeg12_encode_binding;
  using G = mpeg12_encode_binding_rec;
  // The message names the library by its older file name.
  const library_row rules = plain_untitled_box("mpeg12_encode.dll", load_text("mpeg_encode.dll"), -1);
  // Do not read the names in the messages as exports: the text mpeg_encode1 belongs to
  // mpeg_eninit, while the export mpeg_encode1 reports mpeg_encode2. To trace a message, search
  // for its text in this list and take the export name beside it.
  return bind(g, mpeg12_encode_count, rules,
              {slot(g, &G::mpeg_eninit, "mpeg_eninit", named_text("mpeg_encode1"), -2),
               slot(g, &G::mpeg_encode, "mpeg_encode", named_text("mpeg_encode2"), -2),
               slot(g, &G::mpeg_encode_screen, "mpeg_encode_screen", named_text("mpeg_encode_screen"), -2),
               slot(g, &G::mpeg_encode_mpeg, "mpeg_encode_mpeg", named_text("mpeg_encode_screen"), -2),
               slot(g, &G::mpeg_encode1, "mpeg_encode1", named_text("mpeg_encode2"), -2),
               slot(g, &G::mpeg_encode2, "mpeg_encode2", named_text("mpeg_encode2"), -2),
               slot(g, &G::mpeg_enclose, "mpeg_enclose", named_text("mpeg_encode4"), -2)});
}
void codec_free_mpeg12_encode() { release(mpeg12_encode_binding, mpeg12_encode_count); }

// Each failure has its own result here: -1 for the file, -2 for compress and -3 for uncompress.
// The result alone is enough to tell them apart, which the standard libraries do not offer.
int codec_load_zirezo() {
  auto& g = zirezo_binding;
  using G = zirezo_binding_rec;
  const library_row rules = application_box("zirezo.dll", "装载图形zirezo.dll出错", -1);
  return bind(g, zirezo_count, rules,
              {slot(g, &G::compress, "compress", "装载图形压缩函数1出错", -2),
               slot(g, &G::uncompress, "uncompress", "装载图形压缩函数2出错", -3)});
}
void codec_free_zirezo() { release(zirezo_binding, zirezo_count); }

int codec_load_sh263dec() {
  auto& g = sh263dec_binding;
  using G = sh263dec_binding_rec;
  // The texts fall into two groups: "5" for exit, init and the display mode, "7" for decoding a
  // frame and reading its width and height. All six return -2.
  return bind(g, sh263dec_count, standard_rules("sh263dec.dll"),
              {slot(g, &G::sh263de_exit, "sh263de_exit", numbered_text("5"), -2),
               slot(g, &G::sh263de_init, "sh263de_init", numbered_text("5"), -2),
               slot(g, &G::sh263de_frame, "sh263de_frame", numbered_text("7"), -2),
               slot(g, &G::sh263de_getwidth, "sh263de_getwidth", numbered_text("7"), -2),
               slot(g, &G::sh263de_getheight, "sh263de_getheight", numbered_text("7"), -2),
               slot(g, &G::sh263de_setdispmode, "sh263de_setdispmode", numbered_text("5"), -2)});
}
void codec_free_sh263dec() { release(sh263dec_binding, sh263dec_count); }

int codec_load_zarvvpdecode() {
  auto& g = zarvvpdecode_binding;
  using G = zarvvpdecode_binding_rec;
  // Each entry has a text of its own, but the numbers do not follow the lookup order: "2" belongs
  // to the last entry, vpdecode_getpicsize. Sorting the slots by number would change which failure
  // is reported first.
  return bind(g, zarvvpdecode_count, standard_rules("zarvvpdecode.dll"),
              {slot(g, &G::vpdecode_init, "vpdecode_init", numbered_text("1"), -2),
               slot(g, &G::vpdecode_close, "vpdecode_close", numbered_text("3"), -2),
               slot(g, &G::vpdecode_getvideo, "vpdecode_getvideo", numbered_text("4"), -2),
               slot(g, &G::vpdecode_getpicsize, "vpdecode_getpicsize", numbered_text("2"), -2)});
}
void codec_free_zarvvpdecode() { release(zarvvpdecode_binding, zarvvpdecode_count); }

// There is no matching release, so the count only grows. Each further successful call takes one
// more reference and looks the entries up again without rewriting the pointers, which keeps them
// usable for decoding already under way.
int codec_load_zarvx264decode() {
  auto& g = zarvx264decode_binding;
  using G = zarvx264decode_binding_rec;
  return bind(g, zarvx264decode_count, standard_rules("zarvx264decode.dll"),
              {slot(g, &G::zarv264decode_init, "zarv264decode_init", numbered_text("2"), -2),
               slot(g, &G::zarv264decode_close, "zarv264decode_close", numbered_text("3"), -2),
               slot(g, &G::zarv264decode_decode, "zarv264decode_decode", numbered_text("4"), -2),
               slot(g, &G::zarv264decode_decodeyuv, "zarv264decode_decodeyuv", numbered_text("4"), -2),
               slot(g, &G::zarv264decode_getwh, "zarv264decode_getwh", numbered_text("4"), -2)});
}

int codec_load_zarvaac_encode() {
  auto& g = zarvaac_encode_binding;
  using G = zarvaac_encode_binding_rec;
  // Both sets of entries share their texts: "1" may mean aac_init or aacbuf_init, "2" either
  // encode entry and "4" either close entry. All six must be found, even for a job that uses one
  // set.
  return bind(g, zarvaac_encode_count, standard_rules("zarvaac_encode.dll"),
              {slot(g, &G::aac_init, "aac_init", numbered_text("1"), -2),
               slot(g, &G::aac_encode, "aac_encode", numbered_text("2"), -2),
               slot(g, &G::aac_close, "aac_close", numbered_text("4"), -2),
               slot(g, &G::aacbuf_init, "aacbuf_init", numbered_text("1"), -2),
               slot(g, &G::aacbuf_encode, "aacbuf_encode", numbered_text("2"), -2),
               slot(g, &G::aacbuf_close, "aacbuf_close", numbered_text("4"), -2)});
}
void codec_free_zarvaac_encode() { release(zarvaac_encode_binding, zarvaac_encode_count); }

int codec_load_zarvmp4encode() {
  auto& g = zarvmp4encode_binding;
  using G = zarvmp4encode_binding_rec;
  // The text "2" covers seven of the ten entries: writing video and audio, adding either, and the
  // three mp4_add264 entries. The load also fails without the 264 entries when the job writes no
  // H.264.
  return bind(g, zarvmp4encode_count, standard_rules("zarvmp4encode.dll"),
              {slot(g, &G::mp4en_init, "mp4en_init", numbered_text("1"), -2),
               slot(g, &G::mp4en_video, "mp4en_video", numbered_text("2"), -2),
               slot(g, &G::mp4en_audio, "mp4en_audio", numbered_text("2"), -2),
               slot(g, &G::mp4en_addvideo, "mp4en_addvideo", numbered_text("2"), -2),
               slot(g, &G::mp4en_addaudio, "mp4en_addaudio", numbered_text("2"), -2),
               slot(g, &G::mp4en_close, "mp4en_close", numbered_text("4"), -2),
               slot(g, &G::mp4en_setaudioinfo, "mp4en_setaudioinfo", numbered_text("4"), -2),
               slot(g, &G::mp4_add264, "mp4_add264", numbered_text("2"), -2),
               slot(g, &G::mp4_add264pps, "mp4_add264pps", numbered_text("2"), -2),
               slot(g, &G::mp4_add264sps, "mp4_add264sps", numbered_text("2"), -2)});
}
void codec_free_zarvmp4encode() { release(zarvmp4encode_binding, zarvmp4encode_count); }

int codec_load_zarvamr_encode() {
  auto& g = zarvamr_encode_binding;
  using G = zarvamr_encode_binding_rec;
  // Unlike the AAC encoder, the buffer entries have numbers of their own, 5 to 7 beside 1, 2 and
  // 4, so each of the six texts points to one entry.
  return bind(g, zarvamr_encode_count, standard_rules("zarvamr_encode.dll"),
              {slot(g, &G::amr_init, "amr_init", numbered_text("1"), -2),
               slot(g, &G::amr_encode, "amr_encode", numbered_text("2"), -2),
               slot(g, &G::amr_close, "amr_close", numbered_text("4"), -2),
               slot(g, &G::amrbuf_init, "amrbuf_init", numbered_text("5"), -2),
               slot(g, &G::amrbuf_encode, "amrbuf_encode", numbered_text("6"), -2),
               slot(g, &G::amrbuf_close, "amrbuf_close", numbered_text("7"), -2)});
}
void codec_free_zarvamr_encode() { release(zarvamr_encode_binding, zarvamr_encode_count); }

int codec_load_zarvpmp() {
  auto& g = zarvpmp_binding;
  using G = zarvpmp_binding_rec;
  // Here the result repeats the number in the text with its sign turned: text "3" goes with -3 and
  // text "8" with -8. Keep the two in step when adding an entry. They tell the step but not the
  // family, as -3 may come from mtv_getvideo or amv_getvideo.
  return bind(g, zarvpmp_count, standard_rules("zarvpmp.dll"),
              {slot(g, &G::mtv_init, "mtv_init", numbered_text("2"), -2),
               slot(g, &G::mtv_getvideo, "mtv_getvideo", numbered_text("3"), -3),
               slot(g, &G::mtv_getaudio, "mtv_getaudio", numbered_text("4"), -4),
               slot(g, &G::mtv_getpicinfo, "mtv_getpicinfo", numbered_text("4"), -4),
               slot(g, &G::mtv_getdata, "mtv_getdata", numbered_text("4"), -4),
               slot(g, &G::mtv_close, "mtv_close", numbered_text("8"), -8),
               slot(g, &G::amv_init, "amv_init", numbered_text("2"), -2),
               slot(g, &G::amv_getvideo, "amv_getvideo", numbered_text("3"), -3),
               slot(g, &G::amv_getaudio, "amv_getaudio", numbered_text("4"), -4),
               slot(g, &G::amv_getdata, "amv_getdata", numbered_text("4"), -4),
               slot(g, &G::amv_close, "amv_close", numbered_text("8"), -8)});
}
void codec_free_zarvpmp() { release(zarvpmp_binding, zarvpmp_count); }

int codec_load_zarvaac_decode() {
  auto& g = zarvaac_decode_binding;
  using G = zarvaac_decode_binding_rec;
  // get_mp4info shares the text "2" with the two decode entries, and the init and close texts are
  // shared between the file and buffer sets as in the AAC encoder.
  return bind(g, zarvaac_decode_count, standard_rules("zarvaac_decode.dll"),
              {slot(g, &G::aacdecode_init, "aacdecode_init", numbered_text("1"), -2),
               slot(g, &G::aac_decode, "aac_decode", numbered_text("2"), -2),
               slot(g, &G::get_mp4info, "get_mp4info", numbered_text("2"), -2),
               slot(g, &G::aacdecode_close, "aacdecode_close", numbered_text("4"), -2),
               slot(g, &G::aacdecodebuf_init, "aacdecodebuf_init", numbered_text("1"), -2),
               slot(g, &G::aacbuf_decode, "aacbuf_decode", numbered_text("2"), -2),
               slot(g, &G::aacdecodebuf_close, "aacdecodebuf_close", numbered_text("4"), -2)});
}
void codec_free_zarvaac_decode() { release(zarvaac_decode_binding, zarvaac_decode_count); }

int codec_load_zarvx264encode() {
  auto& g = zarvx264encode_binding;
  using G = zarvx264encode_binding_rec;
  // The text "3" covers closing and the three getters, "4" both encode entries. The getters are
  // bound with the rest, so a library without one of them does not load even for a job that would
  // not ask for it.
  return bind(g, zarvx264encode_count, standard_rules("zarvx264encode.dll"),
              {slot(g, &G::zarv264encode_init, "zarv264encode_init", numbered_text("2"), -2),
               slot(g, &G::zarv264encode_close, "zarv264encode_close", numbered_text("3"), -2),
               slot(g, &G::zarv264encode_encode, "zarv264encode_encode", numbered_text("4"), -2),
               slot(g, &G::zarv264encode_encodeavi, "zarv264encode_encodeavi", numbered_text("4"), -2),
               slot(g, &G::zarv264encode_getpps, "zarv264encode_getpps", numbered_text("3"), -2),
               slot(g, &G::zarv264encode_getx264, "zarv264encode_getx264", numbered_text("3"), -2),
               slot(g, &G::zarv264encode_getsps, "zarv264encode_getsps", numbered_text("3"), -2)});
}
void codec_free_zarvx264encode() { release(zarvx264encode_binding, zarvx264encode_count); }

int codec_load_sh263en() {
  auto& g = sh263en_binding;
  using G = sh263en_binding_rec;
  // The four texts run from 1 to 4 in lookup order, so here the message does identify the entry,
  // although every result is -2.
  return bind(g, sh263en_count, standard_rules("sh263en.dll"),
              {slot(g, &G::sh263en_init, "sh263en_init", numbered_text("1"), -2),
               slot(g, &G::sh263en_frame, "sh263en_frame", numbered_text("2"), -2),
               slot(g, &G::sh263en_skipframe, "sh263en_skipframe", numbered_text("3"), -2),
               slot(g, &G::sh263en_exit, "sh263en_exit", numbered_text("4"), -2)});
}
void codec_free_sh263en() { release(sh263en_binding, sh263en_count); }

int codec_load_xvidcore() {
  auto& g = xvidcore_binding;
  using G = xvidcore_binding_rec;
  // A row of its own for the box, the wording and the result -12, which stays apart from the -13
  // and -14 of the entries.
  const library_row rules = plain_editor_box("xvidcore.dll", "xvidcore.dll 没有发现", -12);
  // The decoder and the encoder entry both return -13 and only xvid_global returns -14. The
  // function number in the text, 1 or 2, is what separates the first two.
  return bind(g, xvidcore_count, rules,
              {slot(g, &G::xvid_decore, "xvid_decore", "xvidcore.dll 取函数1失败", -13),
               slot(g, &G::xvid_encore, "xvid_encore", "xvidcore.dll 取函数2失败", -13),
               slot(g, &G::xvid_global, "xvid_global", "xvidcore.dll 取函数3失败", -14)});
}
void codec_free_xvidcore() { release(xvidcore_binding, xvidcore_count); }
