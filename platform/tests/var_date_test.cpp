#include "var_date.h"

#include "platform/oleauto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr double SECOND = 1.0 / 86400;

// The fixed forms alone, as for a locale the machine does not have.
const platform_detail::date_forms& fixed() {
  static const platform_detail::date_forms f = platform_detail::date_forms_of_locale("");
  return f;
}

struct reading {
  const char* text;
  double date;  // -1e9: refused
};

TEST(VarDate, ReadsTheCommonFormsWithAndWithoutATime) {
  constexpr double no = -1e9;
  // 2026-12-26 is day 46382; 2026-01-05 day 46027.
  const reading cases[] = {
      {"2026-12-26", 46382},
      {"2026/1/5", 46027},
      {"2026/01/05", 46027},
      {"1/5/2026", 46027},  // month first
      {"12/26/2026", 46382},
      {"26.12.2026", 46382},
      {"5.1.2026", 46027},  // day first
      {"2026年12月26日", 46382},
      {"1899-12-30", 0},
      {"1900-01-01", 2},
      {"2000-02-29", 36585},
      {"  2026-12-26  ", 46382},
      {"2026-12-26 13:45", 46382 + (13 * 3600 + 45 * 60) * SECOND},
      {"2026/1/5 8:05:09", 46027 + (8 * 3600 + 5 * 60 + 9) * SECOND},
      {"1/5/2026 1:30 PM", 46027 + (13 * 3600 + 30 * 60) * SECOND},
      {"1/5/2026 12:00:00 am", 46027},
      {"2026年12月26日 23:59:59", 46382 + (86400 - 1) * SECOND},
      {"1899-12-29 06:00", -1.25},                // before the epoch the fraction still counts forward
      {"13:45", (13 * 3600 + 45 * 60) * SECOND},  // a time alone: on 1899-12-30
      {"12:30 PM", 0.5 + 30 * 60 * SECOND},
      {"0:00", 0},
      // Refused.
      {"", no},
      {"   ", no},
      {"12", no},
      {"3.5", no},
      {"-7", no},
      {"2026", no},
      {"2026-02-30", no},
      {"2025-02-29", no},  // not a leap year
      {"2026-13-01", no},
      {"2026-00-10", no},
      {"13/26/2026", no},
      {"2026-12-26x", no},
      {"2026-12-26 25:00", no},
      {"2026-12-26 24:00", no},
      {"2026-12-26 12:60", no},
      {"2026-12-26 12:5", no},
      {"2026-12-2613:00", no},
      {"13:00 PM", no},
      {"0:30 AM", no},
      {"12:00 XM", no},
      {"26-12-2026", no},
      {"abc", no},
      {"2026年12月26", no},
  };
  for (const reading& c : cases) {
    DATE d = 12345;
    const bool ok = platform_detail::parse_date_time(c.text, fixed(), &d);
    if (c.date == no) {
      EXPECT_FALSE(ok) << '"' << c.text << '"';
      continue;
    }
    EXPECT_TRUE(ok) << '"' << c.text << '"';
    EXPECT_NEAR(d, c.date, 1e-9) << '"' << c.text << '"';
  }
}

TEST(VarDate, TheLocalesOwnFormsComeFirst) {
  // A locale writing day/month/year with two-digit years and its own words for the day halves.
  platform_detail::date_forms british = fixed();
  british.dates.insert(british.dates.begin(), "%d/%m/%y");
  british.dates.insert(british.dates.begin(), "%e/%m/%Y");
  british.times.insert(british.times.begin(), "%H时%M分%S秒");
  british.am.push_back("上午");
  british.pm.push_back("下午");
  british.times.push_back("%p %I:%M");
  const reading cases[] = {
      {"5/1/2026", 46027 + 0.0},  // 5 January, not 1 May
      {"05/01/26", 46027},        // two-digit year
      {"31/12/99", 36525},        // 1999
      {"12/31/2026", 46387},      // not a day/month date: the fixed month-first form
      {"2026-12-26 23时05分00秒", 46382 + (23 * 3600 + 5 * 60) * SECOND},
      {"下午 1:30", (13 * 3600 + 30 * 60) * SECOND},
  };
  for (const reading& c : cases) {
    DATE d = 0;
    ASSERT_TRUE(platform_detail::parse_date_time(c.text, british, &d)) << c.text;
    EXPECT_NEAR(d, c.date, 1e-9) << c.text;
  }
  // Forms with names of months cannot be read and match nothing.
  platform_detail::date_forms named;
  named.dates.push_back("%d %b %Y");
  DATE d = 0;
  EXPECT_FALSE(platform_detail::parse_date_time("26 Dec 2026", named, &d));
  EXPECT_FALSE(platform_detail::parse_date_time("26  2026", named, &d));
}

TEST(VarDate, UsersDefaultLocaleAndResults) {
  DATE d = 0;
  EXPECT_EQ(VarDateFromStr("2026/1/5", LANG_USER_DEFAULT, 0, &d), S_OK);
  EXPECT_EQ(d, 46027.0);
  EXPECT_EQ(VarDateFromStr("2026年12月26日", 0x0804, 0, &d), S_OK);  // another lcid: the fixed forms
  EXPECT_EQ(d, 46382.0);
  d = 7;
  EXPECT_EQ(VarDateFromStr("3.5", LANG_USER_DEFAULT, 0, &d), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(d, 7.0);  // untouched on refusal
  EXPECT_EQ(VarDateFromStr(nullptr, LANG_USER_DEFAULT, 0, &d), E_INVALIDARG);
  EXPECT_EQ(VarDateFromStr("2026/1/5", LANG_USER_DEFAULT, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(VarDateFromStr("2026/1/5", LANG_USER_DEFAULT, 1, &d), E_INVALIDARG);
  // The C locale writes month/day/two-digit year; a locale the machine lacks adds nothing.
  EXPECT_EQ(platform_detail::date_forms_of_locale("C").dates.front(), "%m/%d/%y");
  EXPECT_EQ(platform_detail::date_forms_of_locale("xx_NOWHERE.UTF-8").dates.size(), fixed().dates.size());
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved == nullptr ? "" : saved;
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(VarDateFromStr("1/5/26", LANG_USER_DEFAULT, 0, &d), S_OK);
  EXPECT_EQ(d, 46027.0);
  EXPECT_EQ(VarDateFromStr("1/5/26", 0x0409, 0, &d), DISP_E_TYPEMISMATCH);
  if (saved == nullptr)
    unsetenv("LC_ALL");
  else
    setenv("LC_ALL", keep.c_str(), 1);
}

}  // namespace
