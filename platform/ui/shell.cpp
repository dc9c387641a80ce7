// The bell and the shell's "open" verb, over Qt's desktop services.
#include "platform/winuser.h"

#include "ui_thread.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdint>
#include <cstring>

namespace {

HINSTANCE shell_result(std::intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

constexpr std::intptr_t OPENED = 42;  // any value above 32 means success

}  // namespace

BOOL MessageBeep(UINT) {
  if (QApplication::instance() != nullptr && ui_detail::on_ui_thread()) QApplication::beep();
  return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (file == nullptr || *file == 0) return shell_result(SE_ERR_FNF);
  if (verb != nullptr && std::strcmp(verb, "open") != 0) return shell_result(SE_ERR_NOASSOC);
  if (QGuiApplication::instance() == nullptr || !ui_detail::on_ui_thread()) return shell_result(SE_ERR_NOASSOC);
  // An address or a path as the user would type it: "www.x.com", "mailto:...", "/home/x/a.txt".
  const QUrl url = QUrl::fromUserInput(QString::fromUtf8(file), QString(), QUrl::AssumeLocalFile);
  if (!url.isValid()) return shell_result(SE_ERR_NOASSOC);
  return shell_result(QDesktopServices::openUrl(url) ? OPENED : SE_ERR_NOASSOC);
}
