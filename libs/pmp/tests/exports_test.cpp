// The player and the editor bind the library by name.
#include <gtest/gtest.h>

#include "platform/kernel.h"

TEST(PmpExports, AllEntryPointsByName) {
  HMODULE lib = LoadLibraryA("zarvpmp.dll");
  ASSERT_NE(lib, nullptr);
  for (const char* name : {"mtv_init", "mtv_close", "mtv_getvideo", "mtv_getaudio", "mtv_getpicinfo", "mtv_getdata",
                           "amv_init", "amv_close", "amv_getvideo", "amv_getaudio", "amv_getdata"})
    EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
  // The mangled name of pmp::amv_scan(pmp::amv_file&). An internal function must not be found by
  // name, as it would be if the library exported all its symbols.
  EXPECT_EQ(GetProcAddress(lib, "_ZN3pmp8amv_scanERNS_8amv_fileE"), nullptr);
  FreeLibrary(lib);
}
