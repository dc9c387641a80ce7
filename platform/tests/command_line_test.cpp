// The command line as one text: arguments with blanks or quotes quoted as
// a Windows program would read them back.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An argument goes between quotes when it is empty or holds a blank, a tab or a quote; others pass
// unchanged.
TEST(WholeCommandLine, QuotesWhatHoldsBlanksOrQuotes) {
  EXPECT_EQ(platform_quote_argument("a.flv"), "a.flv");
  EXPECT_EQ(platform_quote_argument("/home/li/my films/a.flv"), "\"/home/li/my films/a.flv\"");
  EXPECT_EQ(platform_quote_argument(""), "\"\"");
  EXPECT_EQ(platform_quote_argument("say \"hi\""), "\"say \\\"hi\\\"\"");
  // The blank forces quotes here. The backslash before the blank stays single, while the last one
  // is doubled, as it would otherwise escape the closing quote.
  EXPECT_EQ(platform_quote_argument("a\\ b\\"), "\"a\\ b\\\\\"");
  EXPECT_EQ(platform_quote_argument("tab\there"), "\"tab\there\"");
}

TEST(WholeCommandLine, TheWholeLineAndItsArguments) {
  char program[] = "/opt/zarv/zarvviewer";
  char file[] = "/media/影片 1/a.mpg";
  char* argv[] = {program, file, nullptr};
  platform_set_command_line(2, argv);
  EXPECT_STREQ(GetCommandLineA(), "/opt/zarv/zarvviewer \"/media/影片 1/a.mpg\"");
  EXPECT_STREQ(platform_command_arguments(), "\"/media/影片 1/a.mpg\"");
  // argv still holds the file, so the count alone must decide where the line ends.
  platform_set_command_line(1, argv);
  EXPECT_STREQ(GetCommandLineA(), "/opt/zarv/zarvviewer");
  EXPECT_STREQ(platform_command_arguments(), "");
}

}  // namespace
