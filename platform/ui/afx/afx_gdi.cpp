// The GDI wrapper classes: CGdiObject and its kinds, CDC and the window DCs.
#include "platform/afxwin.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Wrappers of handles that no C++ object owns ("temporary objects"): one
// per handle, dropped when that handle is deleted through a wrapper or when
// the table grows large (the oldest handles are then long gone). Each is
// made by `make`, so a GDI handle gets a wrapper of its own kind and
// CFont::FromHandle and the like hand out a real CFont.
template <class Handle, class Wrapper>
class wrapper_table {
public:
  using maker = std::unique_ptr<Wrapper> (*)(Handle);
  explicit wrapper_table(maker make) : make_(make) {}
  // The table owns the wrapper and callers borrow it. The pointer holds until forget is called for
  // the handle; a growing map moves the unique_ptr, not the wrapper.
  Wrapper* get(Handle h) {
    if (h == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    auto& slot = wrappers_[h];
    if (!slot) slot = make_(h);
    return slot.get();
  }
  // Destroys the wrapper while the mutex is held, so a wrapper's destructor must not come back
  // into this table.
  void forget(Handle h) {
    std::lock_guard lock(mutex_);
    wrappers_.erase(h);
  }

private:
  maker make_;
  std::mutex mutex_;
  std::unordered_map<Handle, std::unique_ptr<Wrapper>> wrappers_;
};

// A temporary wrapper must not delete its handle when it goes.
template <class Kind>
struct temporary_gdi : Kind {
  // Runs before ~CGdiObject, whose DeleteObject then finds null and returns at once. Otherwise it
  // would delete a borrowed handle and also call forget, locking a mutex that the same thread
  // already holds.
  ~temporary_gdi() override { this->m_hObject = nullptr; }
};
struct temporary_dc : CDC {
  // The same for DCs: ~CDC calls DeleteDC, which stops at the null handle.
  ~temporary_dc() override { m_hDC = nullptr; }
};

template <class Kind>
std::unique_ptr<CGdiObject> wrap_as(HGDIOBJ h) {
  auto w = std::make_unique<temporary_gdi<Kind>>();
  w->m_hObject = h;
  return w;
}

std::unique_ptr<CGdiObject> make_gdi_wrapper(HGDIOBJ h) {
  switch (GetObjectType(h)) {
    case OBJ_PEN: return wrap_as<CPen>(h);
    case OBJ_BRUSH: return wrap_as<CBrush>(h);
    case OBJ_FONT: return wrap_as<CFont>(h);
    case OBJ_BITMAP: return wrap_as<CBitmap>(h);
    case OBJ_REGION: return wrap_as<CRgn>(h);
    // Other kinds, and handles GetObjectType does not know, get the plain base wrapper.
    default: return wrap_as<CGdiObject>(h);
  }
}

std::unique_ptr<CDC> make_dc_wrapper(HDC h) {
  auto w = std::make_unique<temporary_dc>();
  w->m_hDC = h;
  return w;
}

// The table is allocated once and not destroyed at exit, so static GDI objects whose destructors
// call forget still find it.
wrapper_table<HGDIOBJ, CGdiObject>& gdi_wrappers() {
  static auto* t = new wrapper_table<HGDIOBJ, CGdiObject>(make_gdi_wrapper);
  return *t;
}

wrapper_table<HDC, CDC>& dc_wrappers() {
  static auto* t = new wrapper_table<HDC, CDC>(make_dc_wrapper);
  return *t;
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

// A null handle is refused before the old object is deleted. A Create method whose GDI call fails
// therefore returns FALSE and keeps the object it had.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (object == nullptr) return FALSE;
  DeleteObject();
  m_hObject = object;
  return TRUE;
}

// The caller now owns the handle; the destructor will find nothing to delete.
HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // The handle is kept in a local because forget may destroy this very object, if it is a
  // temporary wrapper; no member may be used after that call.
  HGDIOBJ h = std::exchange(m_hObject, nullptr);
  // Must come before the deletion: the system may reuse the handle's value at once, perhaps for
  // another kind of object, and FromHandle would then give out the stale wrapper.
  gdi_wrappers().forget(h);
  return ::DeleteObject(h);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return gdi_wrappers().get(object); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap != nullptr && Attach(reinterpret_cast<HGDIOBJ>(::CreatePatternBrush(*bitmap)));
}

BOOL CFont::CreatePointFont(int tenths_of_point, LPCSTR face, CDC* dc) {
  return Attach(reinterpret_cast<HGDIOBJ>(
      platform_create_point_font(tenths_of_point, face, dc == nullptr ? nullptr : dc->m_hDC)));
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
  // As in CGdiObject::DeleteObject, a local copy is needed because forget may destroy this object,
  // and the wrapper goes before the handle can be reused.
  HDC h = std::exchange(m_hDC, nullptr);
  dc_wrappers().forget(h);
  return ::DeleteDC(h);
}

CDC* CDC::FromHandle(HDC dc) { return dc_wrappers().get(dc); }

// Returns the object selected before, for the caller to select back later. It is a temporary
// wrapper from the table, not to be deleted, and a different object from the C++ one that may own
// the handle.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (object == nullptr) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(m_hDC, r, b);
  ::DeleteObject(reinterpret_cast<HGDIOBJ>(b));
}

void CDC::Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right) {
  int x = r->left, y = r->top, cx = r->right - r->left, cy = r->bottom - r->top;
  // The top and left edges stop one pixel short, so the top right and bottom left corners take the
  // second colour. For a 10 x 10 box at 0,0 the top line covers x 0 to 8, and the right edge fills
  // column 9 over the full height.
  FillSolidRect(x, y, cx - 1, 1, top_left);
  FillSolidRect(x, y, 1, cy - 1, top_left);
  FillSolidRect(x + cx - 1, y, 1, cy, bottom_right);
  FillSolidRect(x, y + cy - 1, cx, 1, bottom_right);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  dc_wrappers().forget(m_hDC);
  ::EndPaint(m_hWnd, &m_ps);
  // Cleared so that ~CDC, which runs next, does not call DeleteDC on a DC that EndPaint has
  // already given back.
  m_hDC = nullptr;
}

// Without a window this takes the DC of the whole screen, and the destructor releases it with the
// same null window.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd == nullptr ? nullptr : wnd->m_hWnd) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
  dc_wrappers().forget(m_hDC);
  ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd == nullptr ? nullptr : wnd->m_hWnd) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() {
  dc_wrappers().forget(m_hDC);
  ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}

// The wrapper is borrowed from the table; hand it back through ReleaseDC, which releases the DC
// and drops the wrapper.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) {
  if (dc == nullptr) return 0;
  // Read before forget, which destroys dc when it is a temporary wrapper.
  HDC h = dc->m_hDC;
  dc_wrappers().forget(h);  // deletes the wrapper, not the DC
  return ::ReleaseDC(m_hWnd, h);
}
