// The shell services the programs use, over the freedesktop conventions:
// shell links are per-user desktop entries (".desktop" files in place of
// ".lnk" ones), help files, web pages and mail addresses open through
// xdg-open, programs start from the program's folder. Every program is
// started with an argument vector: no text ever passes through a shell.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

struct HWND__;
using HWND = HWND__*;

// ---- the desktop's opener -------------------------------------------------------
// Starts "xdg-open target" and waits up to wait_ms for it to end: 0 when
// it was started and succeeded or still runs, its exit status when it
// failed, -1 when it could not be started. A target that begins with '-'
// is passed as "./target", so that it is never read as an option.
int platform_open_with_desktop(const char* target, int wait_ms);

// ---- programs -------------------------------------------------------------------
// Starts a program of the program's folder: the command line's first word
// (quoted when it has blanks) names it, a ".exe" ending left off; the other
// words (quotes group words) are its arguments. Above 31 when it started,
// ERROR_FILE_NOT_FOUND when there is no such program in the folder. A name
// with a folder in it is refused: only the program's own neighbours run.
UINT WinExec(LPCSTR command_line, UINT show);
// The words of a command line as WinExec reads it.
std::vector<std::string> platform_split_command_line(const char* command_line);

// ---- help ------------------------------------------------------------------------
#define HH_DISPLAY_TOPIC 0x0000u
// Opens the help file with the desktop's viewer. A missing file or a
// desktop that cannot show it is told in a message box; then null.
HWND HtmlHelpA(HWND owner, LPCSTR file, UINT command, DWORD_PTR data);

// ---- shell links ----------------------------------------------------------------------
struct GUID {
  DWORD data1;
  WORD data2, data3;
  BYTE data4[8];
};
using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID&;
using REFIID = const IID&;
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.data4[i] != b.data4[i]) return false;
  return true;
}
extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkA;
extern const IID IID_IPersistFile;
#define CLSCTX_INPROC_SERVER 0x1u
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
inline bool SUCCEEDED(HRESULT r) { return r >= 0; }
inline bool FAILED(HRESULT r) { return r < 0; }

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IUnknown() = default;
};

// A link to a program, a document or an address.
struct IShellLinkA : IUnknown {
  virtual HRESULT SetPath(LPCSTR target) = 0;
  virtual HRESULT SetArguments(LPCSTR arguments) = 0;
  virtual HRESULT SetDescription(LPCSTR name) = 0;
  // Desktop entries have no key of their own: kept, not written.
  virtual HRESULT SetHotkey(WORD hotkey) = 0;

protected:
  ~IShellLinkA() = default;
};

// Save writes the link as a desktop entry: the path's ".lnk" ending (if
// any) becomes ".desktop". Paths are UTF-8, as all text here.
struct IPersistFile : IUnknown {
  virtual HRESULT Save(LPCSTR path, BOOL remember) = 0;

protected:
  ~IPersistFile() = default;
};

// Only CLSID_ShellLink with IID_IShellLinkA or IID_IPersistFile.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

// The desktop entry's text for a link (what Save writes); empty when the
// target cannot be written into one (a line break in it).
std::string platform_desktop_entry(const std::string& name, const std::string& target, const std::string& arguments);

// ---- change notification -------------------------------------------------------------
#define SHCNE_CREATE 0x00000002
#define SHCNE_MKDIR 0x00000008
#define SHCNE_UPDATEDIR 0x00001000
#define SHCNE_INTERRUPT 0x80000000
#define SHCNF_PATH 0x0001u
#define SHCNF_FLUSH 0x1000u
// The desktops watch their folders themselves; a folder that is told of
// (SHCNE_UPDATEDIR) gets its modification time renewed, so that menus
// rescan it. Every notice is kept for the tests.
void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2);
struct shell_notice {
  LONG event;
  std::string path;
};
std::vector<shell_notice> platform_shell_notices();
void platform_clear_shell_notices();
