// CString, CPoint, CSize and CRect: MFC's value types. CString holds UTF-8.
#pragma once

#include "platform/resources.h"
#include "platform/winuser.h"

#include <cstdarg>
#include <string>
#include <utility>

// A std::string behind MFC's interface. Lengths and indexes count bytes, so the two characters of
// 宋体 have length 6, and SetAt on one of those bytes breaks a character.
class ZARV_CLASS_EXPORT CString {
public:
  CString() = default;
  // Null counts as an empty string here and in the assignment, append, + and == overloads that
  // take const char*, so callers need not test for it.
  CString(const char* s) : s_(s == nullptr ? "" : s) {}
  CString(const char* s, int bytes) : s_(s == nullptr ? "" : std::string(s, static_cast<std::size_t>(bytes))) {}
  CString(const std::string& s) : s_(s) {}
  // A negative repeat is turned into 0 before the cast to an unsigned size: CString('-', 3) is
  // three dashes and CString('-', -1) is empty.
  CString(char c, int repeat = 1) : s_(static_cast<std::size_t>(repeat < 0 ? 0 : repeat), c) {}

  int GetLength() const { return static_cast<int>(s_.size()); }  // in bytes
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  // at() checks the range: an index equal to the length, or a negative one that the cast makes
  // huge, throws std::out_of_range.
  char GetAt(int i) const { return s_.at(static_cast<std::size_t>(i)); }
  void SetAt(int i, char c) { s_.at(static_cast<std::size_t>(i)) = c; }
  char operator[](int i) const { return GetAt(i); }
  // The pointer belongs to s_ and goes stale once the string is changed or destroyed. A variadic
  // call does not apply this conversion, so pass c_str() to Format.
  operator const char*() const { return s_.c_str(); }
  const char* c_str() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  CString& operator=(const char* s) {
    s_ = s == nullptr ? "" : s;
    return *this;
  }
  CString& operator+=(const CString& o) {
    s_ += o.s_;
    return *this;
  }
  CString& operator+=(const char* o) {
    if (o != nullptr) s_ += o;
    return *this;
  }
  CString& operator+=(char c) {
    s_ += c;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b == nullptr ? "" : b)); }
  friend CString operator+(const char* a, const CString& b) { return CString((a == nullptr ? "" : a) + b.s_); }
  friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b == nullptr ? "" : b); }
  friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  // The attribute counts this as argument 1, so the format is 2 and the values start at 3; the
  // compiler can then check the values against the format.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  int Find(char c, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* chars) const;
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int Remove(char c);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);
  CString& MakeUpper();  // ASCII letters only
  CString& MakeLower();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim();
  CString& TrimLeft(char c);
  CString& TrimRight(char c);
  int Compare(const char* o) const;
  int CompareNoCase(const char* o) const;
  // A writable buffer of at least min_bytes (+1 for the NUL); ReleaseBuffer
  // takes the length from the NUL (-1) or as given.
  char* GetBuffer(int min_bytes = 0);
  char* GetBufferSetLength(int bytes);
  void ReleaseBuffer(int bytes = -1);
  // A string registered by number (platform/resources.h); FALSE when there is none.
  BOOL LoadString(UINT id);

private:
  std::string s_;
};

// Adds no data to SIZE, and the converting constructor is implicit, so SIZE and CSize can stand in
// for one another in calls and returns.
class CSize : public SIZE {
public:
  CSize() = default;
  CSize(int x, int y) : SIZE{x, y} {}
  CSize(SIZE s) : SIZE(s) {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const CSize& o) const { return !(*this == o); }
};

class CPoint : public POINT {
public:
  CPoint() = default;
  CPoint(int px, int py) : POINT{px, py} {}
  CPoint(POINT p) : POINT(p) {}
  // Unpacks the position that mouse messages carry. The halves are signed 16-bit values:
  // 0x0014FFF6 gives (-10, 20). It is explicit so that a plain number does not silently become a
  // point.
  explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
  CPoint operator+(const CSize& s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(const CSize& s) const { return CPoint(x - s.cx, y - s.cy); }
  // The difference of two points is a distance, hence a CSize; a point minus a CSize is another
  // point.
  CSize operator-(const CPoint& p) const { return CSize(x - p.x, y - p.y); }
  CPoint& operator+=(const CSize& s) {
    x += s.cx;
    y += s.cy;
    return *this;
  }
};

// The fields are edges, not sizes: point (10, 20) with size 30 x 40 gives right 40 and bottom 60.
// Width and Height turn negative when the edges are reversed, which NormalizeRect repairs by
// swapping them.
class CRect : public RECT {
public:
  CRect() = default;
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  // A null pointer gives the all-zero rectangle instead of being read through.
  CRect(const RECT* r) : RECT(r == nullptr ? RECT{} : *r) {}
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  CRect(POINT a, POINT b) : RECT{a.x, a.y, b.x, b.y} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division rounds toward zero: edges 0 and 5 give 2, and -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  bool IsRectEmpty() const { return ::IsRectEmpty(this) != 0; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool PtInRect(POINT p) const { return ::PtInRect(this, p) != 0; }
  void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
  void SetRectEmpty() { *this = CRect(); }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  // Positive amounts move the sides outward, each by its own value. The four-value DeflateRect
  // relies on negative amounts shrinking the rectangle.
  void InflateRect(int l, int t, int r, int b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  bool IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b) != 0; }
  bool UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b) != 0; }
  bool EqualRect(const RECT* o) const { return ::EqualRect(this, o) != 0; }
  bool operator==(const RECT& o) const { return EqualRect(&o); }
  bool operator!=(const RECT& o) const { return !EqualRect(&o); }
  // These conversions let a CRect be passed straight to the window functions; the non-const one
  // allows them to write into it.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};
