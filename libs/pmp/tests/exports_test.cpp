// The player and the editor bind the library by name.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

TEST(PmpExports, AllEntryPointsByName) {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string dir(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  dir = dir.substr(0, dir.rfind('/'));
  void* lib = dlopen((dir + "/libzarvpmp.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"mtv_init", "mtv_close", "mtv_getvideo", "mtv_getaudio", "mtv_getpicinfo", "mtv_getdata",
                           "amv_init", "amv_close", "amv_getvideo", "amv_getaudio", "amv_getdata"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  EXPECT_EQ(dlsym(lib, "_ZN3pmp8amv_scanERNS_8amv_fileE"), nullptr);
  dlclose(lib);
}
