// The loaders against the real libraries of the programs' folder: every
// outside codec library of the build, and xvidcore from the system.
#include "project/codec_binding.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// One library with the calls that bind and release it. An empty free marks a library without a
// release, which then stays bound after its check.
struct stand_in {
  const char* file;  // the shared object the build makes for it
  std::function<int()> load;
  std::function<void()> free;
  std::function<HMODULE()> module;
};

template <typename G>
std::function<HMODULE()> module_of(G& group) {
  // Captures the group by reference and reads its module at each call, so one function shows the
  // state both after the load and after the release.
  return [&group] { return group.module; };
}

}  // namespace

TEST(CodecBindingStandIns, EveryOutsideLibraryOfTheBuildBinds) {
  const stand_in all[] = {
      {"libzirezo.so", codec_load_zirezo, codec_free_zirezo, module_of(zirezo_binding)},
      {"libsh263en.so", codec_load_sh263en, codec_free_sh263en, module_of(sh263en_binding)},
      {"libsh263dec.so", codec_load_sh263dec, codec_free_sh263dec, module_of(sh263dec_binding)},
      {"libzarvvpdecode.so", codec_load_zarvvpdecode, codec_free_zarvvpdecode, module_of(zarvvpdecode_binding)},
      {"libzarvx264encode.so", codec_load_zarvx264encode, codec_free_zarvx264encode, module_of(zarvx264encode_binding)},
      {"libzarvx264decode.so", codec_load_zarvx264decode, nullptr, module_of(zarvx264decode_binding)},
      {"libzarvaac_encode.so", codec_load_zarvaac_encode, codec_free_zarvaac_encode, module_of(zarvaac_encode_binding)},
      {"libzarvaac_decode.so", codec_load_zarvaac_decode, codec_free_zarvaac_decode, module_of(zarvaac_decode_binding)},
      {"libzarvamr_encode.so", codec_load_zarvamr_encode, codec_free_zarvamr_encode, module_of(zarvamr_encode_binding)},
      {"libwave_enmp3.so", codec_load_wave_enmp3, codec_free_wave_enmp3, module_of(wave_enmp3_binding)},
      {"libmpeg12_encode.so", codec_load_mpeg12_encode, codec_free_mpeg12_encode, module_of(mpeg12_encode_binding)},
      {"libzarvdvdplex.so", codec_load_zarvdvdplex, codec_free_zarvdvdplex, module_of(zarvdvdplex_binding)},
      {"libzarvmp4encode.so", codec_load_zarvmp4encode, codec_free_zarvmp4encode, module_of(zarvmp4encode_binding)},
  };
  int checked = 0;
  for (const stand_in& s : all) {
    // The load is tried only when the file is there, so a library left out of the build is passed
    // over instead of failing.
    if (!std::filesystem::exists(platform_program_dir() + "/" + s.file)) continue;  // not part of this build
    SCOPED_TRACE(s.file);
    // Boxes recorded for the library before must not count against this one.
    msgbox_record::clear();
    EXPECT_EQ(s.load(), 0);
    EXPECT_TRUE(msgbox_record::shown().empty());
    EXPECT_NE(s.module(), nullptr);
    if (s.free) {
      s.free();
      EXPECT_EQ(s.module(), nullptr);
    }
    ++checked;
  }
  // Without this the test would pass having checked nothing.
  if (checked == 0) GTEST_SKIP() << "the codec libraries are not part of this build";
}

TEST(CodecBindingStandIns, XvidcoreComesFromTheSystem) {
  // Tries the system's library directly, so that a machine without it skips the test instead of
  // failing in the loader.
  HMODULE probe = LoadLibraryA("xvidcore.dll");
  if (!probe) GTEST_SKIP() << "libxvidcore is not installed";
  // The probe's own reference is given back first, leaving the loader to open the library by
  // itself.
  FreeLibrary(probe);
  msgbox_record::clear();
  EXPECT_EQ(codec_load_xvidcore(), 0);
  // An entry point is checked as well as the result, to show that the lookup filled the binding.
  EXPECT_NE(xvidcore_binding.xvid_encore, nullptr);
  codec_free_xvidcore();
  EXPECT_EQ(xvidcore_binding.module, nullptr);
}
