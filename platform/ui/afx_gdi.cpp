// The GDI wrapper classes: CGdiObject and its kinds, CDC and the window DCs.
#include "platform/afxwin.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Wrappers of handles that no C++ object owns ("temporary objects"): one
// per handle, dropped when that handle is deleted through a wrapper or when
// the table grows large (the oldest handles are then long gone).
template <class Handle, class Wrapper>
class wrapper_table {
public:
  // The pointer stays valid until forget is called for the handle; the table keeps ownership, so
  // callers must not delete it.
  Wrapper* get(Handle h) {
    if (h == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    auto& slot = wrappers_[h];
    if (!slot) {
      slot = std::make_unique<Wrapper>();
      attach(*slot, h);
    }
    return slot.get();
  }
  void forget(Handle h) {
    std::lock_guard lock(mutex_);
    // Destroys the wrapper while the mutex is held, so its destructor must not come back to this
    // table.
    wrappers_.erase(h);
  }

private:
  // Sets the member directly, since the wrapper only refers to the handle and does not own it.
  static void attach(CGdiObject& w, HGDIOBJ h) { w.m_hObject = h; }
  static void attach(CDC& w, HDC h) { w.m_hDC = h; }
  std::mutex mutex_;
  std::unordered_map<Handle, std::unique_ptr<Wrapper>> wrappers_;
};

// A temporary wrapper must not delete its handle when it goes.
struct temporary_gdi : CGdiObject {
  // With a null handle the base destructor's DeleteObject returns at once, so it neither deletes
  // the object nor locks the table a second time.
  ~temporary_gdi() override { m_hObject = nullptr; }
};
struct temporary_dc : CDC {
  ~temporary_dc() override { m_hDC = nullptr; }
};

wrapper_table<HGDIOBJ, temporary_gdi>& gdi_wrappers() {
  // Never freed, so wrappers destroyed during static destruction still find the table.
  static auto* t = new wrapper_table<HGDIOBJ, temporary_gdi>;
  return *t;
}

wrapper_table<HDC, temporary_dc>& dc_wrappers() {
  static auto* t = new wrapper_table<HDC, temporary_dc>;
  return *t;
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  // A null handle is refused before the old object is deleted, so a failed Create call returns
  // FALSE and keeps what was there.
  if (object == nullptr) return FALSE;
  DeleteObject();
  m_hObject = object;
  return TRUE;
}

// Ownership passes to the caller, and the destructor then has nothing to delete.
HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  HGDIOBJ h = std::exchange(m_hObject, nullptr);
  // If this object is itself the table's wrapper, forget destroys it, so only the local h is used
  // afterwards.
  gdi_wrappers().forget(h);
  return ::DeleteObject(h);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return gdi_wrappers().get(object); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap != nullptr && Attach(reinterpret_cast<HGDIOBJ>(::CreatePatternBrush(*bitmap)));
}

BOOL CFont::CreatePointFont(int tenths_of_point, LPCSTR face, CDC* dc) {
  return Attach(reinterpret_cast<HGDIOBJ>(platform_create_point_font(tenths_of_point, face, dc == nullptr ? nullptr : dc->m_hDC)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int cx, int cy) {
  return Attach(reinterpret_cast<HGDIOBJ>(::CreateCompatibleBitmap(dc == nullptr ? nullptr : dc->m_hDC, cx, cy)));
}

CDC::~CDC() { DeleteDC(); }

BOOL CDC::Attach(HDC dc) {
  if (dc == nullptr) return FALSE;
  m_hDC = dc;
  return TRUE;
}

HDC CDC::Detach() { return std::exchange(m_hDC, nullptr); }

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  HDC h = std::exchange(m_hDC, nullptr);
  // May destroy this object when it is the table's wrapper, as in CGdiObject::DeleteObject; h is a
  // local for that reason.
  dc_wrappers().forget(h);
  return ::DeleteDC(h);
}

CDC* CDC::FromHandle(HDC dc) { return dc_wrappers().get(dc); }

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (object == nullptr) return nullptr;
  // The previous object comes back as a table wrapper, even if another C++ object owns it. Pass it
  // to SelectObject again to restore the DC.
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(m_hDC, r, b);
  ::DeleteObject(reinterpret_cast<HGDIOBJ>(b));
}

void CDC::Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right) {
  int x = r->left, y = r->top, cx = r->right - r->left, cy = r->bottom - r->top;
  // The light lines stop one pixel short, leaving the shared corners to bottom_right: in a 10 by
  // 10 box the top covers x 0 to 8 and the right edge fills column 9.
  FillSolidRect(x, y, cx - 1, 1, top_left);
  FillSolidRect(x, y, 1, cy - 1, top_left);
  FillSolidRect(x + cx - 1, y, 1, cy, bottom_right);
  FillSolidRect(x, y + cy - 1, cx, 1, bottom_right);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  dc_wrappers().forget(m_hDC);
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has finished with the DC, so the handle is cleared to keep the base destructor from
  // calling DeleteDC on it.
  m_hDC = nullptr;
}

// A null window gives the DC of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd == nullptr ? nullptr : wnd->m_hWnd) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
  dc_wrappers().forget(m_hDC);
  ::ReleaseDC(m_hWnd, m_hDC);
  // A DC from GetDC is released, not deleted; clearing the handle keeps the base destructor away
  // from it.
  m_hDC = nullptr;
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd == nullptr ? nullptr : wnd->m_hWnd) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() {
  dc_wrappers().forget(m_hDC);
  ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}

// The result is a table wrapper and has to go back through ReleaseDC, which ends both the wrapper
// and the DC's use.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) {
  if (dc == nullptr) return 0;
  // Read first, because forget may destroy dc.
  HDC h = dc->m_hDC;
  dc_wrappers().forget(h);  // deletes the wrapper, not the DC
  return ::ReleaseDC(m_hWnd, h);
}
