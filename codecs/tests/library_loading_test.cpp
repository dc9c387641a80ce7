// Every stand-in loads by its Windows file name through the platform's
// loader, whatever the current directory is.
#include "platform/kernel.h"
#include "zarvtest/codec_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// Checks the codec libraries from two sides. The first two tests go through the platform's loader,
// by Windows file name and then by entry name, as a program would. The last one leaves the loader
// aside and reads each shared object's dynamic symbol table with nm, so it also notices symbols
// that are exported but not listed. The tests share no state, except that the first changes the
// process's current directory and has to put it back.
TEST(StandIns, LoadByTheirWindowsNamesFromAnyCurrentDirectory) {
  zarvtest::temp_dir dir;
  const auto before = std::filesystem::current_path();
  // From here a name that resolves only relative to the starting directory fails to load.
  std::filesystem::current_path(dir.path());
  const char* names[] = {"zirezo.dll",         "sh263en.dll",        "sh263dec.dll",       "h263decode.dll",
                         "zarvvpdecode.dll",   "zarvx264encode.dll", "zarvx264decode.dll", "zarvaac_encode.dll",
                         "zarvaac_decode.dll", "zarvamr_encode.dll", "zarvamr_decode.dll", "wave_enmp3.dll",
                         "mpeg12_encode.dll",  "zarvdvdplex.dll",    "zarvmp4encode.dll",  "zarvmp4decode.dll",
                         "wave_enmp2.dll"};
  for (const char* name : names) {
    HMODULE module = LoadLibraryA(name);
    // EXPECT, not ASSERT: a failure must not leave the test before the directory is restored, and
    // the remaining names still get tried.
    EXPECT_NE(module, nullptr) << name;
    if (module) FreeLibrary(module);
  }
  // The current directory belongs to the whole process, so later tests would inherit the change.
  // It is also restored before dir goes out of scope.
  std::filesystem::current_path(before);
}

// The entry points the player and the MPEG-4 engine look up in the
// libraries that only they load (the editor's lookups are tested with its
// binding).
TEST(StandIns, ExportEveryEntryThePlayersLookUp) {
  const struct {
    const char* file;
    std::vector<const char*> entries;
  } libraries[] = {
      {"h263decode.dll", {"h263de_exit", "h263de_init", "h263de_frame", "h263de_framebgr"}},
      {"zarvamr_decode.dll", {"amrdecode_init", "amr_decode", "amrdecode_close"}},
      {"zarvmp4decode.dll",
       {"mp4de_init", "mp4_getvideo", "mp4_getaudio", "mp4_getaudionum", "mp4_getvideonum", "mp4_getmp4aconfig",
        "mp4_readvideo", "mp4_readaudio", "mp4_gettrackinfo", "mp4_gettracknum", "mp4de_close"}},
      {"zarvx264decode.dll",
       {"zarv264decode_init", "zarv264decode_close", "zarv264decode_decode", "zarv264decode_decodeyuv"}},
  };
  for (const auto& lib : libraries) {
    HMODULE module = LoadLibraryA(lib.file);
    // Without a module there is nothing to look entries up in, so this one stops the test, while a
    // missing entry below is reported and the loop goes on.
    ASSERT_NE(module, nullptr) << lib.file;
    for (const char* entry : lib.entries) EXPECT_NE(GetProcAddress(module, entry), nullptr) << lib.file << " " << entry;
    FreeLibrary(module);
  }
}

// Each stand-in exports its entry points and nothing else: the helpers and
// the libraries under it stay hidden.
TEST(StandIns, ExportExactlyTheirEntryPoints) {
  if (!zarvtest::have_tool("nm")) GTEST_SKIP() << "nm missing";
  // Keyed by the bare library name, to which the loop adds the directory, "lib" and ".so":
  // "zirezo" is read from libzirezo.so. A new export has to be added here too, or the comparison
  // fails.
  const std::map<std::string, std::set<std::string>> expected = {
      {"zirezo", {"compress", "uncompress"}},
      {"sh263en", {"sh263en_init", "sh263en_frame", "sh263en_skipframe", "sh263en_exit"}},
      {"sh263dec",
       {"sh263de_exit", "sh263de_init", "sh263de_frame", "sh263de_getwidth", "sh263de_getheight",
        "sh263de_setdispmode"}},
      {"h263decode", {"h263de_exit", "h263de_init", "h263de_frame", "h263de_framebgr"}},
      {"zarvvpdecode", {"vpdecode_init", "vpdecode_close", "vpdecode_getvideo", "vpdecode_getpicsize"}},
      {"zarvx264decode",
       {"zarv264decode_init", "zarv264decode_close", "zarv264decode_decode", "zarv264decode_decodeyuv",
        "zarv264decode_getwh"}},
      {"zarvx264encode",
       {"zarv264encode_init", "zarv264encode_close", "zarv264encode_encode", "zarv264encode_encodeavi",
        "zarv264encode_getpps", "zarv264encode_getx264", "zarv264encode_getsps"}},
      {"zarvaac_encode", {"aac_init", "aac_encode", "aac_close", "aacbuf_init", "aacbuf_encode", "aacbuf_close"}},
      {"zarvaac_decode",
       {"aacdecode_init", "aac_decode", "get_mp4info", "aacdecode_close", "aacdecodebuf_init", "aacbuf_decode",
        "aacdecodebuf_close"}},
      {"zarvamr_encode", {"amr_init", "amr_encode", "amr_close", "amrbuf_init", "amrbuf_encode", "amrbuf_close"}},
      {"zarvamr_decode", {"amrdecode_init", "amr_decode", "amrdecode_close"}},
      {"wave_enmp3",
       {"wave_enmp3init_new", "wave_enmp3init_abr", "wave_enmp3init_vbr", "wave_enmp3code", "wave_enmp3end",
        "wave_enmp3_vbrheader"}},
      {"wave_enmp2", {"wave_enmp2init", "wave_enmp2code", "wave_enmp2end"}},
      {"mpeg12_encode",
       {"mpeg_eninit", "mpeg_encode", "mpeg_encode_screen", "mpeg_encode_mpeg", "mpeg_encode1", "mpeg_encode2",
        "mpeg_enclose"}},
      {"zarvdvdplex", {"zarvmplex_begin", "zarvmplex_close", "zarvmplex_change", "zarvmplex_setpara"}},
      {"zarvmp4encode",
       {"mp4en_init", "mp4en_video", "mp4en_audio", "mp4en_addvideo", "mp4en_addaudio", "mp4en_close",
        "mp4en_setaudioinfo", "mp4_add264", "mp4_add264pps", "mp4_add264sps"}},
      {"zarvmp4decode",
       {"mp4de_init", "mp4de_close", "mp4_gettracknum", "mp4_gettrackinfo", "mp4_getvideonum", "mp4_getaudionum",
        "mp4_getvideo", "mp4_getaudio", "mp4_getmp4aconfig", "mp4_readvideo", "mp4_readaudio"}},
  };
  for (const auto& [name, entries] : expected) {
    const std::string path = platform_program_dir() + "/lib" + name + ".so";
    // Functions and data defined by the library itself, as the loader sees them.
    FILE* pipe = popen(("nm -D --defined-only '" + path + "' 2>/dev/null").c_str(), "r");
    // This catches only a pipe that could not be started. When nm itself fails, its message is
    // discarded and no lines arrive, which shows up below as an empty set.
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
      char address[64], type[8], symbol[400];
      // A line such as "0000000000001139 T compress" splits into address, type and name; each
      // width is one less than its array, leaving room for the terminator. The capital letters are
      // global symbols: T code, D, B and R data, W and V weak ones. Lines of another shape or type
      // are passed over.
      if (std::sscanf(line, "%63s %7s %399s", address, type, symbol) != 3 || !std::strchr("TDBRWV", type[0])) continue;
      // The linker's own section markers, and the sanitizer's, are no entries.
      const std::string s(symbol);
      // rfind with position 0 matches only at the start, so "__asan_init" is dropped while a name
      // that merely contains "__asan" would be kept.
      if (s == "__bss_start" || s == "_edata" || s == "_end" || s.rfind("__asan", 0) == 0 ||
          s.rfind("__odr_asan", 0) == 0)
        continue;
      exported.insert(s);
    }
    pclose(pipe);
    // Set equality works in both directions, so a missing entry fails as much as an extra one, and
    // the order in which nm prints them does not matter.
    EXPECT_EQ(exported, entries) << name;
  }
}
