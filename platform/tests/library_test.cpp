/*
 * Checks how Windows library names become files in the program's folder, and how libraries are
 * loaded, searched for entries and named. The tests rely on small libraries built next to the test
 * program, each with an entry that returns a known number, so a call proves which one was loaded.
 * The loading tests run in a folder of decoys, which shows that the current directory plays no
 * part.
 */
#include "platform/kernel.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs each test from a fresh, unrelated folder: libraries must still be
// found in the programs' folder. The folder holds decoys under the names a
// careless loader would try in the current directory.
class LibraryLoading : public ::testing::Test {
protected:
  // The old folder is stored before the check that may fail, because TearDown runs even then and
  // goes back to it.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    ASSERT_FALSE(scratch_.path().empty());
    for (const char* decoy : {"ztestlib.dll", "libztestlib.so", "libzmissing.so", "zmissing.dll"})
      std::ofstream(dir_ / decoy) << "not a library";
    fs::current_path(dir_);
  }
  // Also leaves the scratch folder before the member that owns it is destroyed.
  void TearDown() override { fs::current_path(old_cwd_); }
  fs::path old_cwd_;
  const zarvtest::temp_dir scratch_;
  const fs::path dir_ = scratch_.path();
};

// Builds the text from the returned length, so a failed call that returns 0 gives an empty string.
std::string module_file_name(HMODULE module) {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
  return std::string(buffer, n);
}

using answer_fn = int (*)();

}  // namespace

TEST(ProgramDir, IsTheFolderOfTheRunningProgram) {
  const std::string dir = platform_program_dir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  // A null module stands for the program itself, whose path Linux gives in this link.
  EXPECT_EQ(module_file_name(nullptr), fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(fs::path(module_file_name(nullptr)).parent_path().string(), dir);
}

TEST(ProgramDir, ModuleFileNameTruncatesToTheBuffer) {
  const std::string full = module_file_name(nullptr);
  char small[8];
  SetLastError(0);
  // Eight bytes hold seven characters and the closing zero. The return value is the buffer size,
  // and only the error code tells a cut name from a whole one.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), full.substr(0, 7));
}

TEST(LibraryPath, MapsWindowsNamesToTheProgramsFolder) {
  const std::string dir = platform_program_dir();
  // The result depends on which file exists: the name with "lib" in front is preferred, and the
  // plain one is used for zplainlib.
  EXPECT_EQ(platform_library_path("ztestlib.dll"), dir + "/libztestlib.so");
  EXPECT_EQ(platform_library_path("ztestlib.DLL"), dir + "/libztestlib.so");
  EXPECT_EQ(platform_library_path("zplainlib.dll"), dir + "/zplainlib.so");
  // Neither file exists: the usual name, which then fails to load.
  EXPECT_EQ(platform_library_path("zmissing.dll"), dir + "/libzmissing.so");
  // This one is left to the system's library search, so it gets no folder.
  EXPECT_EQ(platform_library_path("xvidcore.dll"), "libxvidcore.so.4");
  // A name that already is a path to a .so passes unchanged.
  EXPECT_EQ(platform_library_path("/opt/x/liby.so"), "/opt/x/liby.so");
  EXPECT_EQ(platform_library_path(""), "");
  EXPECT_EQ(platform_library_path(nullptr), "");
}

TEST_F(LibraryLoading, LoadsFromTheProgramsFolderWhateverTheCurrentDirectory) {
  HMODULE lib = LoadLibraryA("ztestlib.dll");
  ASSERT_NE(lib, nullptr);
  auto answer = reinterpret_cast<answer_fn>(GetProcAddress(lib, "ztestlib_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(module_file_name(lib), platform_program_dir() + "/libztestlib.so");

  // The library's own idea of its handle is the loader's handle.
  auto self = reinterpret_cast<HMODULE (*)()>(GetProcAddress(lib, "ztestlib_self"));
  ASSERT_NE(self, nullptr);
  // One library must have one handle, whether it is asked for from inside or outside.
  EXPECT_EQ(self(), lib);
  EXPECT_TRUE(FreeLibrary(lib));
}

TEST_F(LibraryLoading, FallsBackToTheNameWithoutPrefix) {
  HMODULE lib = LoadLibraryA("zplainlib.dll");
  ASSERT_NE(lib, nullptr);
  auto answer = reinterpret_cast<answer_fn>(GetProcAddress(lib, "zplainlib_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 17);
  FreeLibrary(lib);
}

TEST_F(LibraryLoading, MissingLibraryGivesNull) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("zmissing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  // A full path does reach the decoy, and its content makes the load fail.
  EXPECT_EQ(LoadLibraryA((dir_ / "libztestlib.so").c_str()), nullptr);  // the decoy is no library
}

// A plain symbol lookup on a handle also searches the libraries it depends on; the entries refused
// here show that the result must belong to the library itself.
TEST_F(LibraryLoading, OnlyTheLibrarysOwnExportsAreFound) {
  HMODULE lib = LoadLibraryA("ztestlib.dll");
  ASSERT_NE(lib, nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(lib, "ztestlib_no_such_entry"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(lib, "_Z15ztestlib_hiddenv"), nullptr);  // not exported
  EXPECT_EQ(GetProcAddress(lib, "snprintf"), nullptr);              // libc's, not the library's
  EXPECT_EQ(GetProcAddress(lib, "CreateThread"), nullptr);          // the platform layer's
  EXPECT_EQ(GetProcAddress(nullptr, "ztestlib_answer"), nullptr);
  FreeLibrary(lib);
}

TEST(ModuleOf, NamesTheLibraryAnAddressLiesIn) {
  // An address in the kernel services gives their library's file.
  const std::string path = module_file_name(platform_module_of(reinterpret_cast<const void*>(&LoadLibraryA)));
  // The address of a function leads to the library that defines it, not to the program that calls
  // it.
  EXPECT_EQ(fs::path(path).filename(), "libzarvkernel.so");
  // One in the program gives the program.
  static int in_program = 0;
  EXPECT_EQ(module_file_name(platform_module_of(&in_program)), module_file_name(nullptr));
}

TEST(SystemLibrary, XvidcoreComesFromTheSystem) {
  HMODULE lib = LoadLibraryA("xvidcore.dll");
  // The library is optional on a test machine, so its absence skips the test.
  if (lib == nullptr) GTEST_SKIP() << "libxvidcore.so.4 is not installed";
  EXPECT_NE(GetProcAddress(lib, "xvid_global"), nullptr);
  EXPECT_NE(GetProcAddress(lib, "xvid_decore"), nullptr);
  EXPECT_NE(module_file_name(lib).find("libxvidcore.so.4"), std::string::npos);
  FreeLibrary(lib);
}

TEST(ModuleHandle, NamesOnlyWhatIsLoadedAndTheProgram) {
  // Asking for a handle does not load anything, so this name stays unknown.
  EXPECT_EQ(GetModuleHandleA("zmissing.dll"), nullptr) << "nothing of that name is loaded";
  HMODULE loaded = LoadLibraryA("ztestlib.dll");
  ASSERT_NE(loaded, nullptr);
  // The lookup gives the handle the load returned.
  EXPECT_EQ(GetModuleHandleA("ztestlib.dll"), loaded);
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path), 0u);
  EXPECT_EQ(platform_program_dir(), std::string(path).substr(0, std::string(path).rfind('/')));
  FreeLibrary(loaded);
}
