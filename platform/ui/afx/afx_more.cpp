// The rest of the MFC-shaped classes: menus' wrappers, the list control's
// header and texts, and CFileFind.
#include "platform/afxwin.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// A temporary menu wrapper does not destroy its menu.
struct temporary_menu : CMenu {
  ~temporary_menu() override { m_hMenu = nullptr; }
};

}  // namespace

CMenu* CMenu::FromHandle(HMENU menu) {
  // A handle that is no longer a menu gives null, even if a wrapper for it is still in the table.
  if (menu == nullptr || !::IsMenu(menu)) return nullptr;
  static std::mutex mutex;
  // Entries are not removed, so a returned pointer stays valid for the life of the process, and a
  // reused handle value gets the same wrapper again.
  static auto* wrappers = new std::unordered_map<HMENU, std::unique_ptr<temporary_menu>>;
  std::lock_guard lock(mutex);
  auto& slot = (*wrappers)[menu];
  if (!slot) {
    slot = std::make_unique<temporary_menu>();
    slot->m_hMenu = menu;
  }
  return slot.get();
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  if (header == nullptr) return nullptr;
  // A header the program has wrapped itself is preferred, so its own class is returned.
  if (auto* own = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(header))) return own;
  // Otherwise one member wrapper serves all calls and is pointed at the current header each time;
  // the list keeps it, so callers must not delete it.
  header_wrapper_.m_hWnd = header;
  return &header_wrapper_;
}

CString CListCtrl::GetItemText(int index, int sub) const {
  // Long texts: grow until the text fits.
  for (int size = 256;; size *= 4) {
    CString out;
    LVITEMA item;
    item.iSubItem = sub;
    item.pszText = out.GetBufferSetLength(size);
    item.cchTextMax = size;
    int n = int(SendMessage(LVM_GETITEMTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
    out.ReleaseBuffer(n);
    // A text that fills the buffer may have been cut, so it is read again with four times the
    // room: 255 characters in 256 bytes lead to a second try with 1024. The size limit ends the
    // loop after the try with 4194304 bytes.
    if (n < size - 1 || size > (1 << 20)) return out;
  }
}

BOOL CFileFind::FindFile(LPCSTR pattern) {
  Close();
  std::string p = pattern == nullptr ? "./*" : pattern;
  auto slash = p.rfind('/');
  root_ = slash == std::string::npos ? "." : p.substr(0, slash);
  find_ = ::FindFirstFileA(p.c_str(), &next_);
  has_next_ = find_ != INVALID_HANDLE_VALUE;
  // Null is this class's mark for no open search, which Close and FindNextFile test.
  if (!has_next_) find_ = nullptr;
  return has_next_ ? TRUE : FALSE;
}

// Works one entry ahead: FindFile has already read the first into next_, so this must be called
// once before the file's data is used. The result tells whether another entry follows. With files
// a and b, the first call makes a current and returns TRUE, the second makes b current and returns
// FALSE, so the caller must still handle the file that comes with FALSE.
BOOL CFileFind::FindNextFile() {
  if (!has_next_) return FALSE;
  current_ = next_;
  has_next_ = find_ != nullptr && ::FindNextFileA(find_, &next_);
  return has_next_ ? TRUE : FALSE;
}

// Leaves current_ and root_ alone, so the path of the last file can still be read.
void CFileFind::Close() {
  if (find_ != nullptr) ::FindClose(find_);
  find_ = nullptr;
  has_next_ = false;
}

CString CFileFind::GetFilePath() const { return CString(root_ + "/" + current_.cFileName); }

BOOL CFileFind::IsDots() const {
  std::string name = current_.cFileName;
  return IsDirectory() && (name == "." || name == "..");
}
