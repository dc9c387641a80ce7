// The player binds the library by name: every entry point must be exported
// from the shared library with C linkage, and nothing of the parser besides.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/kernel.h"

// Loads the library at run time and looks symbols up as text, because linking against it would not
// show whether a name is exported. The load is asserted, since the later lookups need a module
// handle.
TEST(SplitterExports, AllEntryPointsByName) {
  HMODULE lib = LoadLibraryA("zarvsplitter.dll");
  ASSERT_NE(lib, nullptr);
  const char* names[] = {"WEP",
                         "mux_init",
                         "open_stream",
                         "mux_get_allbit",
                         "mux_get_audio_bit",
                         "mux_get_video_bit",
                         "mux_get_ac3_bit",
                         "mux_play_num",
                         "mux_play_time",
                         "mux_get_filelen",
                         "mux_get_video_disp",
                         "mux_get_audio_disp",
                         "mux_get_main_stream",
                         "mux_get_video_mode",
                         "mux_get_audio_mode",
                         "mux_get_min_pts",
                         "mux_get_max_pts",
                         "mux_get_video_pid",
                         "mux_get_audio_pid",
                         "mux_get_ac3_disp",
                         "mux_get_begin",
                         "mux_get_10num",
                         "mux_get_20num",
                         "mux_get_30num",
                         "mux_get_5num",
                         "mux_get_autonum",
                         "get_mpeg4_video",
                         "get_mpeg4_audio",
                         "get_mpeg4_index",
                         "get_mpeg4_vindex_num",
                         "get_mpeg4_aindex_num",
                         "get_mpeg4_aindex",
                         "get_mpeg4_vindex",
                         "get_mpeg4_adddata"};
  // The count guards the list itself: an entry dropped from the array by mistake fails here
  // instead of quietly going untested.
  EXPECT_EQ(std::size(names), 34u);
  // EXPECT rather than ASSERT, with the name streamed, so one run reports each missing export.
  for (const char* name : names) EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
  // This is the Itanium-mangled name of splitter::probe_head(probe_state&, const unsigned char*,
  // int). Finding it would mean that internal C++ symbols leak out of the library.
  EXPECT_EQ(GetProcAddress(lib, "_ZN8splitter10probe_headERNS_11probe_stateEPKhi"), nullptr);
  auto wep = reinterpret_cast<int (*)(int)>(GetProcAddress(lib, "WEP"));
  // The call has to come before FreeLibrary, which may unmap the code behind the pointer.
  EXPECT_EQ(wep(0), 1);
  FreeLibrary(lib);
}
