// Every stand-in loads by its Windows file name through the platform's
// loader, whatever the current directory is.
#include "platform/kernel.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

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
