/*
 * Checks how a command code, or a choice carried in a message argument, is matched to a table row
 * and whether its handler runs. The handlers append a line to the owner's record, so each check
 * compares both the returned result and what really ran. The tables mix single codes, a code range
 * and rows refused during a job, and no real window or thread is needed because the running job is
 * a plain flag.
 */
#include "shared/command_codes.h"
#include "shared/command_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Ctestowner {
  // Compared whole, so a handler that runs twice, or runs for a refused command, fails the test.
  std::vector<std::string> ran;
};

void on_delete(Ctestowner& o, UINT, LPARAM slot) { o.ran.push_back("delete " + std::to_string(slot)); }
void on_select(Ctestowner& o, UINT, LPARAM slot) { o.ran.push_back("select " + std::to_string(slot)); }
// Gets the code as well as the argument, because one row serves a range: first code + 11 is
// recorded as "thumb 11".
void on_thumb(Ctestowner& o, UINT code, LPARAM frame) {
  o.ran.push_back("thumb " + std::to_string(code - CMD_MAIN_SHOW_THUMB) + " " + std::to_string(frame));
}
void on_stop(Ctestowner& o, UINT, LPARAM) { o.ran.push_back("stop"); }

// The rows without a while_running value show the default: they still run during a job, as the
// select step with job_running true expects.
const command_row<Ctestowner> ROWS[] = {
    {CMD_MAIN_UNIT_SELECT, on_select},
    {CMD_MAIN_UNIT_DELETE, on_delete, while_running::refused},
    {CMD_MAIN_SHOW_THUMB, CMD_MAIN_SHOW_THUMB_LAST, on_thumb, while_running::allowed},
    {CMD_MAIN_FILE_ACTION, on_stop},
};

}  // namespace

TEST(CommandTables, TheRowOfACodeRunsUnlessItChangesTheTablesWhileAJobRuns) {
  struct step {
    UINT code;
    LPARAM argument;
    bool job_running;
    command_result result;
    std::vector<std::string> ran;
  };
  const step steps[] = {
      {CMD_MAIN_UNIT_SELECT, 3, false, command_result::handled, {"select 3"}},
      {CMD_MAIN_UNIT_SELECT, 4, true, command_result::handled, {"select 4"}},
      {CMD_MAIN_UNIT_DELETE, 5, false, command_result::handled, {"delete 5"}},
      {CMD_MAIN_UNIT_DELETE, 5, true, command_result::refused, {}},  // a thread reads the unit table
      {CMD_MAIN_SHOW_THUMB, 70, false, command_result::handled, {"thumb 0 70"}},
      {CMD_MAIN_SHOW_THUMB + 11, 9, true, command_result::handled, {"thumb 11 9"}},
      {CMD_MAIN_SHOW_THUMB + 12, 9, false, command_result::unknown, {}},  // no thirteenth slot
      {CMD_MAIN_FILE_ACTION, FILEACT_STOP, true, command_result::handled, {"stop"}},
      {CMD_MAIN_PLAY_POSITION, 12, false, command_result::unknown, {}},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.code);
    // A fresh owner for each step keeps earlier handlers out of the record.
    Ctestowner owner;
    EXPECT_EQ(dispatch_command<Ctestowner>(ROWS, owner, s.code, s.argument, s.job_running), s.result);
    EXPECT_EQ(owner.ran, s.ran);
  }
}

// CMD_EDIT_DELETE fits both rows, yet just "delete 2" is recorded for it; CMD_EDIT_MODIFY misses
// the single-code row and reaches the range, giving "select 2".
TEST(CommandTables, TheFirstRowThatTakesACodeWins) {
  const command_row<Ctestowner> rows[] = {
      {CMD_EDIT_DELETE, on_delete},
      {CMD_EDIT_DELETE, CMD_EDIT_RANGE_END_IDLE, on_select, while_running::allowed},
  };
  Ctestowner owner;
  EXPECT_EQ(dispatch_command<Ctestowner>(rows, owner, CMD_EDIT_DELETE, 2, false), command_result::handled);
  EXPECT_EQ(dispatch_command<Ctestowner>(rows, owner, CMD_EDIT_MODIFY, 2, false), command_result::handled);
  EXPECT_EQ(owner.ran, (std::vector<std::string>{"delete 2", "select 2"}));
}

TEST(CommandTables, AChoiceInTheArgumentRunsItsRowWithWhatThatRowIsGiven) {
  const command_row<Ctestowner> choices[] = {
      {UINT(UNITMENU_DELETE), on_delete, while_running::refused},
      {UINT(UNITMENU_PLAY), on_select},
  };
  struct step {
    LPARAM choice;
    bool job_running;
    command_result result;
    std::vector<std::string> ran;
  };
  // Adding 1 << 32 leaves the low 32 bits unchanged, so a cast to UINT before the comparison would
  // wrongly match UNITMENU_DELETE.
  const step steps[] = {
      {UNITMENU_DELETE, false, command_result::handled, {"delete 7"}},
      {UNITMENU_DELETE, true, command_result::refused, {}},
      {UNITMENU_PLAY, true, command_result::handled, {"select 7"}},
      {UNITMENU_COPY, false, command_result::unknown, {}},
      {-1, false, command_result::unknown, {}},
      // A value past the codes' range is no choice, not the code it wraps to.
      {LPARAM(UNITMENU_DELETE) + (LPARAM(1) << 32), false, command_result::unknown, {}},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.choice);
    Ctestowner owner;
    // The choice picks the row, while the handler receives the separate 7, hence "delete 7".
    EXPECT_EQ(dispatch_choice(choices, owner, s.choice, 7, s.job_running), s.result);
    EXPECT_EQ(owner.ran, s.ran);
  }
}
