// The shell services: registry shell folders from the XDG folders, desktop
// entries for shell links, the desktop's opener and the program starter,
// each with a stand-in for xdg-open that records its arguments.
#include "platform/kernel.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/winreg.h"

#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened reads as an empty string, so a missing record fails a comparison
// instead of stopping the test.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_executable(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before anyone can run it.
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), 0755);
}

// An environment variable set for one test.
class scoped_env {
public:
  scoped_env(const char* name, const std::string& value) : name_(name) {
    // The old value is copied because setenv may invalidate the pointer that getenv gave. had_
    // tells a variable that was unset from one that was empty, so the destructor can restore
    // either state.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~scoped_env() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Gives the folder or a marker in angle brackets, which tells a key that does not open from a key
// without this value.
std::string shell_folder(HKEY root, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_ALL_ACCESS,
                    &key) != LONG(ERROR_SUCCESS))
    return "<no key>";
  char data[200] = {};
  // Goes in as the room in data and comes back as the bytes stored, with the terminating zero
  // counted, as checked below.
  DWORD size = sizeof data, type = 0;
  const LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (r != LONG(ERROR_SUCCESS)) return "<no value>";
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, std::string(data).size() + 1);
  return data;
}

}  // namespace

TEST(Registry, ShellFoldersAreTheUsersXdgFolders) {
  zarvtest::temp_dir home;
  scoped_env h("HOME", home.path());
  scoped_env config("XDG_CONFIG_HOME", home.file("cfg"));
  // The trailing slash must not be doubled in ".../data/applications".
  scoped_env data("XDG_DATA_HOME", home.file("data/"));
  ::mkdir(home.file("cfg").c_str(), 0700);
  // Covers both forms of an entry: one relative to $HOME, which must be expanded, and an absolute
  // one, whose closing slash is dropped.
  std::ofstream(home.file("cfg/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                    "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                                                    "XDG_TEMPLATES_DIR=\"/srv/templates/\"\n";
  // Both roots give the same answers, and the "Common" names lead to the user's own folders too.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    EXPECT_EQ(shell_folder(root, "Common Desktop"), home.path() + "/桌面");
    EXPECT_EQ(shell_folder(root, "Desktop"), home.path() + "/桌面");
    EXPECT_EQ(shell_folder(root, "Common Programs"), home.path() + "/data/applications");
    EXPECT_EQ(shell_folder(root, "Common Templates"), "/srv/templates");
    EXPECT_EQ(shell_folder(root, "Common Startup"), "<no value>");
  }
  EXPECT_EQ(shell_folder(HKEY_CLASSES_ROOT, "Desktop"), "<no key>");
}

TEST(Registry, FoldersWithoutSettingsAndKeysStepByStep) {
  zarvtest::temp_dir home;
  scoped_env h("HOME", home.path());
  scoped_env config("XDG_CONFIG_HOME", home.file("nothing"));
  // The XDG rules say that a relative path here is to be ignored, so the applications folder falls
  // back to .local/share under HOME.
  scoped_env data("XDG_DATA_HOME", "relative/is/ignored");
  EXPECT_EQ(platform_xdg_folder(xdg_folder::desktop), home.path() + "/Desktop");
  EXPECT_EQ(platform_xdg_folder(xdg_folder::templates), home.path() + "/Templates");
  EXPECT_EQ(platform_xdg_folder(xdg_folder::applications), home.path() + "/.local/share/applications");

  HKEY software = nullptr, folders = nullptr, theme = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software), LONG(ERROR_SUCCESS));
  // The subkey is resolved from the already opened "SOFTWARE" handle, and its lower-case parts
  // show that key names compare without case.
  ASSERT_EQ(
      RegOpenKeyExA(software, "microsoft\\windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ, &folders),
      LONG(ERROR_SUCCESS));
  char small[4];
  DWORD size = sizeof small;
  // Four bytes cannot hold the path: the call reports ERROR_MORE_DATA and sets size to the bytes
  // needed, so that a caller can try again with enough room.
  EXPECT_EQ(RegQueryValueExA(folders, "Desktop", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            LONG(ERROR_MORE_DATA));
  EXPECT_EQ(size, (home.path() + "/Desktop").size() + 1);
  EXPECT_EQ(RegOpenKeyExA(software, "Microsoft\\Windows\\CurrentVersion\\Themes", 0, KEY_READ, &theme),
            LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(theme, nullptr);
  EXPECT_EQ(RegCloseKey(folders), LONG(ERROR_SUCCESS));
  // A handle is good for one close; the second is reported as invalid.
  EXPECT_EQ(RegCloseKey(folders), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(software), LONG(ERROR_SUCCESS));
}

namespace {

// Saves a link through the shell-link interfaces, as a program does.
bool save_link(const std::string& target, const std::string& link_path) {
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return false;
  // The result is not looked at here, so a target that cannot be used has to show in the steps
  // that make up ok.
  link->SetPath(target.c_str());
  link->SetHotkey(0x0352);
  IPersistFile* file = nullptr;
  // Save runs only if QueryInterface succeeded. file is then a second reference to release besides
  // link; otherwise it stays null and is skipped.
  const bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                  SUCCEEDED(file->Save(link_path.c_str(), TRUE));
  if (file != nullptr) file->Release();
  link->Release();
  return ok;
}

}  // namespace

TEST(ShellLinks, AreDesktopEntriesOfTheTargetsKind) {
  zarvtest::temp_dir dir;
  // The blank, the dollar sign and the quotes all need care in an Exec line. The ".lnk" path given
  // to Save ends up as a ".desktop" file.
  const std::string program = dir.file("my $prog \"x\"");
  write_executable(program, "#!/bin/sh\n");
  const std::string help = dir.file("help 100%.chm");
  std::ofstream(help) << "help";

  ASSERT_TRUE(save_link(program, dir.file("QuvelFLV编辑器.lnk")));
  const std::string app = read(dir.file("QuvelFLV编辑器.desktop"));
  EXPECT_NE(app.find("Type=Application\n"), std::string::npos) << app;
  EXPECT_NE(app.find("Name=QuvelFLV编辑器\n"), std::string::npos) << app;
  // Quoted as the Exec rules want: \", \$ inside the quotes, each backslash doubled in the value.
  const std::string quoted = "\"" + dir.path() + "/my \\\\$prog \\\\\"x\\\\\"\"";
  EXPECT_NE(app.find("Exec=" + quoted + "\n"), std::string::npos) << app;
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("QuvelFLV编辑器.desktop").c_str(), &st), 0);
  // Some desktops start an entry only if it is marked executable.
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  ASSERT_TRUE(save_link(help, dir.file("使用帮助.lnk")));
  const std::string doc = read(dir.file("使用帮助.desktop"));
  // This file is not executable, so the entry hands it to xdg-open. The percent sign is doubled
  // because a single one begins a field code in Exec.
  EXPECT_NE(doc.find("Exec=\"xdg-open\" \"" + dir.path() + "/help 100%%.chm\"\n"), std::string::npos) << doc;

  ASSERT_TRUE(save_link("mailto:support@zarvcutter.example", dir.file("反馈.lnk")));
  EXPECT_EQ(read(dir.file("反馈.desktop")),
            "[Desktop Entry]\nVersion=1.0\nName=反馈\nType=Link\nURL=mailto:support@zarvcutter.example\n");

  // A line break could add lines of its own to the entry: refused.
  EXPECT_FALSE(save_link("https://x.example/\nExec=evil", dir.file("bad.lnk")));
  EXPECT_FALSE(std::ifstream(dir.file("bad.desktop")).good());
  // Only shell links can be made.
  void* other = nullptr;
  // An interface id serves as a class id that names no class.
  EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &other),
            REGDB_E_CLASSNOTREG);
}

TEST(ShellLinks, ChangeNoticesRenewTheFolderAndAreKept) {
  zarvtest::temp_dir dir;
  // Notices are kept for the whole process, so earlier ones must go before the count of two can
  // hold.
  platform_clear_shell_notices();
  // Sets the folder's times to 1000 seconds after the epoch, so that any renewal shows as a later
  // time.
  struct timespec old_times[2] = {{1000, 0}, {1000, 0}};
  ::utimensat(AT_FDCWD, dir.path().c_str(), old_times, 0);
  // No file a.desktop is made, so the folder's new time cannot come from creating one; it has to
  // come from the notices.
  SHChangeNotify(SHCNE_CREATE | SHCNE_INTERRUPT, SHCNF_PATH | SHCNF_FLUSH, dir.file("a.desktop").c_str(), nullptr);
  SHChangeNotify(SHCNE_UPDATEDIR | SHCNE_INTERRUPT, SHCNF_PATH | SHCNF_FLUSH, dir.path().c_str(), nullptr);
  const std::vector<shell_notice> notices = platform_shell_notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].path, dir.file("a.desktop"));
  EXPECT_EQ(notices[1].event, LONG(SHCNE_UPDATEDIR | SHCNE_INTERRUPT));
  struct stat st {};
  ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1000);
}

namespace {

// A PATH whose xdg-open writes its arguments, one a line, to `record` and
// ends with `status`.
class fake_opener {
public:
  // dir_ is declared before path_ because path_ is built from it. The folder goes in front of the
  // old PATH, so this xdg-open is found first while other programs can still be found.
  explicit fake_opener(int status)
      : path_("PATH", dir_.path() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")) {
    // The script opens its record with ">", so args() shows the latest run only.
    write_executable(dir_.file("xdg-open"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                record() + "'\nexit " + std::to_string(status) + "\n");
  }
  std::string record() const { return dir_.file("args"); }
  std::string args() const { return read(record()); }

private:
  zarvtest::temp_dir dir_;
  scoped_env path_;
};

}  // namespace

TEST(DesktopOpener, GetsTheTargetAsOneArgumentWithoutAShell) {
  fake_opener opener(0);
  // The $(...) and the semicolon must arrive as plain text; a shell in between would have expanded
  // or split them.
  EXPECT_EQ(platform_open_with_desktop("https://x.example/?a=1&b=$(touch /tmp/zarv_pwned); ls", 5000), 0);
  EXPECT_EQ(opener.args(), "https://x.example/?a=1&b=$(touch /tmp/zarv_pwned); ls\n");
  EXPECT_EQ(platform_open_with_desktop("--help", 5000), 0);
  // A target that begins with a dash would be taken for an option, so it is passed on as a path
  // with "./" in front.
  EXPECT_EQ(opener.args(), "./--help\n");
}

TEST(DesktopOpener, HelpThatNothingCanShowIsToldInAMessage) {
  zarvtest::temp_dir dir;
  const std::string help = dir.file("zarvcutter.chm");
  std::ofstream(help) << "help";
  msgbox_record::clear();
  {
    fake_opener opener(3);  // xdg-open: no application for the file
    EXPECT_EQ(HtmlHelpA(nullptr, help.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(opener.args(), help + "\n");
  }
  {
    // An opener that succeeds gives a non-null result and adds no message, which is why only two
    // are counted below: one for status 3 and one for the missing file.
    fake_opener opener(0);
    EXPECT_NE(HtmlHelpA(nullptr, help.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  }
  EXPECT_EQ(HtmlHelpA(nullptr, dir.file("missing.chm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  const auto shown = msgbox_record::shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "没有能显示帮助文件" + help + "的程序（xdg-open）");
  EXPECT_EQ(shown[1].text, "找不到帮助文件" + dir.file("missing.chm"));
  EXPECT_EQ(shown[1].type & MB_ICONWARNING, MB_ICONWARNING);
}

TEST(WinExec, StartsOnlyAProgramOfTheProgramsFolder) {
  // Quotes hold blanks together and are removed, "" stays as an empty argument, and a run of
  // blanks separates only once.
  EXPECT_EQ(platform_split_command_line("zarvviewer.exe \"/a b/c.flv\" x  \"\" y"),
            (std::vector<std::string>{"zarvviewer.exe", "/a b/c.flv", "x", "", "y"}));
  zarvtest::temp_dir dir;
  const std::string record = dir.file("args");
  const std::string name = "zarv_winexec_probe";
  // The probe has to lie in the real program folder, the one WinExec looks in, so it is removed
  // again below.
  const std::string program = platform_program_dir() + "/" + name;
  // The program runs on its own, however slowly a loaded machine starts it:
  // its record appears whole (written aside, then renamed).
  write_executable(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                ".part' && mv '" + record + ".part' '" + record + "'\n");
  // The ".exe" is dropped to find the probe, and the quoted path must reach it as one argument
  // with its semicolon and $(x) untouched.
  const std::string line = name + ".exe \"" + dir.file("a;b $(x).flv") + "\"";
  // WinExec reports success with a value above 31; error codes such as ERROR_FILE_NOT_FOUND, which
  // is 2, lie below.
  EXPECT_GT(WinExec(line.c_str(), 1), 31u);
  // The unsigned difference stays right even if the tick count wraps. After 60 seconds the wait
  // gives up, and the missing record then reads as empty and fails the comparison.
  const DWORD start = GetTickCount();
  while (!std::filesystem::exists(record) && GetTickCount() - start < 60000) Sleep(10);
  EXPECT_EQ(read(record), dir.file("a;b $(x).flv") + "\n");
  std::remove(program.c_str());
  // The line that worked before now fails, because the probe is gone.
  EXPECT_EQ(WinExec(line.c_str(), 1), ERROR_FILE_NOT_FOUND);
  // Names with a folder in them are refused, even for a program that exists, and so is an empty
  // line.
  EXPECT_EQ(WinExec("/bin/sh -c true", 1), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("../bin/sh", 1), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("", 1), ERROR_FILE_NOT_FOUND);
}
