// VarDateFromStr: dates and times written as the user's locale or a few
// common forms write them, as DATE values.
#include "var_date.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform_detail {
namespace {

// Turns a text into a DATE, the days since 1899-12-30 with the time of day as the fraction.
// VarDateFromStr chooses the forms, and parse_date_time tries them in order: a date form alone or
// followed by blanks and a time, then a time by itself. match reads the text by a strftime-like
// form into these fields, and the range and AM/PM checks come afterwards, so a form that fits the
// text but gives no real date makes way for the next. The order of the forms therefore settles
// ambiguous texts.
struct fields {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  bool twelve_hour = false;
  int half = 0;  // 0 none, 1 AM, 2 PM
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Replaces the composite conversions by what they stand for.
std::string expanded(const std::string& form) {
  std::string out;
  for (std::size_t i = 0; i < form.size(); ++i) {
    // A % at the very end is copied as it stands; match later rejects such a form.
    if (form[i] != '%' || i + 1 >= form.size()) {
      out += form[i];
      continue;
    }
    char c = form[++i];
    switch (c) {
      case 'D': out += "%m/%d/%y"; break;
      case 'F': out += "%Y-%m-%d"; break;
      case 'T': out += "%H:%M:%S"; break;
      case 'R': out += "%H:%M"; break;
      case 'r': out += "%I:%M:%S %p"; break;
      default:
        // Both characters are taken together, so the second % of "%%D" is not read as the start of
        // %D.
        out += '%';
        out += c;
        break;
    }
  }
  return out;
}

// Between min_digits and max_digits decimal digits, as many as there are.
bool number(const char* s, std::size_t& pos, int min_digits, int max_digits, int& value) {
  // pos and value may have changed even when this fails, so a caller has to give up the whole
  // attempt. The digit limit, at most 4 in match, also keeps value from overflowing.
  int n = 0;
  value = 0;
  while (n < max_digits && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++n;
  }
  return n >= min_digits;
}

bool word_at(const char* s, std::size_t pos, const std::string& word, bool ignore_case) {
  if (word.empty()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char a = s[pos + k], b = word[k];
    // Stops at the end of the text, so nothing past its terminating zero is read.
    if (a == '\0') return false;
    // Only ASCII letters are folded; the bytes of other characters must match exactly.
    if (ignore_case && a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
    if (ignore_case && b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// Tries the English words before the locale's. pos and half change only when a word fits.
bool day_half(const char* s, std::size_t& pos, const date_forms& forms, int& half) {
  auto take = [&](const std::string& word, bool ignore_case, int which) {
    if (!word_at(s, pos, word, ignore_case)) return false;
    pos += word.size();
    half = which;
    return true;
  };
  if (take("AM", true, 1) || take("PM", true, 2)) return true;
  for (const auto& w : forms.am)
    if (take(w, true, 1)) return true;
  for (const auto& w : forms.pm)
    if (take(w, true, 2)) return true;
  return false;
}

// Matches the form at s[pos], moving pos past what it took.
bool match(const std::string& form, const char* s, std::size_t& pos, const date_forms& forms, fields& f) {
  for (std::size_t i = 0; i < form.size(); ++i) {
    char c = form[i];
    // A blank in the form also matches no blank at all, so "%I:%M %p" takes "3:05PM" as well as
    // "3:05 PM".
    if (blank(c) || c == '\n') {
      while (blank(s[pos])) ++pos;
      continue;
    }
    if (c != '%') {
      if (s[pos] != c) return false;
      ++pos;
      continue;
    }
    // Flags and the E and O modifiers change only how a locale writes a field.
    while (i + 1 < form.size() && std::strchr("-_0^#EO", form[i + 1]) != nullptr) ++i;
    if (i + 1 >= form.size()) return false;
    c = form[++i];
    switch (c) {
      case 'Y':
        if (!number(s, pos, 4, 4, f.year)) return false;
        break;
      case 'y':
        if (!number(s, pos, 2, 2, f.year)) return false;
        // Two-digit years run from 1930 to 2029: 29 gives 2029 and 30 gives 1930.
        f.year += f.year < 30 ? 2000 : 1900;
        break;
      case 'm':
        if (!number(s, pos, 1, 2, f.month)) return false;
        break;
      case 'e':
        while (blank(s[pos])) ++pos;
        [[fallthrough]];
      case 'd':
        if (!number(s, pos, 1, 2, f.day)) return false;
        break;
      case 'k':
        while (blank(s[pos])) ++pos;
        [[fallthrough]];
      case 'H':
        if (!number(s, pos, 1, 2, f.hour)) return false;
        break;
      case 'l':
        while (blank(s[pos])) ++pos;
        [[fallthrough]];
      case 'I':
        if (!number(s, pos, 1, 2, f.hour)) return false;
        f.twelve_hour = true;
        break;
      case 'M':
        if (!number(s, pos, 2, 2, f.minute)) return false;
        break;
      case 'S':
        if (!number(s, pos, 2, 2, f.second)) return false;
        break;
      case 'p':
      case 'P':
        if (!day_half(s, pos, forms, f.half)) return false;
        break;
      case 'n':
      case 't':
        while (blank(s[pos])) ++pos;
        break;
      case '%':
        if (s[pos] != '%') return false;
        ++pos;
        break;
      default: return false;  // names of months or weekdays, time zones, ...: not read here
    }
  }
  return true;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m indexes the table, so it must be 1 to 12; valid_date tests the month before it calls this.
int days_in_month(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t civil_days(std::int64_t y, int m, int d) {
  // Years are counted from March so that the leap day comes last; January and February belong to
  // the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4
  // * 146097 + 135080 - 719468 is 0.
  y -= m <= 2 ? 1 : 0;
  // Division rounds towards zero, so a negative year is shifted by 399 to round down, which keeps
  // yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // The fraction gives the days before a month counted from March as 0: April is 155 / 5 = 31 and
  // May is 308 / 5 = 61.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool valid_date(const fields& f) {
  // Fields that a form did not set are still 0 and fail here, so a form without a year, month or
  // day is not accepted as a date.
  return f.year >= 100 && f.year <= 9999 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= days_in_month(f.year, f.month);
}

// The time of day in hours 0-23, after the AM/PM word.
bool time_of_day(fields& f) {
  if (f.twelve_hour || f.half != 0) {
    if (f.hour < 1 || f.hour > 12) return false;
    if (f.half == 0) return false;  // a 12-hour clock needs its AM or PM
    // The remainder turns 12 into 0: 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
    f.hour = f.hour % 12 + (f.half == 2 ? 12 : 0);
  }
  return f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

DATE make_date(const fields& f, bool with_date) {
  const double time = (f.hour * 3600.0 + f.minute * 60.0 + f.second) / 86400.0;
  if (!with_date) return time;
  const std::int64_t days = civil_days(f.year, f.month, f.day) - civil_days(1899, 12, 30);
  // Before day 0 the fraction still counts forward from midnight, so it is subtracted: 1899-12-29
  // 06:00 is -1.25, not -0.75.
  return days >= 0 ? double(days) + time : double(days) - time;
}

// Tried in this order after any locale forms: 03/04/2024 is March 4 unless a locale form has taken
// it first.
const char* const fixed_dates[] = {"%Y-%m-%d", "%Y/%m/%d", "%m/%d/%Y", "%d.%m.%Y", "%Y年%m月%d日"};
const char* const fixed_times[] = {"%H:%M:%S", "%H:%M", "%I:%M:%S %p", "%I:%M %p"};

// A time form taking everything from pos to the end.
bool time_to_end(const char* s, std::size_t pos, const date_forms& forms, fields& f) {
  for (const auto& t : forms.times) {
    // Each try works on copies, so a form that fails halfway leaves nothing behind for the next.
    // The date already read is carried along in f.
    fields g = f;
    std::size_t p = pos;
    // The whole text must be used up: "10:30 PM" fits "%H:%M" but leaves " PM", so the search goes
    // on to "%I:%M %p" and gives 22:30.
    if (match(expanded(t), s, p, forms, g) && s[p] == '\0' && time_of_day(g)) {
      f = g;
      return true;
    }
  }
  return false;
}

}  // namespace

date_forms date_forms_of_locale(const std::string& locale_name) {
  date_forms forms;
  if (!locale_name.empty()) {
    locale_t loc = newlocale(LC_TIME_MASK, locale_name.c_str(), locale_t(nullptr));
    if (loc != locale_t(nullptr)) {
      // Copied at once, because the strings belong to loc and do not outlive freelocale.
      auto info = [&](nl_item item) { return std::string(nl_langinfo_l(item, loc)); };
      forms.dates.push_back(info(D_FMT));
      forms.times.push_back(info(T_FMT));
      // This can be empty in a locale without a 12-hour clock. An empty form takes no text, so it
      // does not reach the end in time_to_end, which is called with text left.
      forms.times.push_back(info(T_FMT_AMPM));
      if (!info(AM_STR).empty()) forms.am.push_back(info(AM_STR));
      if (!info(PM_STR).empty()) forms.pm.push_back(info(PM_STR));
      freelocale(loc);
    }
  }
  for (const char* d : fixed_dates) forms.dates.emplace_back(d);
  for (const char* t : fixed_times) forms.times.emplace_back(t);
  return forms;
}

std::shared_ptr<const date_forms> date_forms_of_environment() {
  std::string name = "C";
  // The same precedence the C library uses for LC_TIME: the first variable that is not empty
  // decides.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(variable);
    if (v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  // Read once per locale name: a list sort asks for every comparison.
  static std::mutex mutex;
  static std::string cached_name;
  static std::shared_ptr<const date_forms> cached;
  std::lock_guard lock(mutex);
  // The name is compared on each call, so a changed environment is noticed. A caller still using
  // the former set keeps it alive through its shared_ptr.
  if (cached == nullptr || cached_name != name) {
    cached = std::make_shared<const date_forms>(date_forms_of_locale(name));
    cached_name = name;
  }
  return cached;
}

bool parse_date_time(const char* text, const date_forms& forms, DATE* out) {
  if (text == nullptr || out == nullptr) return false;
  std::string trimmed(text);
  // Trailing blanks and line breaks go first, because the forms must reach the exact end of the
  // text.
  while (!trimmed.empty() && (blank(trimmed.back()) || trimmed.back() == '\r' || trimmed.back() == '\n'))
    trimmed.pop_back();
  std::size_t start = 0;
  while (start < trimmed.size() && blank(trimmed[start])) ++start;
  const char* s = trimmed.c_str() + start;
  if (*s == '\0') return false;
  for (const auto& d : forms.dates) {
    fields f;
    std::size_t pos = 0;
    // A match that makes no real date, such as month 13, is passed over so that a later form can
    // still fit.
    if (!match(expanded(d), s, pos, forms, f) || !valid_date(f)) continue;
    if (s[pos] == '\0') {
      *out = make_date(f, true);
      return true;
    }
    if (!blank(s[pos])) continue;  // a time is set off from its date
    while (blank(s[pos])) ++pos;
    if (time_to_end(s, pos, forms, f)) {
      *out = make_date(f, true);
      return true;
    }
  }
  // No date form fitted, so the text has to be a time alone: "06:00" gives 0.25.
  fields f;
  if (time_to_end(s, 0, forms, f)) {
    *out = make_date(f, false);
    return true;
  }
  return false;
}

}  // namespace platform_detail

HRESULT VarDateFromStr(const char* text, LCID lcid, ULONG flags, DATE* out) {
  using namespace platform_detail;
  if (text == nullptr || out == nullptr || flags != 0) return E_INVALIDARG;
  // Only the two default LCIDs bring in the locale of the environment; any other is read with the
  // fixed forms alone.
  const bool users = lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT;
  static const date_forms fixed_only = date_forms_of_locale("");
  const std::shared_ptr<const date_forms> users_forms = users ? date_forms_of_environment() : nullptr;
  DATE value = 0;
  // Parsing goes into a local value, so the caller's DATE is left untouched on failure.
  if (!parse_date_time(text, users ? *users_forms : fixed_only, &value)) return DISP_E_TYPEMISMATCH;
  *out = value;
  return S_OK;
}
