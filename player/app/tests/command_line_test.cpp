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

TEST(PlayerCommandLine, NamesTheFileAfterTheProgramPath) {
  const line_case cases[] = {// A double-quoted path with blanks, without its quotes.
                             {"/opt/zarv/zarvviewer \"/home/li/my films/a b.flv\"", "/home/li/my films/a b.flv"},
                             {"zarvviewer 'clip.mp3'", "clip.mp3"},
                             {"zarvviewer   /m/a.mpg   ", "/m/a.mpg"},
                             // A closing quote drops the first character too, whatever it is.
                             {"zarvviewer x/m/a.mpg\"", "/m/a.mpg"},
                             // Three characters or fewer are no file.
                             {"zarvviewer ab", ""},
                             {"zarvviewer abc", ""},
                             {"zarvviewer \"ab\"", ""},
                             {"zarvviewer abcd", "abcd"},
                             // Nothing after the program path: no file (not the program itself).
                             {"/opt/zarv/zarvviewer", ""},
                             {"\"/opt/zarv/zarvviewer\"", ""},
                             // A program in a folder with blanks: its quoted path is not taken for the file.
                             {"\"/opt/my apps/zarvviewer\" /m/a.mpg", "/m/a.mpg"},
                             {"\"/opt/my apps/zarvviewer\"", ""}};
  for (const line_case& c : cases) EXPECT_EQ(command_line_file(c.line, 512), c.file) << c.line;
}

TEST(PlayerCommandLine, APathThatDoesNotFitIsNoFile) {
  const std::string path(600, 'a');
  EXPECT_EQ(command_line_file("zarvviewer " + path, 512), "");
  EXPECT_EQ(command_line_file("zarvviewer " + path.substr(0, 511), 512), path.substr(0, 511));
}

TEST(PlayerCommandLine, SetsTheStartUpState) {
  EXPECT_TRUE(player_take_command_line("zarvviewer \"/tmp/a b.flv\""));
  EXPECT_EQ(g_cmdline_file, 1);
  EXPECT_STREQ(g_cmdline_path, "/tmp/a b.flv");
  EXPECT_FALSE(player_take_command_line("zarvviewer"));
  EXPECT_EQ(g_cmdline_file, 0);
  EXPECT_STREQ(g_cmdline_path, "");
}

}  // namespace
