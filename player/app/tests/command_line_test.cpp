// The file named on the player's command line, as the whole line gives it.
#include "app/command_line.h"
#include "app/player_app.h"
#include "app/player_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct line_case {
  const char* line;
  const char* file;
};

class CommandLine : public testing::TestWithParam<line_case> {};

TEST_P(CommandLine, NamesTheFileAfterTheProgramPath) {
  EXPECT_EQ(command_line_file(GetParam().line, 512), GetParam().file) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    testing::Values(
        // A double-quoted path with blanks, without its quotes.
        line_case{"/opt/zarv/zarvviewer \"/home/li/my films/a b.flv\"", "/home/li/my films/a b.flv"},
        line_case{"zarvviewer 'clip.mp3'", "clip.mp3"}, line_case{"zarvviewer   /m/a.mpg   ", "/m/a.mpg"},
        // A closing quote drops the first character too, whatever it is.
        line_case{"zarvviewer x/m/a.mpg\"", "/m/a.mpg"},
        // Three characters or fewer are no file.
        line_case{"zarvviewer ab", ""}, line_case{"zarvviewer abc", ""}, line_case{"zarvviewer \"ab\"", ""},
        line_case{"zarvviewer abcd", "abcd"},
        // Nothing after the program path: no file (not the program itself).
        line_case{"/opt/zarv/zarvviewer", ""}, line_case{"\"/opt/zarv/zarvviewer\"", ""},
        // A program in a folder with blanks: its quoted path is not taken for the file.
        line_case{"\"/opt/my apps/zarvviewer\" /m/a.mpg", "/m/a.mpg"}, line_case{"\"/opt/my apps/zarvviewer\"", ""}));

TEST(CommandLine, APathThatDoesNotFitIsNoFile) {
  const std::string path(600, 'a');
  EXPECT_EQ(command_line_file("zarvviewer " + path, 512), "");
  EXPECT_EQ(command_line_file("zarvviewer " + path.substr(0, 511), 512), path.substr(0, 511));
}

TEST(CommandLine, SetsTheStartUpState) {
  EXPECT_TRUE(player_take_command_line("zarvviewer \"/tmp/a b.flv\""));
  EXPECT_EQ(g_cmdline_file, 1);
  EXPECT_STREQ(g_cmdline_path, "/tmp/a b.flv");
  EXPECT_FALSE(player_take_command_line("zarvviewer"));
  EXPECT_EQ(g_cmdline_file, 0);
  EXPECT_STREQ(g_cmdline_path, "");
}

}  // namespace
