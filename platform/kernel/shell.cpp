// Shell services over the freedesktop conventions: xdg-open, desktop
// entries, programs of the program's folder. Programs start through
// posix_spawn with an argument vector; no shell reads any of the text.
#include "platform/shell.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

// Starts programs, opens documents, writes desktop entries and records change notices in place of
// the Windows shell calls. Launches go through spawn; the child is then either waited for briefly
// or handed to reap_later, so that it does not stay a zombie. A link goes from CoCreateInstance
// through its setters to Save, which gets the text from platform_desktop_entry and moves it into
// place with a rename. Notices gather in a list under a mutex until they are cleared.
extern char** environ;

namespace {

// Starts argv[0] (searched on PATH when `search`), -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& args, bool search) {
  std::vector<char*> argv;
  // posix_spawn takes char* but leaves the strings unchanged. The pointers stay valid because args
  // outlives the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Both calls return an error number rather than set errno, so a nonzero r is the failure test.
  const int r = search ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  return r == 0 ? pid : -1;
}

// The child is reaped in the background once the caller stops waiting.
void reap_later(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

// Returns the opener's exit status if it ends within wait_ms, 1 if a signal ended it, and 0 if it
// is still running at the deadline; -1 means no target or no start. A wait_ms of 0 checks once and
// goes on.
int platform_open_with_desktop(const char* target, int wait_ms) {
  if (target == nullptr || *target == 0) return -1;
  std::string t = target;
  // xdg-open would read a leading dash as an option; "-a.pdf" becomes "./-a.pdf", the same file.
  if (t[0] == '-') t = "./" + t;
  const pid_t pid = spawn({"xdg-open", t}, true);
  if (pid < 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // 127 is the customary status of a child whose program could not be run, so it counts as a
      // failed start.
      if (WIFEXITED(status)) return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
      return 1;
    }
    if (done < 0 || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reap_later(pid);
  return 0;
}

// Splits at blanks outside double quotes and drops the quotes, so a "b c"d gives the words a and b
// cd. in_word is kept apart from word so that "" still yields an empty word. A backslash is an
// ordinary character, and an unclosed quote runs to the end of the line.
std::vector<std::string> platform_split_command_line(const char* command_line) {
  std::vector<std::string> words;
  if (command_line == nullptr) return words;
  std::string word;
  bool in_word = false, quoted = false;
  for (const char* p = command_line; *p != 0; ++p) {
    const char c = *p;
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// Runs only a regular executable file found by plain name in the program's folder; PATH is not
// searched and a name with a separator is refused. "Tool.EXE -v" starts Tool with the argument -v.
// Win32 callers take a result above 31 as success, hence the 33.
UINT WinExec(LPCSTR command_line, UINT) {
  std::vector<std::string> words = platform_split_command_line(command_line);
  if (words.empty()) return ERROR_FILE_NOT_FOUND;
  std::string name = words[0];
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
    return ERROR_FILE_NOT_FOUND;
  // The size must exceed 4 so that a bare ".exe" does not become an empty name, which would point
  // at the folder itself.
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
  const std::string program = platform_program_dir() + "/" + name;
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0)
    return ERROR_FILE_NOT_FOUND;
  words[0] = program;
  const pid_t pid = spawn(words, false);
  if (pid < 0) return ERROR_FILE_NOT_FOUND;
  reap_later(pid);
  return 33;
}

HWND HtmlHelpA(HWND owner, LPCSTR file, UINT, DWORD_PTR) {
  char text[1200];
  struct stat st {};
  if (file == nullptr || ::stat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::snprintf(text, sizeof text, "找不到帮助文件%s", file == nullptr ? "" : file);
    MessageBoxA(owner, text, "帮助", MB_OK | MB_ICONWARNING);
    return nullptr;
  }
  // Three seconds give a failing xdg-open time to report its status; one that is still running by
  // then counts as success.
  if (platform_open_with_desktop(file, 3000) != 0) {
    std::snprintf(text, sizeof text, "没有能显示帮助文件%s的程序（xdg-open）", file);
    MessageBoxA(owner, text, "帮助", MB_OK | MB_ICONWARNING);
    return nullptr;
  }
  // No window of ours shows the help: the owner (or a token) stands for it.
  return owner != nullptr ? owner : reinterpret_cast<HWND>(std::uintptr_t(1));
}

// ---- desktop entries ---------------------------------------------------------------------

namespace {

// A word of an Exec line: quoted, with the characters that the quoting
// rules and the string escapes reserve escaped; '%' doubled.
std::string exec_word(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // A single % begins a field code in an Exec value, so 50% has to be written 50%%.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The value is a string of the entry: its backslashes are escaped once more.
  std::string value;
  // Both passes together turn a$b into "a\\$b", and one backslash of the word into four.
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

bool address(const std::string& target) {
  for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
    if (target.rfind(scheme, 0) == 0) return true;
  return false;
}

// The regular-file test matters because access with X_OK also succeeds on a directory that may be
// searched.
bool runnable(const std::string& target) {
  struct stat st {};
  return ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(target.c_str(), X_OK) == 0;
}

}  // namespace

// Returns an empty string when an input holds a line break, since the rest would become a line of
// its own in the entry; Save takes that as failure. The target chooses the form: an address gives
// a Link, an executable file an Application, and anything else is opened with xdg-open. The
// arguments are used only for an executable.
std::string platform_desktop_entry(const std::string& name, const std::string& target, const std::string& arguments) {
  for (const std::string* s : {&name, &target, &arguments})
    if (s->find_first_of("\r\n") != std::string::npos) return {};
  std::string entry = "[Desktop Entry]\nVersion=1.0\nName=" + name + "\n";
  if (address(target)) return entry + "Type=Link\nURL=" + target + "\n";
  entry += "Type=Application\nTerminal=false\n";
  std::string exec;
  if (runnable(target)) {
    exec = exec_word(target);
    for (const std::string& a : platform_split_command_line(arguments.c_str())) exec += " " + exec_word(a);
  } else {
    exec = exec_word("xdg-open") + " " + exec_word(target);  // a document: the desktop's viewer
  }
  return entry + "Exec=" + exec + "\n";
}

namespace {

// Defined ahead of the class that compares against them. The public CLSID and IID constants
// further down are copies, so both sets agree.
const GUID CLSID_SHELL_LINK_VALUE{0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_SHELL_LINK_VALUE{0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_PERSIST_FILE_VALUE{0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// One object behind two interfaces with a single reference count. It starts with one reference for
// its creator and deletes itself at the last Release; the private destructor rules out stack
// objects and outside deletes. The count is not atomic, so an object must stay with one thread at
// a time. The setters only store values, and nothing reaches the disk before Save.
class shell_link final : public IShellLinkA, public IPersistFile {
public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_FAIL;
    // The casts matter: the two interfaces are separate base subobjects with different addresses.
    if (iid == IID_SHELL_LINK_VALUE)
      *out = static_cast<IShellLinkA*>(this);
    else if (iid == IID_PERSIST_FILE_VALUE)
      *out = static_cast<IPersistFile*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    ++references_;
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetPath(LPCSTR target) override { return set(target_, target); }
  HRESULT SetArguments(LPCSTR arguments) override { return set(arguments_, arguments); }
  HRESULT SetDescription(LPCSTR name) override { return set(name_, name); }
  HRESULT SetHotkey(WORD hotkey) override {
    hotkey_ = hotkey;
    return S_OK;
  }

  // Saving to "dir/Note.lnk" writes "dir/Note.desktop", named Note unless a description was set. A
  // target must have been set first. The temporary file lies in the same folder so that the rename
  // stays on one file system and replaces an old entry in one step.
  HRESULT Save(LPCSTR path, BOOL) override {
    if (path == nullptr || target_.empty()) return E_FAIL;
    std::string file = path;
    if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".lnk") == 0) file.resize(file.size() - 4);
    const std::size_t slash = file.find_last_of('/');
    const std::string name = name_.empty() ? file.substr(slash == std::string::npos ? 0 : slash + 1) : name_;
    file += ".desktop";
    const std::string entry = platform_desktop_entry(name, target_, arguments_);
    if (entry.empty()) return E_FAIL;
    // Written beside the entry first, so that a failed save keeps the old one whole.
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    const std::string temp = platform_make_temp_file(folder.c_str(), ".zarvlink");
    if (temp.empty()) return E_FAIL;
    bool ok = false;
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << entry;
      // Flushing before the state is read lets a write error, such as a full disk, show in ok. The
      // end of the block then closes the file before it is renamed.
      out.flush();
      ok = bool(out);
    }
    // Launchers on a desktop are run only when they are executable.
    ok = ok && ::chmod(temp.c_str(), 0755) == 0 && std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok ? S_OK : E_FAIL;
  }

private:
  ~shell_link() = default;
  static HRESULT set(std::string& field, LPCSTR value) {
    field = value == nullptr ? "" : value;
    return S_OK;
  }

  ULONG references_ = 1;
  std::string target_, arguments_, name_;
  WORD hotkey_ = 0;
};

std::mutex notices_mutex;
std::vector<shell_notice> notices;

}  // namespace

const CLSID CLSID_ShellLink = CLSID_SHELL_LINK_VALUE;
const IID IID_IShellLinkA = IID_SHELL_LINK_VALUE;
const IID IID_IPersistFile = IID_PERSIST_FILE_VALUE;

HRESULT CoInitialize(void*) { return S_OK; }
void CoUninitialize() {}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown*, DWORD, REFIID iid, void** out) {
  if (out == nullptr) return E_FAIL;
  *out = nullptr;
  if (!(clsid == CLSID_ShellLink)) return REGDB_E_CLASSNOTREG;
  // The new object holds its creator's reference. QueryInterface adds the caller's and Release
  // drops the first, leaving a count of 1; for an unsupported interface the count falls to 0 and
  // the object is freed.
  auto* link = new shell_link;
  const HRESULT r = static_cast<IShellLinkA*>(link)->QueryInterface(iid, out);
  static_cast<IShellLinkA*>(link)->Release();
  return r;
}

void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID) {
  if ((flags & SHCNF_PATH) == 0 || item1 == nullptr) return;
  const std::string path = static_cast<const char*>(item1);
  // Null times set the folder's access and modification times to now, which shows a change to
  // programs watching it. A failure is ignored and the notice is recorded all the same.
  if ((event & SHCNE_UPDATEDIR) != 0) ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
  std::lock_guard lock(notices_mutex);
  notices.push_back({event, path});
}

// Returns a copy made under the lock, so the caller can walk it while other threads add notices.
std::vector<shell_notice> platform_shell_notices() {
  std::lock_guard lock(notices_mutex);
  return notices;
}

void platform_clear_shell_notices() {
  std::lock_guard lock(notices_mutex);
  notices.clear();
}
