// Every stand-in loads by its Windows file name through the platform's
// loader, whatever the current directory is.
#include "platform/kernel.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

TEST(StandIns, LoadByTheirWindowsNamesFromAnyCurrentDirectory) {
  codec_test::temp_dir dir;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const char* names[] = {"zirezo.dll",         "sh263en.dll",        "sh263dec.dll",       "h263decode.dll",
                         "zarvvpdecode.dll",   "zarvx264encode.dll", "zarvx264decode.dll", "zarvaac_encode.dll",
                         "zarvaac_decode.dll", "zarvamr_encode.dll", "zarvamr_decode.dll", "wave_enmp3.dll",
                         "mpeg12_encode.dll",  "zarvdvdplex.dll",    "zarvmp4encode.dll",  "zarvmp4decode.dll"};
  for (const char* name : names) {
    HMODULE module = LoadLibraryA(name);
    EXPECT_NE(module, nullptr) << name;
    if (module) FreeLibrary(module);
  }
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
    ASSERT_NE(module, nullptr) << lib.file;
    for (const char* entry : lib.entries) EXPECT_NE(GetProcAddress(module, entry), nullptr) << lib.file << " " << entry;
    FreeLibrary(module);
  }
}
