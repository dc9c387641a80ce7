// The editor's place in the desktop: its help file, and the shortcuts that
// every start refreshes (the program and its help in the user's
// applications folder and on the desktop, and three web links that a user
// may edit or delete and gets back once deleted).
#pragma once

#include "platform/afxstr.h"
#include "platform/winreg.h"

#include <string>

// The folder and the shortcut names as the desktop shows them.
inline constexpr const char* SHORTCUT_FOLDER = "/TarnoQuvel多媒体软件";
inline constexpr const char* SHORTCUT_PROGRAM = "/QuvelFLV编辑器.lnk";
inline constexpr const char* SHORTCUT_HELP = "/QuvelFLV编辑器使用帮助.lnk";
inline constexpr const char* SHORTCUT_WEB = "/访问TarnoQuvel网站.lnk";
inline constexpr const char* SHORTCUT_MAIL = "/反馈产品问题.lnk";
inline constexpr const char* SHORTCUT_FORUM = "/TarnoQuvel多媒体论坛.lnk";
inline constexpr const char* HELP_FILE_NAME = "/zarvcutter.chm";

// A registry key being read: it starts at a root key and goes down.
class regkey {
public:
  explicit regkey(HKEY root) : current_(root) {}
  virtual ~regkey() { close(); }
  regkey(const regkey&) = delete;
  regkey& operator=(const regkey&) = delete;

  // 1 when the subkey below the current key opened (it becomes current), else 0.
  int open(const char* subkey);
  // 1 and the value, else 0.
  int read_string(const char* name, CString& out);
  void close();

private:
  HKEY current_;
  bool owned_ = false;
};

// 1 when the shortcut to target was saved at link_path, else 0.
int shell_make_link(const char* target, const char* link_path);
// Tells the shell about the new item and about its folder.
void shell_notify(long event, const std::string& path);

// The shortcuts of the running program; every failure skips its step.
void create_shortcuts();
// The same for the program at `program` (its help file beside it).
void create_shortcuts_for(const std::string& program);
// The help file beside the program, with the desktop's viewer (the Help button).
void open_help();
