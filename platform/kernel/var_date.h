// The reading of dates from text behind VarDateFromStr, with the forms it
// accepts given explicitly.
#pragma once

#include "platform/oleauto.h"

#include <memory>
#include <string>
#include <vector>

namespace platform_detail {

// Forms in the strftime notation: %Y (4 digits), %y (2 digits, 00-29 being
// 2000-2029), %m, %d, %e, %H, %k, %I, %l (1 or 2 digits), %M, %S (2 digits),
// %p (AM, PM in any case, or the words of am and pm), and the composites %D,
// %F, %T, %R, %r; a blank stands for any run of blanks, even none. A form
// with any other conversion (month or weekday names) matches nothing.
struct date_forms {
  std::vector<std::string> dates, times;
  std::vector<std::string> am, pm;
};

// The forms of the named LC_TIME locale ("" or an unknown name: none), then
// the fixed set every locale accepts.
date_forms date_forms_of_locale(const std::string& locale_name);
// The forms for LANG_USER_DEFAULT: those of the environment's locale (LC_ALL,
// LC_TIME or LANG, the first that is set), kept while it stays the same.
std::shared_ptr<const date_forms> date_forms_of_environment();

// The whole text (blanks around it allowed) as a date, a date and a time, or
// a time alone; false when it is none of them or names no real day or time.
bool parse_date_time(const char* text, const date_forms& forms, DATE* out);

}  // namespace platform_detail
