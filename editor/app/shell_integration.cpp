/*
 * Creates the program's desktop and menu links, announces them to the shell and opens the help
 * file. create_shortcuts hands the running program's path to create_shortcuts_for, which reads the
 * shared folders from the registry, returns before changing anything when one is unusable, then
 * makes the links through make_and_tell. Links are requested under a .lnk name but looked up and
 * announced as .desktop files. Joined paths rely on folder_of dropping the last slash, since the
 * name constants begin with one.
 */
#include "app/shell_integration.h"

#include "app/main_dialog.h"

#include "platform/kernel.h"
#include "platform/shell.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* SHELL_FOLDERS = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The high byte 0x03 is Shift (1) plus Control (2); the low byte 0x52 is the letter R.
constexpr WORD LINK_HOTKEY = 0x0352;  // Ctrl+Shift+R

std::string running_program() {
  char path[1024] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

// "/opt/app/editor" gives "/opt/app"; a bare name gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// The file a link is saved as (the platform's links are desktop entries).
std::string saved_link(const std::string& link) {
  // The length test must come first: for a shorter string size() - 4 would wrap and compare would
  // throw.
  return link.size() > 4 && link.compare(link.size() - 4, 4, ".lnk") == 0 ? link.substr(0, link.size() - 4) + ".desktop"
                                                                          : link;
}

bool exists(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

void make_and_tell(const std::string& target, const std::string& link) {
  if (shell_make_link(target.c_str(), link.c_str()) == 1)
    shell_notify(SHCNE_CREATE | SHCNE_INTERRUPT, saved_link(link));
}

}  // namespace

int regkey::open(const char* subkey) {
  HKEY opened = nullptr;
  // The subkey is opened relative to current_, so the parent is closed after that; on failure the
  // current key stays open and usable.
  if (RegOpenKeyExA(current_, subkey, 0, KEY_ALL_ACCESS, &opened) != LONG(ERROR_SUCCESS)) return 0;
  close();
  current_ = opened;
  owned_ = true;
  return 1;
}

int regkey::read_string(const char* name, CString& out) {
  char data[200] = {};
  // One byte is held back so the zeroed buffer stays terminated even if the stored value is not. A
  // value over 199 bytes fails the query and leaves out untouched.
  DWORD size = sizeof data - 1, type = 0;
  if (RegQueryValueExA(current_, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != LONG(ERROR_SUCCESS))
    return 0;
  out = data;
  return 1;
}

void regkey::close() {
  // The root key passed to the constructor is not owned and so is not closed here.
  if (owned_) RegCloseKey(current_);
  owned_ = false;
}

int shell_make_link(const char* target, const char* link_path) {
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    CoUninitialize();
    return 0;
  }
  link->SetPath(target);
  link->SetHotkey(LINK_HOTKEY);
  IPersistFile* file = nullptr;
  int saved = 0;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(link_path, TRUE)) ? 1 : 0;
    file->Release();
  }
  // Both interfaces are released before CoUninitialize, which may unload the code behind them.
  link->Release();
  CoUninitialize();
  return saved;
}

void shell_notify(long event, const std::string& path) {
  SHChangeNotify(LONG(event), SHCNF_PATH | SHCNF_FLUSH, path.c_str(), nullptr);
  SHChangeNotify(SHCNE_UPDATEDIR | SHCNE_INTERRUPT, SHCNF_PATH | SHCNF_FLUSH, folder_of(path).c_str(), nullptr);
}

void create_shortcuts() { create_shortcuts_for(running_program()); }

void create_shortcuts_for(const std::string& program) {
  const std::string help = folder_of(program) + HELP_FILE_NAME;
  char temp[1024] = {};
  GetTempPathA(sizeof temp, temp);
  std::string temp_folder = temp;
  while (temp_folder.size() > 1 && temp_folder.back() == '/') temp_folder.pop_back();

  regkey key(HKEY_LOCAL_MACHINE);
  if (!key.open(SHELL_FOLDERS)) return;
  CString templates, desktop, programs;
  key.read_string("Common Templates", templates);
  // A missing value leaves the string empty. An empty string is found in any path, so the template
  // test below would match every program.
  if (templates.GetLength() <= 3) return;
  // A program run from a template or temporary folder is not installed.
  if (program.find(templates.c_str()) != std::string::npos ||
      (temp_folder.size() > 3 && program.find(temp_folder) != std::string::npos))
    return;
  key.read_string("Common Desktop", desktop);
  key.read_string("Common Programs", programs);
  key.close();
  if (desktop.GetLength() <= 3 || programs.GetLength() <= 3) return;

  const std::string folder = std::string(programs.c_str()) + SHORTCUT_FOLDER;
  // An existing folder makes this call fail, which skips just the notice; the links are still
  // made.
  if (CreateDirectoryA(folder.c_str(), nullptr)) shell_notify(SHCNE_MKDIR | SHCNE_INTERRUPT, folder);

  make_and_tell(program, std::string(desktop.c_str()) + SHORTCUT_PROGRAM);
  make_and_tell(program, folder + SHORTCUT_PROGRAM);
  make_and_tell(help, folder + SHORTCUT_HELP);
  // The links a user may have edited are made only when they are missing.
  const std::pair<const char*, const char*> web[] = {
      {MAKER_WEB_URL, SHORTCUT_WEB}, {MAKER_MAIL_URL, SHORTCUT_MAIL}, {MAKER_FORUM_URL, SHORTCUT_FORUM}};
  for (auto [url, name] : web)
    if (!exists(saved_link(folder + name))) make_and_tell(url, folder + name);
}

void open_help() {
  const std::string path = folder_of(running_program()) + HELP_FILE_NAME;
  HtmlHelpA(nullptr, path.c_str(), HH_DISPLAY_TOPIC, 0);
}
