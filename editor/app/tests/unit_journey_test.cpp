// A person builds a project in the main window: adds an FLV and an MP3 file
// made by ffmpeg through the file manager, opens the FLV's edit windows,
// makes units of it (sending the commands the source windows send, with the
// range set in the slot's data as a window sets it), moves, copies, pastes
// and deletes units through the unit list, saves, starts anew and opens the
// saved project again. Also: a running job refuses every table change, and
// a file list that names files elsewhere makes a deletion touch none of them.
#include "shared/command_codes.h"
#include "main_window_test.h"
#include "app/editor_resources.h"
#include "app/file_manager_dlg.h"
#include "app/main_dialog.h"
#include "views/my_edit_out_view.h"
#include "views/output_bar.h"
#include "shared/resource.h"
#include "project/edit_slots.h"
#include "project/file_list_file.h"
#include "project/index_files.h"
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project/unit_list_ops.h"
#include "project/window_globals.h"
#include "views/flv_audio_wnd.h"
#include "views/flv_video_wnd.h"
#include "views/source_windows.h"
#include "audioedit/audio_edit_dlg.h"
#include "videoedit/video_edit_dlg.h"

#include "controls/skin_colour.h"
#include "controls/window_skin.h"

#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/tools.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string journey_flv, journey_mp3;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class UnitJourney : public main_window_test {
protected:
  static void SetUpTestSuite() {
    if (!zarvtest::have_tool("ffmpeg")) return;
    // Four seconds of H.263 picture at 25 frames a second with MP3 sound, a key frame every ten frames.
    journey_flv = zarvtest::ffmpeg_make(
        "片段.flv",
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
        "-c:v flv -g 10 -c:a libmp3lame -ar 22050 -ac 1 -b:a 32k -f flv");
    journey_mp3 = zarvtest::ffmpeg_make(
        "歌.mp3", "-f lavfi -i sine=frequency=660:sample_rate=22050 -t 10 -c:a libmp3lame -ac 1 -b:a 32k -f mp3");
  }

  void SetUp() override {
    ZARVTEST_REQUIRE_FFMPEG();
    ASSERT_FALSE(journey_flv.empty());
    ASSERT_FALSE(journey_mp3.empty());
    start_clean();
  }

  // The index files the probe made for this run's files go with the run.
  void TearDown() override { end_clean(); }

  static void send(Cmaindialog& d, UINT code, LPARAM argument) { ::SendMessageA(d.m_hWnd, WM_EDITCMD, code, argument); }

  static void click_row(Cskinlist& list, int row) {
    RECT r{};
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    ui_test::click(list.m_hWnd, r.left + 60, (r.top + r.bottom) / 2);
  }
  static void right_click_row(Cskinlist& list, int row) {
    RECT r{};
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(r.left + 60, (r.top + r.bottom) / 2);
    ::SendMessageA(list.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::SendMessageA(list.m_hWnd, WM_RBUTTONUP, 0, at);
  }

  // The audio index of an MP3 file, as the analysis writes it: one entry
  // per frame of 1152 samples at 22050 Hz.
  static void write_mp3_index(const infile_rec& mp3) {
    const int frames = 190;
    std::vector<aidx_entry_rec> e(frames, aidx_entry_rec{});
    for (int i = 0; i < frames; ++i) {
      e[std::size_t(i)].time_ms = int(i * 1152 * 1000LL / 22050);
      e[std::size_t(i)].pcm_start = i * 2304;
      e[std::size_t(i)].pcm_end = (i + 1) * 2304;
    }
    std::FILE* f = std::fopen(mp3.audio_index_path, "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(aidx_write(f, aidx_header_rec{2, 22050, 1, 32, frames}, e.data(), frames, nullptr, 0));
    std::fclose(f);
  }

  // The source window's add: its selection in the slot's data, then its command.
  static void add_range(Cmaindialog& d, int slot, int start, int end, UINT code) {
    g_slot_windows[slot].video.view.sel_start = start;
    g_slot_windows[slot].video.view.sel_end = end;
    send(d, code, slot);
  }

  static std::vector<int> unit_slots() {
    std::vector<int> s;
    for (int u = 0; u < g_unit_count; ++u) s.push_back(g_unit_table[u].slot);
    return s;
  }

  // The unit list shows the table: one row per unit in order, with its texts.
  static void expect_list_shows_units(Cmaindialog& d) {
    Cskinlist& list = d.unit_list_panel.unit_list;
    ASSERT_EQ(list.GetItemCount(), g_unit_count);
    for (int u = 0; u < g_unit_count; ++u) {
      const auto texts = unit_row_texts(g_unit_table[u]);
      for (int k = 0; k < UNIT_LIST_COLUMNS; ++k)
        EXPECT_EQ(std::string(list.GetItemText(u, k).c_str()), texts[std::size_t(k)]) << "row " << u << " column " << k;
    }
  }

  static int checked_row(Cskinlist& list) {
    for (int row = list.GetItemCount() - 1; row >= 0; --row)
      if (list.GetCheck(row)) return row;
    return -1;
  }

  // The FLV and the MP3 in the file list, the FLV's windows open in slot 0.
  void add_files_and_open_the_flv(Cmaindialog& d) {
    add_file(d, journey_flv);
    add_file(d, journey_mp3);
    ASSERT_EQ(g_infile_count, 2);
    write_mp3_index(g_infile_table[1]);
    Cskinlist& files = d.file_manager->file_list;
    click_row(files, 0);
    ASSERT_EQ(checked_row(files), 0);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
    ASSERT_EQ(g_slot_count, 1);
    ASSERT_GT(g_slot_windows[0].video.view.video.size(), 90u);
  }
};

TEST_F(UnitJourney, BuildsAProjectThroughTheFileManagerAndTheUnitList) {
  Cmaindialog dialog;
  std::vector<unit_rec> saved;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    // The file manager belongs to the main window, as in the program: it stays above it.
    ASSERT_NE(d.file_manager, nullptr);
    EXPECT_EQ(::GetWindow(d.file_manager->m_hWnd, GW_OWNER), d.m_hWnd);
    add_files_and_open_the_flv(d);
    EXPECT_STREQ(g_infile_table[0].format_name, "FLV");
    EXPECT_EQ(g_infile_table[0].width, 160);
    EXPECT_STREQ(g_infile_table[1].format_name, "MP3");
    Cskinlist& files = d.file_manager->file_list;
    ASSERT_EQ(files.GetItemCount(), 2);
    EXPECT_EQ(std::string(files.GetItemText(1, 1).c_str()), journey_mp3);
    EXPECT_EQ(std::string(files.GetItemText(0, 3).c_str()), "FLV");
    // The analysis has run on both files without a word to the user.
    for (const auto& box : msgbox_record::shown()) EXPECT_EQ(box.text.find("Canalysisdlg"), std::string::npos);
    // The file list was saved when the files went to the analysis.
    EXPECT_EQ(file_list_read(file_list_path().c_str()).size(), 2u);
    ui_test::render_to_png(d.file_manager->m_hWnd, "file_manager_dlg.png");

    // Two units of the FLV (the second on a copy of its slot), one with the MP3's sound.
    add_range(d, 0, 5, 30, CMD_MAIN_UNIT_ADD_RANGE);
    ASSERT_EQ(g_unit_count, 1);
    const auto& frames = g_slot_windows[0].video.view.video;
    EXPECT_EQ(g_unit_table[0].video_start_ms, frames[5].time_ms);
    EXPECT_EQ(g_unit_table[0].video_end_ms - g_unit_table[0].video_start_ms, 1000);
    EXPECT_EQ(g_unit_table[0].sound_kind, AUDIOSRC_SOURCE);
    add_range(d, 0, 40, 70, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    // The new unit, on the copy of the slot, is the ticked one the panels edit.
    EXPECT_EQ(checked_row(d.unit_list_panel.unit_list), 1);
    EXPECT_EQ(d.cur_unit, 1);
    EXPECT_EQ(d.cur_slot, g_unit_table[1].slot);
    g_slot_table[0].sound_kind = AUDIOSRC_MP3;
    std::strcpy(g_slot_table[0].mp3_path, journey_mp3.c_str());
    add_range(d, 0, 60, 90, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    ASSERT_EQ(g_unit_count, 3);
    EXPECT_EQ(checked_row(d.unit_list_panel.unit_list), 2);
    EXPECT_EQ(d.cur_unit, 2);
    EXPECT_EQ(unit_slots(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g_unit_table[1].sound_kind, AUDIOSRC_SOURCE);
    EXPECT_EQ(g_unit_table[2].sound_kind, AUDIOSRC_MP3);
    EXPECT_STREQ(g_unit_table[2].mp3_path, journey_mp3.c_str());
    EXPECT_EQ(g_unit_table[2].audio_start, 0);
    EXPECT_GT(g_unit_table[2].audio_end_ms, 1100);
    expect_list_shows_units(d);
    EXPECT_EQ(std::string(d.unit_list_panel.unit_list.GetItemText(2, 1).c_str()), "mp3声音");
    // The output timeline holds the units' frames one after the other, each
    // from its slot's entry, in output time.
    ASSERT_NE(d.output_bar, nullptr);
    ASSERT_NE(d.output_bar->view, nullptr);
    const timeline_data& timeline = d.output_bar->view->data();
    ASSERT_EQ(timeline.frames.size(), 25u + 30u + 30u);
    EXPECT_EQ(timeline.frames[0].source_time, frames[5].time_ms);
    EXPECT_EQ(timeline.frames[25].unit_number, 1);
    EXPECT_EQ(timeline.frames[25].source_time, frames[40].time_ms);
    EXPECT_EQ(timeline.frames[25].output_time, 1000);
    EXPECT_EQ(timeline.frames[26].output_time - timeline.frames[25].output_time,
              frames[41].time_ms - frames[40].time_ms);
    EXPECT_EQ(g_dirty, 1);

    // The third unit moves up with the list's button; in modify mode the button does nothing.
    Cskinlist& units = d.unit_list_panel.unit_list;
    click_row(units, 2);
    EXPECT_EQ(checked_row(units), 2);
    EXPECT_EQ(d.cur_unit, 2);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_MODIFY);
    EXPECT_TRUE(g_slot_windows[2].video.modify);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_UP);
    EXPECT_EQ(unit_slots(), (std::vector<int>{0, 1, 2}));
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_MODIFY);
    EXPECT_FALSE(g_slot_windows[2].video.modify);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_UP);
    EXPECT_EQ(unit_slots(), (std::vector<int>{0, 2, 1}));
    expect_list_shows_units(d);
    EXPECT_EQ(checked_row(units), 1);

    // Copy the checked unit (the MP3 one) and paste it at the end.
    ui_test::click_control(d.m_hWnd, IDC_MAIN_COPY);
    EXPECT_EQ(d.clip_slot, 2);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_PASTE);
    ASSERT_EQ(g_unit_count, 4);
    EXPECT_EQ(unit_slots(), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(g_unit_table[3].video_start, 60);
    EXPECT_EQ(g_unit_table[3].sound_kind, AUDIOSRC_MP3);
    expect_list_shows_units(d);

    // The unit menu of the list moves the pasted unit to the start.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(9); }});
    right_click_row(units, 3);
    ui_test::pump();
    EXPECT_EQ(unit_slots(), (std::vector<int>{3, 0, 2, 1}));
    expect_list_shows_units(d);
    EXPECT_EQ(checked_row(units), 0);
    EXPECT_EQ(d.cur_slot, 3);
    // To the end and back: the moved unit stays the ticked one.
    ui_test::act_in_menu({[] { ui_test::click_menu_item(10); }});
    right_click_row(units, 0);
    ui_test::pump();
    EXPECT_EQ(unit_slots(), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(checked_row(units), 3);
    EXPECT_EQ(d.cur_unit, 3);
    EXPECT_EQ(d.cur_slot, 3);
    ui_test::act_in_menu({[] { ui_test::click_menu_item(9); }});
    right_click_row(units, 3);
    ui_test::pump();
    EXPECT_EQ(unit_slots(), (std::vector<int>{3, 0, 2, 1}));
    expect_list_shows_units(d);
    ui_test::render_to_png(d.unit_list_panel.m_hWnd, "unit_list_panel.png");
    ui_test::render_to_png(d.m_hWnd, "main_dialog_with_units.png");

    // Delete the unit of slot 0: "No" keeps it, "Yes" deletes it and frees its slot.
    click_row(units, 1);
    msgbox_record::queue_answer(IDNO);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_DELETE);
    EXPECT_EQ(g_unit_count, 4);
    click_row(units, 1);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_DELETE);
    EXPECT_EQ(unit_slots(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(g_slot_table[0].state, 2);
    expect_list_shows_units(d);
    for (int u = 0; u < g_unit_count; ++u) saved.push_back(g_unit_table[u]);

    // Save (the save button's "覆盖保存"), start a new project, open the saved one.
    const std::string project = folder.file("工程.ZRJ");
    ui_test::queue_file_answer(project);
    d.on_save();
    ASSERT_TRUE(exists(project));
    EXPECT_EQ(g_dirty, 0);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_NEW);
    EXPECT_EQ(g_unit_count, 0);
    EXPECT_EQ(units.GetItemCount(), 0);
    EXPECT_EQ(g_slot_count, 0);
    ui_test::queue_file_answer(project);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_OPEN);
    ASSERT_EQ(g_unit_count, 3);
    for (int u = 0; u < g_unit_count; ++u) {
      EXPECT_EQ(g_unit_table[u].video_start, saved[std::size_t(u)].video_start) << u;
      EXPECT_EQ(g_unit_table[u].video_end, saved[std::size_t(u)].video_end) << u;
      EXPECT_EQ(g_unit_table[u].sound_kind, saved[std::size_t(u)].sound_kind) << u;
      EXPECT_EQ(g_unit_table[u].audio_end, saved[std::size_t(u)].audio_end) << u;
      // Each unit got windows of its own, showing its range over its file's entries.
      const int s = g_unit_table[u].slot;
      ASSERT_TRUE(slot_usable(s)) << u;
      EXPECT_EQ(g_slot_windows[s].video.view.sel_start, g_unit_table[u].video_start);
      EXPECT_FALSE(g_slot_windows[s].video.view.video.empty());
    }
    EXPECT_EQ(g_unit_table[0].sound_kind, AUDIOSRC_MP3);
    EXPECT_EQ(g_slot_windows[g_unit_table[0].slot].audio.view.audio.size(), 190u);
    expect_list_shows_units(d);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
}

// ---- the unit menu ---------------------------------------------------------------------------

namespace {

// What the unit menu did beyond the tables: the windows it asked to play or
// to change a sound, and the editing windows it opened (each given up at once).
std::vector<std::string> g_menu_calls;

bool record_play(int slot) {
  g_menu_calls.push_back("play " + std::to_string(slot));
  return true;
}
void record_sound(int slot) {
  g_menu_calls.push_back("sound " + std::to_string(slot) + (g_slot_windows[slot].video.modify ? " modifying" : ""));
}

// Gives up the editing window the menu opens, noting which it was.
void CALLBACK give_up_editing_window(HWND, UINT, UINT_PTR id, DWORD) {
  CWnd* w = CWnd::FromHandlePermanent(::GetActiveWindow());
  if (w == nullptr || !::IsWindowVisible(w->m_hWnd)) return;
  const char* which = dynamic_cast<Cvideoeditdlg*>(w)   ? "video editing window"
                      : dynamic_cast<Caudioeditdlg*>(w) ? "audio editing window"
                                                        : nullptr;
  if (which == nullptr) return;
  ::KillTimer(nullptr, id);
  g_menu_calls.emplace_back(which);
  ui_test::click_control(w->m_hWnd, which[0] == 'v' ? IDC_VIDEO_EDIT_CANCEL : IDC_AUDIO_EDIT_CANCEL);
}

// One choice of the unit menu on a context unit, and what it leaves.
struct menu_case {
  const char* what;
  LPARAM choice;
  int context_unit;
  int answer;                      // the delete question's answer, 0 when none is asked
  std::vector<int> slots;          // the units' slots afterwards, in order
  int clip_slot;                   // the copied slot afterwards
  bool modifying;                  // the unit list's modify button is down afterwards
  std::vector<std::string> calls;  // what it asked of the windows
};

// Three units, of slots 0, 1 and 2, the last one ticked; nothing copied.
const menu_case MENU_CASES[] = {
    {"back", UNITMENU_MOVE_BACK, 0, 0, {1, 0, 2}, -1, false, {}},
    {"forward", UNITMENU_MOVE_FORWARD, 2, 0, {1, 2, 0}, -1, false, {}},
    {"first", UNITMENU_MOVE_FIRST, 2, 0, {0, 1, 2}, -1, false, {}},
    {"last", UNITMENU_MOVE_LAST, 0, 0, {1, 2, 0}, -1, false, {}},
    // Copy takes the ticked unit (the one just moved), whichever unit the menu was opened on.
    {"copy", UNITMENU_COPY, 1, 0, {1, 2, 0}, 0, false, {}},
    {"paste at the end", UNITMENU_PASTE_APPEND, 1, 0, {1, 2, 0, 3}, 0, false, {}},
    {"paste before", UNITMENU_PASTE_INSERT, 1, 0, {1, 4, 2, 0, 3}, 0, false, {}},
    {"delete, no", UNITMENU_DELETE, 1, IDNO, {1, 4, 2, 0, 3}, 0, false, {}},
    {"delete, yes", UNITMENU_DELETE, 1, IDYES, {1, 2, 0, 3}, 0, false, {}},
    {"modify", UNITMENU_MODIFY, 0, 0, {1, 2, 0, 3}, 0, true, {}},
    {"change the sound", UNITMENU_MODIFY_AUDIO, 2, 0, {1, 2, 0, 3}, 0, true, {"sound 0 modifying"}},
    {"play", UNITMENU_PLAY, 3, 0, {1, 2, 0, 3}, 0, false, {"play 3"}},
    {"edit the video", UNITMENU_EDIT_VIDEO, 0, 0, {1, 2, 0, 3}, 0, false, {"video editing window"}},
    {"edit the sound", UNITMENU_EDIT_AUDIO, 0, 0, {1, 2, 0, 3}, 0, false, {"audio editing window"}},
    {"a unit past the last", UNITMENU_DELETE, 4, 0, {1, 2, 0, 3}, 0, false, {}},
    {"no such choice", 13, 0, 0, {1, 2, 0, 3}, 0, false, {}},
};

}  // namespace

TEST_F(UnitJourney, EachUnitMenuChoiceCarriesOutItsCommandOnTheUnitItWasOpenedOn) {
  Cmaindialog dialog;
  const source_window_procs windows = g_source_windows;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    add_files_and_open_the_flv(d);
    add_range(d, 0, 5, 30, CMD_MAIN_UNIT_ADD_RANGE);
    add_range(d, 0, 40, 60, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    add_range(d, 0, 60, 90, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    ASSERT_EQ(unit_slots(), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(d.clip_slot, -1);
    g_source_windows.play_unit = record_play;
    g_source_windows.edit_sound = record_sound;
    Cskinbutton& modify = d.unit_list_panel.modify_button;
    for (const menu_case& c : MENU_CASES) {
      SCOPED_TRACE(c.what);
      g_menu_calls.clear();
      msgbox_record::clear();
      if (c.answer != 0) msgbox_record::queue_answer(c.answer);
      const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, give_up_editing_window);
      send(d, CMD_MAIN_SET_CONTEXT_UNIT, c.context_unit);
      send(d, CMD_MAIN_UNIT_MENU, c.choice);
      ::KillTimer(nullptr, timer);
      EXPECT_EQ(unit_slots(), c.slots);
      expect_list_shows_units(d);
      EXPECT_EQ(d.clip_slot, c.clip_slot);
      EXPECT_EQ(modify.get_check() != FALSE, c.modifying);
      EXPECT_EQ(g_menu_calls, c.calls);
      const auto boxes = msgbox_record::shown();
      ASSERT_EQ(boxes.size(), c.answer != 0 ? 1u : 0u);
      if (c.answer != 0) {
        EXPECT_EQ(boxes[0].text.rfind("确认删除FLV单元[" + std::to_string(c.context_unit) + "] 文件", 0), 0u)
            << boxes[0].text;
      }
      if (c.modifying) {
        const int slot = g_unit_table[c.context_unit].slot;
        EXPECT_TRUE(g_slot_windows[slot].video.modify) << "the unit's windows are in modify mode";
        ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_MODIFY);
        EXPECT_FALSE(g_slot_windows[slot].video.modify);
      }
    }
    g_source_windows = windows;
    g_dirty = 0;
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
  g_source_windows = windows;
}

TEST_F(UnitJourney, ARunningJobRefusesEveryChangeOfTheTables) {
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    add_files_and_open_the_flv(d);
    add_range(d, 0, 5, 30, CMD_MAIN_UNIT_ADD_RANGE);
    ASSERT_EQ(g_unit_count, 1);
    click_row(d.unit_list_panel.unit_list, 0);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_COPY);
    ASSERT_EQ(d.clip_slot, 0);

    g_playing = 1;
    add_range(d, 0, 40, 70, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    send(d, CMD_MAIN_UNIT_CLIPBOARD, CLIPBOARD_PASTE);
    send(d, CMD_MAIN_UNIT_DELETE, 0);
    send(d, CMD_MAIN_SLOT_CLOSE, 0);
    send(d, CMD_MAIN_FILE, FILELIST_DELETE);
    send(d, CMD_MAIN_FILE_ACTION, FILEACT_OPEN);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_DELETE);
    EXPECT_EQ(g_unit_count, 1);
    EXPECT_EQ(g_slot_count, 1);
    EXPECT_EQ(g_infile_count, 2);
    EXPECT_EQ(g_slot_table[0].state, 1);
    EXPECT_EQ(platform_window_text(d.status_label.m_hWnd),
              "正在播放或输出，不能修改编辑单元、文件列表及编辑窗口，请先停止");
    // Stopping is allowed: the job is asked to end.
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_STOP);
    EXPECT_EQ(g_playing, 0);
    send(d, CMD_MAIN_UNIT_DELETE, 0);
    EXPECT_EQ(g_unit_count, 0);
    g_dirty = 0;
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
}

TEST_F(UnitJourney, AFileInUseStaysAndDeletingAnotherRenumbersTheUnits) {
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    // The MP3 comes first here, so the FLV's record moves when it goes.
    add_file(d, journey_mp3);
    add_file(d, journey_flv);
    ASSERT_EQ(g_infile_count, 2);
    write_mp3_index(g_infile_table[0]);
    const std::string mp3_index = g_infile_table[0].audio_index_path;
    ASSERT_TRUE(exists(mp3_index));
    Cskinlist& files = d.file_manager->file_list;
    click_row(files, 1);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
    add_range(d, 0, 5, 30, CMD_MAIN_UNIT_ADD_RANGE);
    ASSERT_EQ(g_unit_count, 1);
    ASSERT_EQ(g_unit_table[0].file_index, 1);
    const std::string flv_video_index = g_infile_table[1].video_index_path;

    msgbox_record::clear();
    click_row(files, 1);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_DELETE);
    EXPECT_EQ(g_infile_count, 2);
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text,
              "MP3 或FLV在输出FLV单元中使用 不能删除，如要删除窗口先删除FLV输出单元记录");
    EXPECT_TRUE(exists(flv_video_index));

    click_row(files, 0);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_DELETE);
    ASSERT_EQ(g_infile_count, 1);
    EXPECT_EQ(files.GetItemCount(), 1);
    EXPECT_EQ(g_unit_table[0].file_index, 0);
    EXPECT_EQ(g_slot_table[0].file_index, 0);
    EXPECT_STREQ(g_infile_table[0].path, journey_flv.c_str());
    EXPECT_FALSE(exists(mp3_index));  // the deleted file's index went with it
    EXPECT_EQ(file_list_read(file_list_path().c_str()).size(), 1u);
    g_dirty = 0;
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
}

TEST_F(UnitJourney, AListNamingFilesElsewhereMakesADeletionTouchNoneOfThem) {
  // A list file whose records name, as their index files, a file outside
  // the dat folder, a file of the index form in another folder, and one
  // index file in the dat folder that both share. Their sources are there,
  // so both are kept at start-up.
  zarvtest::temp_dir elsewhere;
  const std::string precious = elsewhere.file("precious.doc");
  const std::string lookalike = elsewhere.file("fau20300102030405.dat");
  const std::string shared = index_dat_folder() + "/flv20300102030499.dat";
  for (const std::string& p : {precious, lookalike, shared}) zarvtest::write_file(p, zarvtest::bytes(64, 1));
  infile_rec records[2] = {};
  const std::string fields[2][3] = {{journey_flv, precious, shared}, {journey_mp3, lookalike, shared}};
  for (int i = 0; i < 2; ++i) {
    std::snprintf(records[i].path, sizeof records[i].path, "%s", fields[i][0].c_str());
    std::snprintf(records[i].video_index_path, sizeof records[i].video_index_path, "%s", fields[i][1].c_str());
    std::snprintf(records[i].audio_index_path, sizeof records[i].audio_index_path, "%s", fields[i][2].c_str());
  }
  ASSERT_TRUE(file_list_write(file_list_path().c_str(), records, 2));

  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    Cskinlist& files = d.file_manager->file_list;
    ASSERT_EQ(g_infile_count, 2);
    ASSERT_EQ(files.GetItemCount(), 2);
    click_row(files, 0);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_DELETE);
    ASSERT_EQ(g_infile_count, 1);
    EXPECT_TRUE(exists(shared));  // the remaining record still reads it
    click_row(files, 0);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_DELETE);
    EXPECT_EQ(g_infile_count, 0);
    EXPECT_EQ(files.GetItemCount(), 0);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
  EXPECT_TRUE(exists(precious));
  EXPECT_TRUE(exists(lookalike));
  EXPECT_FALSE(exists(shared));  // the probe's own file, no longer named by any record
  EXPECT_TRUE(file_list_read(file_list_path().c_str()).empty());
}

// Source windows as their issue will make them: each slot's pair exists
// between create and destroy, and every call the main window makes on them
// is noted.
struct fake_source_windows {
  struct layout_call {
    int slot, width, height;
  };
  static inline std::vector<int> created, destroyed, recoloured;
  static inline std::vector<layout_call> laid_out;
  static inline char pair[SLOT_CAPACITY][2];  // what the slots' window pointers point at

  static bool create(int s, CWnd*, CWnd*) {
    created.push_back(s);
    g_slot_table[s].video_wnd = reinterpret_cast<Cflvvideownd*>(&pair[s][0]);
    g_slot_table[s].audio_wnd = reinterpret_cast<Cflvaudiownd*>(&pair[s][1]);
    return true;
  }
  static void destroy(int s) {
    destroyed.push_back(s);
    g_slot_table[s].video_wnd = nullptr;
    g_slot_table[s].audio_wnd = nullptr;
  }
  static void layout(int s, int width, int height) { laid_out.push_back({s, width, height}); }
  static void apply_ui_color(int s) { recoloured.push_back(s); }

  fake_source_windows() {
    created.clear();
    destroyed.clear();
    recoloured.clear();
    laid_out.clear();
    saved_ = g_source_windows;
    g_source_windows = source_window_procs{};
    g_source_windows.create = create;
    g_source_windows.destroy = destroy;
    g_source_windows.layout = layout;
    g_source_windows.apply_ui_color = apply_ui_color;
  }
  ~fake_source_windows() { g_source_windows = saved_; }
  // The layouts since the last call, then forgotten.
  static std::vector<layout_call> take_layouts() { return std::exchange(laid_out, {}); }

private:
  source_window_procs saved_;
};

TEST_F(UnitJourney, TheSlotsWindowsFollowTheLayoutsTheColourNewAndTheExit) {
  fake_source_windows windows;
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    add_files_and_open_the_flv(d);
    add_range(d, 0, 5, 30, CMD_MAIN_UNIT_ADD_RANGE);
    add_range(d, 0, 40, 70, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    ASSERT_EQ(g_slot_count, 2);
    ASSERT_EQ(fake_source_windows::created, (std::vector<int>{0, 1}));
    const int band_width = d.source_area.cx - 24;

    // A new colour reaches the file manager's rows (eight columns in
    // shades of it) and both slots' windows.
    g_ui_color = 0x3070A0;
    send(d, CMD_MAIN_COLOR_CHANGED, 0);
    EXPECT_EQ(fake_source_windows::recoloured, (std::vector<int>{0, 1}));
    Cskinlist& files = d.file_manager->file_list;
    for (int row = 0; row < files.GetItemCount(); ++row)
      for (int k = 0; k < 8; ++k) {
        const skinlist_row_rec* r = files.row(row);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->text_colours[std::size_t(k)], colour_lighten(g_ui_color, BYTE(170 - 20 * k))) << row << "/" << k;
        EXPECT_EQ(r->back_colours[std::size_t(k)], colour_darken(g_ui_color, BYTE(20 * k + 21))) << row << "/" << k;
      }

    // A pair out of its band goes back to it when the user switches the
    // source tab; the backdrops then hold both bands.
    g_slot_windows[1].video.origin_y = g_slot_windows[1].audio.origin_y = 700;
    fake_source_windows::take_layouts();
    RECT audio_tab{};
    ASSERT_TRUE(d.source_tabs.SendMessage(TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&audio_tab)));
    ui_test::click(d.source_tabs.m_hWnd, (audio_tab.left + audio_tab.right) / 2,
                   (audio_tab.top + audio_tab.bottom) / 2);
    ui_test::pump();
    ASSERT_EQ(d.source_tabs.SendMessage(TCM_GETCURSEL), 1);
    EXPECT_EQ(g_slot_windows[1].video.origin_y, 1 + SLOT_BAND_HEIGHT);
    EXPECT_EQ(g_slot_windows[1].audio.origin_y, 1 + SLOT_BAND_HEIGHT);
    const auto moved = fake_source_windows::take_layouts();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].slot, 1);
    EXPECT_EQ(moved[0].width, band_width);
    EXPECT_EQ(moved[0].height, SLOT_BAND_HEIGHT);
    EXPECT_EQ(d.audio_page.view->GetTotalSize().cy, 2 * SLOT_BAND_HEIGHT + 1);

    // Maximised, both pairs take the new width, and the checked unit's pair
    // is the selected one.
    click_row(d.unit_list_panel.unit_list, 0);
    ASSERT_EQ(d.unit_list_panel.get_checked_unit(), 0);
    g_slot_windows[1].video.selected = true;
    const POINT maximise = skin_caption_button_point(d.m_hWnd, SKIN_BUTTON_MAXIMISE);
    ui_test::click(d.m_hWnd, maximise.x, maximise.y);
    ui_test::pump();
    ASSERT_EQ(d.large_layout, 1);
    const auto large = fake_source_windows::take_layouts();
    ASSERT_GE(large.size(), 2u);
    EXPECT_EQ(large.back().width, d.source_area.cx - 24);
    EXPECT_TRUE(g_slot_windows[0].video.selected);
    EXPECT_TRUE(g_slot_windows[0].audio.selected);
    EXPECT_FALSE(g_slot_windows[1].video.selected);

    // New closes both pairs and leaves the backdrops empty.
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(d.m_hWnd, IDC_MAIN_NEW);
    EXPECT_EQ(fake_source_windows::destroyed, (std::vector<int>{0, 1}));
    for (myscrollview* view : {d.video_page.view, d.audio_page.view}) {
      EXPECT_EQ(view->GetTotalSize().cx, 20);
      EXPECT_EQ(view->GetTotalSize().cy, 20);
    }

    // The exit closes a pair still open and frees its entries.
    fake_source_windows::destroyed.clear();
    click_row(files, 0);
    ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
    ASSERT_EQ(g_slot_count, 1);
    ASSERT_FALSE(g_slot_windows[0].video.view.video.empty());
    g_dirty = 0;
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
  EXPECT_EQ(fake_source_windows::destroyed, (std::vector<int>{0}));
  EXPECT_TRUE(g_slot_windows[0].video.view.video.empty());
  EXPECT_TRUE(g_slot_windows[0].audio.view.audio.empty());
}

}  // namespace

namespace {

// Whether slot s's video window lies wholly inside the visible part of the video source page's backdrop.
bool slot_in_sight(Cmaindialog& d, int s) {
  RECT band{}, shown{};
  ::GetWindowRect(static_cast<HWND>(g_slot_table[s].video_hwnd), &band);
  d.video_page.view->GetClientRect(&shown);
  POINT tl{shown.left, shown.top}, br{shown.right, shown.bottom};
  ::ClientToScreen(d.video_page.view->m_hWnd, &tl);
  ::ClientToScreen(d.video_page.view->m_hWnd, &br);
  return band.top >= tl.y && band.bottom <= br.y && band.bottom > band.top;
}

}  // namespace

TEST_F(UnitJourney, TheThirdAndFourthSourceWindowsAreReachedByScrolling) {
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    add_file(d, journey_flv);
    ASSERT_EQ(g_infile_count, 1);
    click_row(d.file_manager->file_list, 0);
    for (int k = 0; k < 4; ++k) {
      ui_test::click_control(d.file_manager->m_hWnd, IDC_FILES_EDIT);
      ASSERT_EQ(g_slot_count, k + 1);
      ui_test::pump();
      // The slot just opened is brought into sight.
      EXPECT_TRUE(slot_in_sight(d, k)) << "slot " << k;
    }
    myscrollview* view = d.video_page.view;
    ASSERT_NE(view, nullptr);
    const HWND panel = view->m_hWnd;
    // The backdrop's vertical bar spans the four bands.
    SCROLLINFO bar{};
    bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    ASSERT_TRUE(::GetScrollInfo(panel, SB_VERT, &bar));
    EXPECT_GE(bar.nMax + 1, 4 * SLOT_BAND_HEIGHT);
    EXPECT_LT(int(bar.nPage), bar.nMax + 1);
    EXPECT_GT(bar.nPos, 0);
    EXPECT_NE(::GetWindowLongA(panel, GWL_STYLE) & WS_VSCROLL, 0);
    ui_test::render_to_png(d.m_hWnd, "source_page_fourth_slot.png");
    // The wheel turned up takes the view back to the first slot.
    for (int turn = 0; turn < 40 && view->GetScrollPosition().y > 0; ++turn)
      ::SendMessageA(panel, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(view->GetScrollPosition().y, 0);
    EXPECT_TRUE(slot_in_sight(d, 0));
    EXPECT_FALSE(slot_in_sight(d, 3));
    // The scroll bar's thumb dragged to the third band shows the third slot.
    ::SendMessageA(panel, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, g_slot_table[2].y - 1), 0);
    ui_test::pump();
    EXPECT_TRUE(slot_in_sight(d, 2));
    ui_test::render_to_png(d.m_hWnd, "source_page_third_slot.png");
    // The wheel turned down reaches the fourth.
    for (int turn = 0; turn < 40 && !slot_in_sight(d, 3); ++turn)
      ::SendMessageA(panel, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_TRUE(slot_in_sight(d, 3));
    // Activating the first slot's window brings its band back.
    send(d, CMD_MAIN_SLOT_SELECT, 0);
    ui_test::pump();
    EXPECT_TRUE(slot_in_sight(d, 0));
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
}

namespace {

// Where a range view stands, and the farthest it can go.
int view_left(const myeditview& v) { return v.GetScrollPosition().x; }
int view_reach(const myeditview& v) {
  SCROLLINFO bar{};
  bar.fMask = SIF_RANGE | SIF_PAGE;
  ::GetScrollInfo(v.m_hWnd, SB_HORZ, &bar);
  return bar.nMax + 1 - int(bar.nPage);
}
void views_home(int slot) {
  for (Csourcewindow* w : {static_cast<Csourcewindow*>(g_slot_table[slot].video_wnd),
                           static_cast<Csourcewindow*>(g_slot_table[slot].audio_wnd)})
    w->view->ScrollToPosition(POINT{0, 0});
}

}  // namespace

TEST_F(UnitJourney, ChoosingAUnitBringsItsStartIntoItsRangeViewsAndModifyStartsThere) {
  // Thirty seconds, so that a unit's start lies far along both range views.
  const std::string long_flv = zarvtest::ffmpeg_make(
      "长片段.flv",
      "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 30 "
      "-c:v flv -g 10 -c:a libmp3lame -ar 44100 -ac 1 -b:a 32k -f flv");
  ASSERT_FALSE(long_flv.empty());
  Cmaindialog dialog;
  run_as_the_program(dialog, [&] {
    Cmaindialog& d = dialog;
    add_file(d, long_flv);
    ASSERT_EQ(g_infile_count, 1);
    open_file_windows(d, 0);
    ASSERT_EQ(g_slot_count, 1);
    add_range(d, 0, 300, 400, CMD_MAIN_UNIT_ADD_RANGE);
    add_range(d, 0, 10, 40, CMD_MAIN_UNIT_ADD_RANGE_COPY);
    ASSERT_EQ(g_unit_count, 2);
    ASSERT_EQ(g_unit_table[1].slot, 1);
    const myeditview& video = *g_slot_table[0].video_wnd->view;
    const myeditview& audio = *g_slot_table[0].audio_wnd->view;
    const int video_x = video.geometry().x(300), audio_x = audio.geometry().x(g_unit_table[0].audio_start);
    ASSERT_GT(audio_x, 60);
    ASSERT_LT(video_x - 60, view_reach(video)) << "the views can reach the unit's start";
    ASSERT_LT(audio_x - 20, view_reach(audio));
    Cskinlist& units = d.unit_list_panel.unit_list;

    // The unit picked in the timeline: its video start 96 pixels in, its sound 20 entries.
    click_row(units, 1);
    ASSERT_EQ(checked_row(units), 1);
    views_home(0);
    send(d, CMD_MAIN_UNIT_PICK, 0);
    EXPECT_EQ(checked_row(units), 0);
    EXPECT_EQ(view_left(video), video_x - 96);
    EXPECT_EQ(view_left(audio), audio_x - 20);
    // The other unit starts near its file's start: its views stand at 0.
    send(d, CMD_MAIN_UNIT_PICK, 1);
    EXPECT_EQ(view_left(*g_slot_table[1].video_wnd->view), 0);

    // The same when the unit is chosen in the unit list.
    views_home(0);
    click_row(units, 0);
    ASSERT_EQ(checked_row(units), 0);
    EXPECT_EQ(view_left(video), video_x - 96);
    EXPECT_EQ(view_left(audio), audio_x - 20);
    ui_test::render_to_png(g_slot_table[0].video_wnd->m_hWnd, "unit_selected_video_window.png");

    // Modify mode starts editing at the unit's start, 60 pixels in, the start marker chosen.
    views_home(0);
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_MODIFY);
    ASSERT_TRUE(g_slot_windows[0].video.modify);
    EXPECT_EQ(view_left(video), video_x - 60);
    EXPECT_EQ(view_left(audio), audio_x - 60);
    for (Csourcewindow* w : {static_cast<Csourcewindow*>(g_slot_table[0].video_wnd),
                             static_cast<Csourcewindow*>(g_slot_table[0].audio_wnd)}) {
      EXPECT_TRUE(w->start_button.get_check());
      EXPECT_FALSE(w->end_button.get_check());
    }
    ui_test::render_to_png(g_slot_table[0].video_wnd->m_hWnd, "unit_modify_video_window.png");
    // Only that unit's windows edit meanwhile.
    for (Csourcewindow* w : {static_cast<Csourcewindow*>(g_slot_table[1].video_wnd),
                             static_cast<Csourcewindow*>(g_slot_table[1].audio_wnd)})
      for (UINT id : {IDC_VIDEO_SOURCE_START, IDC_VIDEO_SOURCE_END, IDC_VIDEO_SOURCE_EDIT, IDC_VIDEO_SOURCE_PLAY})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, int(id)))) << "button " << id;
    // Leaving it keeps the views where they are and the unit's range.
    ui_test::click_control(d.unit_list_panel.m_hWnd, IDC_UNIT_LIST_MODIFY);
    EXPECT_FALSE(g_slot_windows[0].video.modify);
    EXPECT_EQ(g_slot_windows[0].video.view.sel_start, 300);
    for (Csourcewindow* w : {static_cast<Csourcewindow*>(g_slot_table[1].video_wnd),
                             static_cast<Csourcewindow*>(g_slot_table[1].audio_wnd)})
      for (UINT id : {IDC_VIDEO_SOURCE_EDIT, IDC_VIDEO_SOURCE_PLAY})
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, int(id)))) << "button " << id << " again";
    ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT);
  });
}
