// The shortcuts of every start: made in the user's applications folder and
// on the desktop, the web links given back once deleted but kept once
// edited, none at all for a program run from the temporary folder.
#include "app/shell_integration.h"

#include "app/main_dialog.h"

#include "platform/kernel.h"
#include "platform/shell.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

std::string text(const std::string& path) {
  const zarvtest::bytes b = zarvtest::read_file(path);
  return std::string(b.begin(), b.end());
}

class Shortcuts : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(home.path().empty());
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
    for (const char* dir : {"Desktop", "data", "data/applications", "Templates", "opt", "tmp"})
      ::mkdir(home.file(dir).c_str(), 0755);
    // The test's folder lies in the system's temporary folder, where no
    // shortcut is made: the temporary folder is one beside the program.
    old_tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", home.file("tmp").c_str(), 1);
    program = home.file("opt/zarvcutter");
    zarvtest::write_file(program, {'#', '!'});
    ::chmod(program.c_str(), 0755);
    platform_clear_shell_notices();
  }
  void TearDown() override {
    ::setenv("HOME", old_home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    if (old_tmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", old_tmp.c_str(), 1);
  }
  std::string folder() const { return home.file("data/applications/TarnoQuvel多媒体软件"); }

  zarvtest::temp_dir home;
  std::string old_home, old_tmp, program;
};

}  // namespace

TEST_F(Shortcuts, EveryStartPlacesTheProgramAndItsHelpAndTheMissingWebLinks) {
  create_shortcuts_for(program);
  const std::string desktop = text(home.file("Desktop/QuvelFLV编辑器.desktop"));
  EXPECT_NE(desktop.find("Exec=\"" + program + "\"\n"), std::string::npos) << desktop;
  EXPECT_NE(text(folder() + "/QuvelFLV编辑器.desktop").find("Type=Application"), std::string::npos);
  EXPECT_NE(text(folder() + "/QuvelFLV编辑器使用帮助.desktop").find(home.file("opt/zarvcutter.chm")),
            std::string::npos);
  EXPECT_NE(text(folder() + "/访问TarnoQuvel网站.desktop").find(std::string("URL=") + MAKER_WEB_URL),
            std::string::npos);
  EXPECT_NE(text(folder() + "/反馈产品问题.desktop").find(std::string("URL=") + MAKER_MAIL_URL), std::string::npos);
  EXPECT_NE(text(folder() + "/TarnoQuvel多媒体论坛.desktop").find(MAKER_FORUM_URL), std::string::npos);
  // The folder and each shortcut were told of, each with its folder.
  const auto notices = platform_shell_notices();
  ASSERT_EQ(notices.size(), 2u * (1 + 6));
  EXPECT_EQ(notices[0].path, folder());
  EXPECT_EQ(notices[1].path, home.file("data/applications"));

  // A user edits one web link and deletes another: the edit stays, the
  // deleted one comes back, the program's links are written anew.
  zarvtest::write_file(folder() + "/访问TarnoQuvel网站.desktop", {'e', 'd', 'i', 't'});
  std::remove((folder() + "/TarnoQuvel多媒体论坛.desktop").c_str());
  zarvtest::write_file(folder() + "/QuvelFLV编辑器.desktop", {'o', 'l', 'd'});
  create_shortcuts_for(program);
  EXPECT_EQ(text(folder() + "/访问TarnoQuvel网站.desktop"), "edit");
  EXPECT_NE(text(folder() + "/TarnoQuvel多媒体论坛.desktop").find(MAKER_FORUM_URL), std::string::npos);
  EXPECT_NE(text(folder() + "/QuvelFLV编辑器.desktop").find("Exec="), std::string::npos);
}

TEST_F(Shortcuts, AProgramRunFromTheTemporaryOrTemplatesFolderPlacesNone) {
  char temp[512] = {};
  GetTempPathA(sizeof temp, temp);
  create_shortcuts_for(std::string(temp) + "zarvcutter");
  create_shortcuts_for(home.file("Templates/zarvcutter"));
  EXPECT_TRUE(zarvtest::read_file(home.file("Desktop/QuvelFLV编辑器.desktop")).empty());
  EXPECT_TRUE(platform_shell_notices().empty());
}
