// CString over std::string (UTF-8).
#include "platform/afxstr.h"
#include "platform/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Holds text in s_ and offers it through calls that count in bytes and take int positions, with
// searches reporting -1 for no match. Format and AppendFormat share FormatV, while Left and Right
// reduce to Mid. Editing methods change s_ in place, and the trimming and case methods return the
// object so calls can be chained. GetBuffer and GetBufferSetLength hand out the storage of s_
// itself for direct writing; ReleaseBuffer afterwards settles the length that the other methods go
// by.
void CString::FormatV(const char* format, va_list args) {
  if (format == nullptr) {
    s_.clear();
    return;
  }
  // Measuring uses up a va_list, so the first pass gets a copy and args stays usable for the
  // second.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    s_.clear();
    return;
  }
  // The extra byte is for the terminator vsnprintf writes: "%d" with 42 gives n = 2, a 3-byte
  // buffer, then a cut back to 2.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  // The old text is replaced only here, so an argument may point into it while formatting runs.
  s_ = std::move(out);
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  CString more;
  va_list args;
  va_start(args, format);
  more.FormatV(format, args);
  va_end(args);
  s_ += more.s_;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // The start is clamped first because the room for count depends on it: on "hello", Mid(3, 9)
  // becomes (3, 2) and gives "lo".
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

int CString::Find(char c, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  auto at = s_.find(c, static_cast<std::size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const {
  // A start equal to the length passes, so an empty sub is found there rather than refused.
  if (sub == nullptr || start < 0 || start > GetLength()) return -1;
  auto at = s_.find(sub, static_cast<std::size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const {
  auto at = s_.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* chars) const {
  if (chars == nullptr) return -1;
  auto at = s_.find_first_of(chars);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (char& c : s_)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Replace(const char* from, const char* to) {
  if (from == nullptr || *from == 0) return 0;
  std::string with = to == nullptr ? "" : to;
  std::size_t len = std::strlen(from);
  int n = 0;
  // The search resumes behind the inserted text, so a replacement containing the pattern cannot
  // loop: "a" to "aa" turns "aba" into "aabaa" and returns 2.
  for (std::size_t at = s_.find(from); at != std::string::npos; at = s_.find(from, at + with.size())) {
    s_.replace(at, len, with);
    ++n;
  }
  return n;
}

int CString::Remove(char c) {
  auto n = std::erase(s_, c);
  return static_cast<int>(n);
}

int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  if (s != nullptr) s_.insert(static_cast<std::size_t>(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0)
    s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
  return GetLength();
}

CString& CString::MakeUpper() {
  // Only ASCII letters change, which leaves the bytes of multi-byte UTF-8 characters intact.
  for (char& c : s_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : s_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return *this;
}

namespace {
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

CString& CString::TrimLeft() {
  std::size_t i = 0;
  while (i < s_.size() && blank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  while (!s_.empty() && blank(s_.back())) s_.pop_back();
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(char c) {
  std::size_t i = 0;
  while (i < s_.size() && s_[i] == c) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight(char c) {
  while (!s_.empty() && s_.back() == c) s_.pop_back();
  return *this;
}

int CString::Compare(const char* o) const { return std::strcmp(s_.c_str(), o == nullptr ? "" : o); }
int CString::CompareNoCase(const char* o) const { return strcasecmp(s_.c_str(), o == nullptr ? "" : o); }

char* CString::GetBuffer(int min_bytes) {
  // Grows but never shrinks; the added bytes are zero, so ReleaseBuffer can still find the end of
  // a shorter text.
  if (min_bytes > GetLength()) s_.resize(static_cast<std::size_t>(min_bytes));
  return s_.data();
}

char* CString::GetBufferSetLength(int bytes) {
  s_.resize(static_cast<std::size_t>(std::max(bytes, 0)));
  return s_.data();
}

void CString::ReleaseBuffer(int bytes) {
  // A negative count means the text ends at its first zero byte; otherwise the count can shorten
  // the string but not lengthen it.
  if (bytes < 0)
    s_.resize(std::strlen(s_.c_str()));
  else
    s_.resize(std::min(static_cast<std::size_t>(bytes), s_.size()));
}

BOOL CString::LoadString(UINT id) {
  char buffer[4096];
  int n = ::LoadStringA(nullptr, id, buffer, sizeof buffer);
  // On failure the previous text stays as it was.
  if (n <= 0) return FALSE;
  s_.assign(buffer, static_cast<std::size_t>(n));
  return TRUE;
}
