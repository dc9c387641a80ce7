/*
 * Runs the Win32 private-profile calls on an ini file in a scratch folder and checks both the
 * values read back and the raw bytes on disk. Callers pass and receive UTF-8 while the file holds
 * GBK, so expected contents with Chinese text go through gbk() first. Tests either let the write
 * call create the file or put() a prepared one, then look at it with read() or bytes(). Each test
 * has its own fixture object and folder, so none depends on another's file.
 */
#include "platform/profile.h"

#include "platform/gbk.h"
#include "platform/kernel.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* SECTION = "QuvelFLV编辑器";

class Profile : public ::testing::Test {
protected:
  // An empty path means that there is no scratch folder; a fatal failure here keeps the test body
  // from running.
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  std::string read(const char* section, const char* key, const char* fallback = "none", DWORD size = 256) {
    // One byte more than the call is told of keeps buffer[n] in bounds even for n equal to size,
    // and the 'X' filling means that a zero found there was written by the call.
    std::vector<char> buffer(size + 1, 'X');
    DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, path_.c_str());
    EXPECT_EQ(buffer[n], '\0');
    return std::string(buffer.data(), n);
  }
  std::string bytes() const {
    const zarvtest::bytes b = zarvtest::read_file(path_);
    return {b.begin(), b.end()};
  }
  void put(const std::string& content) const { std::ofstream(path_, std::ios::binary) << content; }
  // The result is dereferenced unchecked, so the text must have a GBK form.
  std::string gbk(const std::string& utf8) const { return *gbk::from_utf8(utf8); }

  // Must stay the first member: dir_ and path_ are initialised from it, in order of declaration.
  const zarvtest::temp_dir scratch_;
  const fs::path dir_ = scratch_.path();
  const std::string path_ = scratch_.file("zarvopts.ini");
};

}  // namespace

TEST_F(Profile, AbsentFileGivesTheDefaults) {
  EXPECT_EQ(read(SECTION, "软件界面颜色", "默认"), "默认");
  EXPECT_EQ(read(SECTION, "key", nullptr), "");
  EXPECT_EQ(read(SECTION, "key", "trailing blanks  "), "trailing blanks");
  // The call returns an unsigned value, so the default of -1 needs the cast to compare as -1.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA(SECTION, "关键帧速率", -1, path_.c_str())), -1);
  EXPECT_FALSE(fs::exists(path_));  // reading creates nothing
}

TEST_F(Profile, ChineseSectionRoundTripsAndIsGbkOnDisk) {
  ASSERT_TRUE(WritePrivateProfileStringA(SECTION, "FLV编辑器输出文件保存路径", "/home/用户/输出/", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA(SECTION, "关键帧速率", "16", path_.c_str()));
  EXPECT_EQ(read(SECTION, "FLV编辑器输出文件保存路径"), "/home/用户/输出/");
  EXPECT_EQ(GetPrivateProfileIntA(SECTION, "关键帧速率", -1, path_.c_str()), 16u);
  // A new file gets the section header first, then the keys in the order written, with CRLF line
  // ends.
  EXPECT_EQ(bytes(), gbk("[QuvelFLV编辑器]\r\nFLV编辑器输出文件保存路径=/home/用户/输出/\r\n关键帧速率=16\r\n"));
  // Latin letters of names compare without case, as on Windows.
  EXPECT_EQ(read("quvelflv编辑器", "flv编辑器输出文件保存路径"), "/home/用户/输出/");
}

TEST_F(Profile, EditsKeepTheOtherLinesAsTheyWere) {
  // The last line has no line end on purpose: "x=1" must be completed with CRLF before "[new]" can
  // follow it.
  const std::string before = gbk(
      "; 设置\r\n[other]\r\nwidth = 320\r\n\r\n[QuvelFLV编辑器]\r\n; 颜色\r\n软件界面颜色=547932\r\n\r\n[last]\r\nx=1");
  put(before);
  ASSERT_TRUE(WritePrivateProfileStringA(SECTION, "软件界面颜色", "16711680", path_.c_str()));
  // A new key goes after the last entry of its section and before the blank line that parts it
  // from "[last]".
  ASSERT_TRUE(WritePrivateProfileStringA(SECTION, "音频MP3音频通道", "2", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("new", "k", "v", path_.c_str()));
  EXPECT_EQ(bytes(),
            gbk("; 设置\r\n[other]\r\nwidth = 320\r\n\r\n[QuvelFLV编辑器]\r\n; 颜色\r\n软件界面颜色=16711680\r\n"
                "音频MP3音频通道=2\r\n\r\n[last]\r\nx=1\r\n[new]\r\nk=v\r\n"));
  EXPECT_EQ(read("other", "width"), "320");
}

TEST_F(Profile, KeepsTheFilesLineEndsAndItsForeignLines) {
  // A line that is not GBK stays byte for byte and matches nothing.
  put("[s]\n\xFF\xFF=broken\na=1\n");
  // The file ends its lines with a bare \n, so the rewritten line must do the same rather than
  // bring in CRLF.
  ASSERT_TRUE(WritePrivateProfileStringA("s", "a", "2", path_.c_str()));
  EXPECT_EQ(bytes(), "[s]\n\xFF\xFF=broken\na=2\n");
}

TEST_F(Profile, ValuesAreTrimmedButKeepInnerSpaces) {
  // Blanks around names and values are dropped unless a pair of quotes protects them. Brackets
  // inside a key do not make its line a section header.
  put(gbk("[s]\r\n  name  =  two words  \r\nquoted=\"  padded \"\r\nempty=\r\nMPEG VBR编码[0：非VBR 1：VBR]=1\r\n"));
  EXPECT_EQ(read("s", "name"), "two words");
  EXPECT_EQ(read("s", " NAME "), "two words");
  EXPECT_EQ(read("s", "quoted"), "  padded ");
  EXPECT_EQ(read("s", "empty"), "");
  EXPECT_EQ(read("s", "MPEG VBR编码[0：非VBR 1：VBR]"), "1");
  EXPECT_EQ(read("s", "missing"), "none");
  EXPECT_EQ(read("missing", "name"), "none");
}

TEST_F(Profile, IntegersReadAsOnWindows) {
  struct int_case {
    const char* value;
    int expected;
  };
  // Reading stops at the first character that is no digit, so "12abc" gives 12 and "0x10" gives 0.
  // Large numbers wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
  const int_case cases[] = {{"123", 123}, {"-5", -5},  {"+7", 7},         {"12abc", 12},
                            {"abc", 0},   {"0x10", 0}, {"4294967297", 1}, {"-", 0}};
  std::string content = "[n]\r\nempty=\r\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) content += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
  put(content);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("n", ("k" + std::to_string(i)).c_str(), 99, path_.c_str())),
              cases[i].expected)
        << cases[i].value;
  // An empty value counts as missing and gives the default, unlike "abc", which gives 0.
  EXPECT_EQ(GetPrivateProfileIntA("n", "empty", 99, path_.c_str()), 99u);
  EXPECT_EQ(GetPrivateProfileIntA("n", "missing", 99, path_.c_str()), 99u);
}

TEST_F(Profile, ShortBufferCutsAtACharacterBoundary) {
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "编辑器", path_.c_str()));
  // Room is counted in the UTF-8 handed out, not in the GBK stored, where two characters would
  // need only 4 bytes.
  EXPECT_EQ(read("s", "k", "", 6), "编");  // 5 bytes of room: one 3-byte character
  EXPECT_EQ(read("s", "k", "", 1), "");
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", nullptr, 0, path_.c_str()), 0u);
}

TEST_F(Profile, NullValueRemovesTheKeyAndNullKeyTheSection) {
  put("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("a", "x", nullptr, path_.c_str()));
  EXPECT_EQ(bytes(), "[a]\r\ny=2\r\n[b]\r\nz=3\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, path_.c_str()));
  EXPECT_EQ(bytes(), "[b]\r\nz=3\r\n");
  // Removing what is not there succeeds and leaves the file alone.
  EXPECT_TRUE(WritePrivateProfileStringA("b", "missing", nullptr, path_.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("missing", nullptr, nullptr, path_.c_str()));
  EXPECT_EQ(bytes(), "[b]\r\nz=3\r\n");
}

TEST_F(Profile, ListsSectionsAndKeys) {
  put("[a]\r\nx=1\r\ny=2\r\n[b]\r\n");
  char buffer[64];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, path_.c_str());
  // The count leaves out the last terminator: n is 4 for the 5 bytes a, 0, b, 0, 0. The explicit
  // length is needed because the literal holds zeros.
  EXPECT_EQ(std::string(buffer, n + 1), std::string("a\0b\0\0", 5));
  n = GetPrivateProfileStringA("a", nullptr, "", buffer, sizeof buffer, path_.c_str());
  EXPECT_EQ(std::string(buffer, n + 1), std::string("x\0y\0\0", 5));
}

TEST_F(Profile, RefusesWhatWouldCorruptTheFile) {
  put("[s]\r\nk=old\r\n");
  const std::string before = bytes();
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "笑\xF0\x9F\x98\x80", path_.c_str()));  // no GBK form
  // Each of these would read back as something else: a line break starts a new line, "a=b" would
  // split at the "=" into key a, and "s]x" would close its header early.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "two\r\n[lines]", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("s", "a=b", "v", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("s]x", "k", "v", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", path_.c_str()));
  EXPECT_EQ(bytes(), before);
  // Missing parent folders are not created; the write fails.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", (dir_ / "no/such/folder.ini").c_str()));
  // A folder where the file should be: not written, and read as absent.
  fs::create_directory(dir_ / "folder.ini");
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", (dir_ / "folder.ini").c_str()));
  char buffer[8];
  GetPrivateProfileStringA("s", "k", "dflt", buffer, sizeof buffer, (dir_ / "folder.ini").c_str());
  EXPECT_STREQ(buffer, "dflt");
}

TEST_F(Profile, WriteReplacesTheFileWholeAndKeepsItsMode) {
  put("[s]\r\nk=1\r\n");
  // 0640 differs from the 0644 that the common umask gives a new file, so the check shows that the
  // old mode was carried over.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "2", path_.c_str()));
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // Through a link: the file it names changes, the link stays.
  const fs::path link = dir_ / "link.ini";
  fs::create_symlink(path_, link);
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "3", link.c_str()));
  // Replacing the file under the link's own name would have turned the link into a plain file.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(bytes(), "[s]\r\nk=3\r\n");
}

TEST_F(Profile, WritersOnSeveralThreadsLoseNoKey) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([this, t] {
      // A write changes one key but has to keep all the others, so writers that did not wait for
      // each other would undo each other's keys. The 80 keys differ, and the default of -1 below
      // lies outside 0 to 19, so a lost key shows.
      for (int i = 0; i < 20; ++i) {
        std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        WritePrivateProfileStringA(SECTION, key.c_str(), std::to_string(i).c_str(), path_.c_str());
      }
    });
  for (auto& w : writers) w.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 20; ++i) {
      std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA(SECTION, key.c_str(), -1, path_.c_str())), i) << key;
    }
}

TEST_F(Profile, ANewFileTakesTheUmaskAndARewrittenOneKeepsItsMode) {
  // The umask belongs to the process. Fixing it at 022 makes the expected mode 0666 without 022,
  // that is 0644, whatever the environment sets; the old value is put back at the end.
  const mode_t saved = ::umask(022);
  ASSERT_TRUE(WritePrivateProfileStringA(SECTION, "输出目录", "/tmp", path_.c_str()));
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "no other user may rewrite the settings";
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  ASSERT_TRUE(WritePrivateProfileStringA(SECTION, "输出目录", "/home", path_.c_str()));
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ::umask(saved);
}
