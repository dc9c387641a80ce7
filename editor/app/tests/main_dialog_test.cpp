// The main window as a user meets it: started into its skinned window (both
// layouts), closed in every way there is (each asking about unsaved work),
// and the project's New, Save, Save as and Open through its buttons with
// the file dialogs answered. Screenshots: main_dialog.png (normal layout),
// main_dialog_large.png (maximised).
#include "app/main_dialog.h"

#include "shared/command_codes.h"
#include "app/editor_resources.h"
#include "app/job_threads.h"
#include "shared/resource.h"
#include "effects/audio_effects.h"
#include "outputui/progress_dlg.h"
#include "engine/render_session.h"
#include "project/codec_binding.h"
#include "project/file_list_file.h"
#include "project/index_files.h"
#include "project/project_file.h"
#include "project/settings_file.h"
#include "project/window_globals.h"
#include "views/color_dlg.h"

#include "controls/skin_colour.h"
#include "controls/window_skin.h"

#include "platform/gbk.h"
#include "platform/msgbox.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using zarvtest::bytes;

// A screen as large as a desktop's, so that the maximised layout has room
// (Qt's offscreen screen is smaller than the main window).
const bool LARGE_SCREEN = [] {
  static const std::string config = zarvtest::temp_path("screen.json");
  zarvtest::write_file(config, [] {
    const std::string json = R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    return bytes(json.begin(), json.end());
  }());
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  return true;
}();

// The desktop's folders of a user of its own, so that the shortcuts of every
// start land in the test's folder.
class scoped_home {
public:
  explicit scoped_home(const std::string& home) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old == nullptr ? std::string() : std::string(old), old != nullptr});
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  }
  ~scoped_home() {
    for (const auto& s : saved_)
      if (s.had)
        ::setenv(s.name, s.value.c_str(), 1);
      else
        ::unsetenv(s.name);
  }

private:
  struct saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<saved> saved_;
};

std::string text_of(HWND dialog, UINT id) { return platform_window_text(GetDlgItem(dialog, int(id))); }

class MainDialog : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    editor_register_resources();
    settings_set_folder(folder.path().c_str());
    index_dat_folder_set((folder.path() + "/dat").c_str());
    msgbox_record::clear();
    g_dirty = 0;
    g_playing = 0;
  }
  void TearDown() override {
    index_dat_folder_set(nullptr);
    project_reset();
    g_infile_count = 0;
    g_dirty = 0;
    g_playing = 0;
  }

  // The settings file's text (GBK on disk).
  std::string settings_text() const {
    const bytes b = zarvtest::read_file(folder.file(SETTINGS_FILE_NAME));
    return gbk::to_utf8(std::string(b.begin(), b.end())).value_or("<not GBK>");
  }
  int questions(const char* text) const {
    int n = 0;
    for (const auto& box : msgbox_record::shown()) n += box.text == text;
    return n;
  }

  zarvtest::temp_dir folder;
  scoped_home home{folder.path()};
};

}  // namespace

TEST_F(MainDialog, StartsIntoItsSkinnedWindowWithItsBindingsAndBothLayouts) {
  Cmaindialog dialog;
  const INT_PTR result = ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(g_main_hwnd, h);
    EXPECT_EQ(g_thumb_hwnd, dialog.thumb_label.m_hWnd);
    EXPECT_EQ(platform_window_text(h), MAIN_TITLE_EMPTY);
    // The libraries the editor cannot start without, and the hooks they fill.
    EXPECT_NE(zirezo_binding.module, nullptr);
    EXPECT_NE(zarvaudiofx_binding.module, nullptr);
    EXPECT_NE(zarvx264decode_binding.module, nullptr);
    EXPECT_NE(g_project_slot_opener, &project_open_slot_data);
    EXPECT_EQ(skin_ui_colour(), g_ui_color);
    EXPECT_EQ(skin().skin_enabled, 1);

    const std::pair<UINT, const char*> captions[] = {
        {IDC_MAIN_NEW, "新建"},
        {IDC_MAIN_OPEN, "打开"},
        {IDC_MAIN_SAVE, "保存"},
        {IDC_MAIN_EXIT, "退出"},
        {IDC_MAIN_FILE_MANAGER, "文件管理"},
        {IDC_MAIN_HELP, "帮助"},
        {IDC_MAIN_ABOUT, "关于"},
        {IDC_MAIN_MOVE_FORWARD, "前移"},
        {IDC_MAIN_PASTE, "粘贴"},
    };
    for (auto [id, text] : captions) EXPECT_EQ(text_of(h, id), text) << id;
    // Every button of the main window, its unit list and its file manager has its picture.
    for (UINT icon : {IDI_OUTPUT_SETTINGS,
                      IDI_MAIN_FILE_MANAGER,
                      IDI_CANCEL,
                      IDI_MAIN_SAVE,
                      IDI_MAIN_OPEN,
                      IDI_MAIN_NEW,
                      IDI_MAIN_MOVE_FORWARD,
                      IDI_MAIN_MOVE_BACK,
                      IDI_MAIN_COPY,
                      IDI_MAIN_PASTE,
                      IDI_MAIN_WEB_SITE,
                      IDI_MAIN_MAIL,
                      IDI_MAIN_HELP,
                      IDI_MAIN_ABOUT,
                      IDI_PLAY,
                      IDI_STOP,
                      IDI_DELETE,
                      IDI_MOVE_UP,
                      IDI_MOVE_DOWN,
                      IDI_MODIFY,
                      IDI_EDIT,
                      IDI_ADD_FILE,
                      IDI_RENDER})
      EXPECT_NE(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(icon)), nullptr) << icon;
    EXPECT_EQ(text_of(h, IDC_MAIN_OUTPUT_SETTINGS).rfind("输出FLV文件 H263编码 原始尺寸大小\nMP3 ", 0), 0u);
    EXPECT_EQ(text_of(h, IDC_MAIN_HINT), "请先在文件管理窗口添加需编辑的FLV文件后选择FLV编辑");
    // The thumbnail label is 192 x 128 and the modeless windows exist.
    RECT thumb;
    dialog.thumb_label.GetWindowRect(&thumb);
    EXPECT_EQ(thumb.right - thumb.left, 192);
    EXPECT_EQ(thumb.bottom - thumb.top, 128);
    ASSERT_NE(g_progress_dlg, nullptr);
    EXPECT_FALSE(::IsWindowVisible(g_progress_dlg->m_hWnd));
    ASSERT_NE(dialog.colour_dlg, nullptr);
    EXPECT_FALSE(dialog.colour_dlg->IsWindowVisible());
    EXPECT_EQ(dialog.source_tabs.page_count(), 2);
    EXPECT_EQ(dialog.unit_tabs.page_count(), 3);
    EXPECT_TRUE(ui_test::render_to_png(h, "main_dialog.png"));

    // The maximise button switches to the large layout and back.
    RECT normal_tabs;
    dialog.source_tabs.GetWindowRect(&normal_tabs);
    POINT maximise = skin_caption_button_point(h, SKIN_BUTTON_MAXIMISE);
    ui_test::click(h, maximise.x, maximise.y);
    ui_test::pump();
    EXPECT_EQ(dialog.large_layout, 1);
    // The source tabs fill the client area's width and height (as far as
    // the screen lets the window grow), with the margin they had.
    RECT large_tabs, client;
    dialog.source_tabs.GetWindowRect(&large_tabs);
    dialog.GetClientRect(&client);
    POINT corner{client.right, client.bottom};
    dialog.ClientToScreen(&corner);
    EXPECT_EQ(corner.x - large_tabs.right, corner.y - large_tabs.bottom);
    EXPECT_LE(corner.x - large_tabs.right, 8);
    // The thumbnail keeps its distance from the right edge (or its place
    // when the screen is narrower than the window).
    RECT thumb_large;
    dialog.thumb_label.GetWindowRect(&thumb_large);
    EXPECT_GE(thumb_large.left, thumb.left);
    EXPECT_TRUE(ui_test::render_to_png(h, "main_dialog_large.png"));
    POINT restore = skin_caption_button_point(h, SKIN_BUTTON_RESTORE);
    ui_test::click(h, restore.x, restore.y);
    ui_test::pump();
    EXPECT_EQ(dialog.large_layout, 0);
    RECT back;
    dialog.source_tabs.GetWindowRect(&back);
    EXPECT_EQ(back.right - back.left, normal_tabs.right - normal_tabs.left);

    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
  EXPECT_EQ(result, IDOK);
  // The exit released the libraries and the hooks, and wrote the colour.
  EXPECT_EQ(zirezo_binding.module, nullptr);
  EXPECT_EQ(g_project_slot_opener, &project_open_slot_data);
  EXPECT_EQ(g_main_hwnd, nullptr);
  EXPECT_NE(settings_text().find("界面颜色"), std::string::npos) << settings_text();
}

// Every way of closing the main window goes through its exit: the question
// about unsaved work first ("No" keeps it running), then the settings.
struct close_path {
  const char* name;
  std::function<void(Cmaindialog&)> close;
};

void PrintTo(const close_path& path, std::ostream* out) { *out << path.name; }

class MainDialogClose : public MainDialog, public testing::WithParamInterface<close_path> {
protected:
  // The file keeps the colour in RGB order: 0x746010 for the COLORREF 0x106074.
  static std::string stored_colour() { return "软件界面颜色=" + std::to_string(0x746010); }
};

TEST_P(MainDialogClose, AsksAboutUnsavedWorkAndEndsOnlyOnYes) {
  const char* question = "原来已有修改编辑内容，是否放弃修改(Y/N)";
  Cmaindialog dialog;
  const INT_PTR result = ui_test::run_modal(dialog, [&] {
    g_dirty = 1;
    g_ui_color = 0x106074;
    msgbox_record::queue_answer(IDNO);
    GetParam().close(dialog);
    ui_test::pump();
    EXPECT_EQ(questions(question), 1);
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    EXPECT_EQ(settings_text().find(stored_colour()), std::string::npos);  // nothing written yet
    msgbox_record::queue_answer(IDYES);
    GetParam().close(dialog);
    ui_test::pump();
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(questions(question), 2);
  EXPECT_NE(settings_text().find(stored_colour()), std::string::npos) << settings_text();
  g_ui_color = DEFAULT_UI_COLOR;
}

INSTANTIATE_TEST_SUITE_P(
    EveryPath, MainDialogClose,
    testing::Values(close_path{"ExitButton", [](Cmaindialog& d) { ui_test::click_control(d.m_hWnd, IDC_MAIN_EXIT); }},
                    close_path{"CaptionClose",
                               [](Cmaindialog& d) {
                                 POINT p = skin_caption_button_point(d.m_hWnd, SKIN_BUTTON_CLOSE);
                                 ui_test::click(d.m_hWnd, p.x, p.y);
                               }},
                    close_path{"SystemMenuClose", [](Cmaindialog& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    close_path{"AltF4",
                               [](Cmaindialog& d) {
                                 ASSERT_TRUE(ui_test_hooks::press_desktop_key(d.m_hWnd, 0x01000033, true));
                               }},
                    close_path{"WindowManagerClose",
                               [](Cmaindialog& d) { ASSERT_TRUE(ui_test_hooks::request_desktop_close(d.m_hWnd)); }},
                    close_path{"Escape", [](Cmaindialog& d) { ui_test::press_key(d.m_hWnd, VK_ESCAPE); }},
                    close_path{"WmClose", [](Cmaindialog& d) { d.SendMessage(WM_CLOSE, 0, 0); }}),
    [](const testing::TestParamInfo<close_path>& info) { return std::string(info.param.name); });

// ---- the project through the window's buttons --------------------------------------------------

namespace {

void put_i32(bytes& b, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
}

class MainDialogProject : public MainDialog {
protected:
  void SetUp() override {
    MainDialog::SetUp();
    // One clip of the file list with index files of 100 frames and 200 chunks.
    infile_rec f{};
    std::snprintf(f.path, sizeof f.path, "%s", folder.file("片段.flv").c_str());
    std::snprintf(f.video_index_path, sizeof f.video_index_path, "%s", folder.file("v.dat").c_str());
    std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "%s", folder.file("a.dat").c_str());
    bytes v;
    for (int field : {320, 240, 0, 0, 100}) put_i32(v, field);
    zarvtest::write_file(f.video_index_path, v);
    bytes a;
    for (int field : {2, 44100, 2, 16, 200}) put_i32(a, field);
    zarvtest::write_file(f.audio_index_path, a);
    f.frame_rate = 25.0;
    f.listed = 1;  // the exit keeps the index files of a listed file
    clip = f;
  }

  // The clip in the file table (after the start-up, which reads the file
  // list anew), and two units of it, the first with effects, as the editing
  // left them.
  void make_units() {
    g_infile_count = 0;
    ASSERT_GE(infile_table_add(clip), 0);
    for (int k = 0; k < 2; ++k) {
      unit_rec& u = g_unit_table[g_unit_count++];
      u = unit_rec{};
      u.width = 320;
      u.height = 240;
      u.frame_rate = 25.0;
      std::snprintf(u.source_path, sizeof u.source_path, "%s", g_infile_table[0].path);
      u.slot = k;
      u.video_start = 10 + 20 * k;
      u.video_end = 30 + 20 * k;
      u.video_start_ms = 400 + 800 * k;
      u.video_end_ms = 1200 + 800 * k;
      u.audio_start = 3;
      u.audio_end = 50 + k;
      u.unit_valid = 1;
    }
    unit_rec& first = g_unit_table[0];
    first.veffect_count = 1;
    first.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
    first.veffects[0].kind = VEFFECT_MOSAIC;
    first.veffects[0].start_frame = 10;
    first.veffects[0].end_frame = 20;
    first.aeffect_count = 1;
    first.aeffects = static_cast<aeffect_rec*>(std::calloc(1, sizeof(aeffect_rec)));
    first.aeffects[0].kind = AEFFECT_FADE_IN;
    first.aeffects[0].extra_len = 16;
    first.aeffects[0].extra = std::calloc(1, 16);
    std::memset(first.aeffects[0].extra, 0x5A, 16);
    g_dirty = 1;
  }

  infile_rec clip{};

  // The save button's menu, its entry `row` chosen.
  static void save_through_menu(HWND dialog, int row) {
    ui_test::act_in_menu({[row] { ui_test::click_menu_item(row); }});
    ui_test::click_control(dialog, IDC_MAIN_SAVE);
    ui_test::pump();
  }
};

}  // namespace

TEST_F(MainDialogProject, NewSaveSaveAsAndOpenThroughTheButtons) {
  const std::string first = folder.file("一.ZRJ"), second = folder.file("二.ZRJ");
  bytes saved;
  Cmaindialog dialog;
  ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    make_units();

    // Save without a file asks for one and adopts it.
    const std::size_t dialogs = ui_test::file_dialogs_shown().size();
    ui_test::queue_file_answer(first);
    save_through_menu(h, 0);
    EXPECT_EQ(ui_test::file_dialogs_shown().size(), dialogs + 1);
    saved = zarvtest::read_file(first);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(g_dirty, 0);
    EXPECT_STREQ(g_project_path, first.c_str());
    EXPECT_EQ(platform_window_text(h), "QuvelFLV编辑器 2.20  [" + first + "]工程");

    // A second save writes the same file again, without asking.
    g_dirty = 1;
    save_through_menu(h, 0);
    EXPECT_EQ(ui_test::file_dialogs_shown().size(), dialogs + 1);
    EXPECT_EQ(zarvtest::read_file(first), saved);
    EXPECT_EQ(g_dirty, 0);

    // Save as always asks, and the project lives in the new file then.
    ui_test::queue_file_answer(second);
    save_through_menu(h, 1);
    EXPECT_EQ(ui_test::file_dialogs_shown().size(), dialogs + 2);
    EXPECT_EQ(zarvtest::read_file(second), saved);
    EXPECT_STREQ(g_project_path, second.c_str());

    // A save that fails keeps the project marked changed.
    g_dirty = 1;
    ui_test::queue_file_answer(folder.file("no/such/folder/三.ZRJ"));
    save_through_menu(h, 1);
    EXPECT_EQ(g_dirty, 1);
    EXPECT_STREQ(g_project_path, second.c_str());
    ASSERT_FALSE(msgbox_record::shown().empty());
    EXPECT_EQ(msgbox_record::shown().back().text, "保存FLV编辑工程文件失败");

    // New asks about the changed project ("No" keeps it), then empties it
    // and forgets its file.
    msgbox_record::queue_answer(IDNO);
    ui_test::click_control(h, IDC_MAIN_NEW);
    EXPECT_EQ(g_unit_count, 2);
    msgbox_record::queue_answer(IDYES);
    ui_test::click_control(h, IDC_MAIN_NEW);
    EXPECT_EQ(g_unit_count, 0);
    EXPECT_STREQ(g_project_path, "");
    EXPECT_EQ(platform_window_text(h), MAIN_TITLE_EMPTY);

    // Open reads back what was saved.
    ui_test::queue_file_answer(first);
    ui_test::click_control(h, IDC_MAIN_OPEN);
    ASSERT_EQ(g_unit_count, 2);
    EXPECT_STREQ(g_project_path, first.c_str());
    EXPECT_EQ(g_dirty, 0);
    EXPECT_EQ(g_unit_table[1].video_start, 30);
    EXPECT_EQ(g_unit_table[1].audio_end, 51);
    ASSERT_EQ(g_unit_table[0].aeffect_count, 1);
    EXPECT_EQ(static_cast<const std::uint8_t*>(g_unit_table[0].aeffects[0].extra)[15], 0x5A);
    // Saved again, the tables give the same bytes.
    g_dirty = 1;
    save_through_menu(h, 0);
    EXPECT_EQ(zarvtest::read_file(first), saved);
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
}

// Three units saved, one source moved away, the project opened: the user
// is told which unit and which file, the project opens unnamed so that a
// save asks for a name and the file keeps the unit; with the source back,
// the file opens with all three units and their effects.
TEST_F(MainDialogProject, AProjectWhoseSourceIsGoneOpensUnnamedAndLosesNothing) {
  const std::string project = folder.file("三个单元.ZRJ"), elsewhere = folder.file("另存.ZRJ");
  infile_rec other = clip;
  std::snprintf(other.path, sizeof other.path, "%s", folder.file("另一段.flv").c_str());
  std::snprintf(other.video_index_path, sizeof other.video_index_path, "%s", folder.file("v2.dat").c_str());
  std::snprintf(other.audio_index_path, sizeof other.audio_index_path, "%s", folder.file("a2.dat").c_str());
  zarvtest::write_file(other.video_index_path, zarvtest::read_file(clip.video_index_path));
  zarvtest::write_file(other.audio_index_path, zarvtest::read_file(clip.audio_index_path));
  for (const char* source : {clip.path, other.path}) zarvtest::write_file(source, bytes(4000, 0x47));
  const std::string moved = std::string(other.path) + ".moved";
  // The file table as the start-up builds it from the file list: the files
  // whose source is still there.
  const auto start_up_table = [&] {
    g_infile_count = 0;
    for (const infile_rec& f : {clip, other})
      if (file_list_keeps(f)) ASSERT_GE(infile_table_add(f), 0);
  };
  bytes saved;
  Cmaindialog dialog;
  ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    make_units();
    ASSERT_GE(infile_table_add(other), 0);
    unit_rec& third = g_unit_table[g_unit_count++];
    third = g_unit_table[1];
    third.veffects = nullptr;
    third.aeffects = nullptr;
    third.veffect_count = third.aeffect_count = 0;
    std::snprintf(third.source_path, sizeof third.source_path, "%s", other.path);
    third.slot = 2;
    third.video_start = 50;
    third.video_end = 90;
    third.veffect_count = 1;
    third.veffects = static_cast<veffect_rec*>(std::calloc(1, sizeof(veffect_rec)));
    third.veffects[0].kind = VEFFECT_MOSAIC;
    third.veffects[0].start_frame = 60;
    third.veffects[0].end_frame = 80;
    ui_test::queue_file_answer(project);
    save_through_menu(h, 0);
    saved = zarvtest::read_file(project);
    ASSERT_FALSE(saved.empty());

    ASSERT_EQ(std::rename(other.path, moved.c_str()), 0);
    ui_test::click_control(h, IDC_MAIN_NEW);
    ASSERT_EQ(g_unit_count, 0);
    start_up_table();
    ASSERT_EQ(g_infile_count, 1);
    msgbox_record::clear();
    ui_test::queue_file_answer(project);
    ui_test::click_control(h, IDC_MAIN_OPEN);
    EXPECT_EQ(g_unit_count, 2);
    EXPECT_EQ(msgbox_record::shown().size(), 1u);
    const std::string told = msgbox_record::shown().empty() ? "" : msgbox_record::shown()[0].text;
    EXPECT_NE(told.find("单元3（" + std::string(other.path) + "）没有打开"), std::string::npos) << told;
    EXPECT_NE(told.find("文件" + std::string(other.path) + "不存在"), std::string::npos) << told;
    EXPECT_EQ(told.find("单元1"), std::string::npos) << told;
    EXPECT_STREQ(g_project_path, "");
    EXPECT_EQ(platform_window_text(h), MAIN_TITLE_EMPTY);
    ui_test::render_to_png(h, "main_dialog_project_source_gone.png");

    // Save asks for a name; the project file keeps its three units.
    const std::size_t dialogs = ui_test::file_dialogs_shown().size();
    ui_test::queue_file_answer(elsewhere);
    save_through_menu(h, 0);
    EXPECT_EQ(ui_test::file_dialogs_shown().size(), dialogs + 1);
    EXPECT_EQ(zarvtest::read_file(project), saved);
    EXPECT_STREQ(g_project_path, elsewhere.c_str());
    if (ui_test::file_dialogs_shown().size() != dialogs + 1) {  // the answer would go to the next dialog
      ui_test::click_control(h, IDC_MAIN_EXIT);
      return;
    }

    // The source back in its place and in the file list: everything opens.
    ASSERT_EQ(std::rename(moved.c_str(), other.path), 0);
    start_up_table();
    ASSERT_EQ(g_infile_count, 2);
    msgbox_record::clear();
    ui_test::queue_file_answer(project);
    ui_test::click_control(h, IDC_MAIN_OPEN);
    ASSERT_EQ(g_unit_count, 3);
    EXPECT_TRUE(msgbox_record::shown().empty());
    EXPECT_STREQ(g_project_path, project.c_str());
    ASSERT_EQ(g_unit_table[0].veffect_count, 1);
    ASSERT_EQ(g_unit_table[0].aeffect_count, 1);
    EXPECT_EQ(static_cast<const std::uint8_t*>(g_unit_table[0].aeffects[0].extra)[15], 0x5A);
    EXPECT_STREQ(g_unit_table[2].source_path, other.path);
    ASSERT_EQ(g_unit_table[2].veffect_count, 1);
    EXPECT_EQ(g_unit_table[2].veffects[0].start_frame, 60);
    EXPECT_EQ(g_unit_table[2].video_end, 90);
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
}

// ---- the dispatcher ------------------------------------------------------------------------------

namespace {

constexpr const char* REFUSED = "正在播放或输出，不能修改编辑单元、文件列表及编辑窗口，请先停止";

struct code_case {
  UINT code;
  LPARAM argument;
  bool refused_while_running;
};

// Every code of the table with the arguments that matter, and whether a
// running job refuses it (the codes that change the file, unit or slot
// tables or start a job on them).
const code_case CODES[] = {
    {CMD_MAIN_COLOR_CHANGED, 1, false},
    {CMD_MAIN_HIDE_POPUP, 0, false},
    {CMD_MAIN_SET_CONTEXT_UNIT, 0, false},
    {CMD_MAIN_TIMELINE_REFRESH, 0, false},
    {CMD_MAIN_PLAY_EFFECT, EFFECTPLAY_AUDIO, true},
    {CMD_MAIN_PLAY_EFFECT, EFFECTPLAY_VIDEO, true},
    {CMD_MAIN_UNIT_MENU, UNITMENU_PASTE_APPEND, true},
    {CMD_MAIN_UNIT_MENU, UNITMENU_PLAY, true},
    {CMD_MAIN_RENDER, 1, true},
    {CMD_MAIN_PREVIEW_OUTPUT, 1, true},
    {CMD_MAIN_BIND_CURRENT_UNIT, 1, false},
    {CMD_MAIN_UNIT_PICK, 0, false},
    {CMD_MAIN_SLOT_SELECT, 0, false},
    {CMD_MAIN_UNIT_SELECT, 0, false},
    {CMD_MAIN_UNIT_PLAY, 0, true},
    {CMD_MAIN_UNIT_DELETE, 0, true},
    {CMD_MAIN_UNIT_MOVE_FORWARD, 0, true},
    {CMD_MAIN_UNIT_MOVE_BACK, 0, true},
    {CMD_MAIN_SLOT_CANCEL, 0, false},
    {CMD_MAIN_UNIT_MODIFY, 0, false},
    {CMD_MAIN_UNIT_UPDATE_AUDIO_RANGE, 0, true},
    {CMD_MAIN_UNIT_UPDATE_RANGE, 0, true},
    {CMD_MAIN_UNIT_ADD_RANGE, 0, true},
    {CMD_MAIN_UNIT_ADD_RANGE_COPY, 0, true},
    {CMD_MAIN_HIDE_POPUP_ALT, 0, false},
    {CMD_MAIN_SHOW_THUMB, 5, false},
    {CMD_MAIN_SHOW_THUMB_LAST, 5, false},
    {CMD_MAIN_FILE_ANALYSE, 0, true},
    {CMD_MAIN_SLOT_CLOSE, 0, true},
    {CMD_MAIN_UNIT_CLIPBOARD, CLIPBOARD_COPY, true},
    {CMD_MAIN_UNIT_CLIPBOARD, CLIPBOARD_PASTE, true},
    {CMD_MAIN_FILE_ACTION, FILEACT_OPEN, true},
    {CMD_MAIN_FILE_ACTION, FILEACT_CONVERT, true},
    {CMD_MAIN_FILE_ACTION, FILEACT_PLAY, false},
    {CMD_MAIN_FILE_ACTION, FILEACT_PAUSE, false},
    {CMD_MAIN_FILE_ACTION, FILEACT_STOP, false},
    {CMD_MAIN_FILE, FILELIST_ADD, true},
    {CMD_MAIN_FILE, FILELIST_DELETE, true},
    {CMD_MAIN_FILE, FILELIST_SAVE, false},
    {CMD_MAIN_FILE, FILELIST_LOAD, true},
    {CMD_MAIN_PLAY_POSITION, 12, false},  // no row: changes nothing
    {CMD_MAIN_SHOW_THUMB + 12, 5, false},
};

}  // namespace

TEST_F(MainDialog, WhileAJobRunsTheCodesThatChangeTheTablesAreRefused) {
  Cmaindialog dialog;
  ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    for (const code_case& c : CODES) {
      SCOPED_TRACE(testing::Message() << c.code << " / " << c.argument);
      dialog.status_label.SetWindowText("");
      msgbox_record::clear();
      g_playing = 1;
      SendMessageA(h, WM_EDITCMD, c.code, c.argument);
      EXPECT_EQ(text_of(h, IDC_MAIN_HINT) == REFUSED, c.refused_while_running);
      // A refused code does nothing else: no window, no message.
      if (c.refused_while_running) { EXPECT_TRUE(msgbox_record::shown().empty()); }
      // Only the stop ends the job.
      EXPECT_EQ(g_playing, c.code == CMD_MAIN_FILE_ACTION && c.argument == FILEACT_STOP ? 0 : 1);
    }
    g_playing = 0;
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
}

// The analysis thread reads the file table as the jobs do: while it runs,
// the same codes are refused, and so are New and Open.
TEST_F(MainDialog, WhileAnAnalysisRunsTheCodesThatChangeTheTablesAreRefused) {
  const char* REFUSED_ANALYSING = "正在分析多媒体文件，不能修改编辑单元、文件列表及编辑窗口，请等待分析结束";
  Cmaindialog dialog;
  ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    g_analysis_busy = 1;
    for (const code_case& c : CODES) {
      if (!c.refused_while_running) continue;
      SCOPED_TRACE(testing::Message() << c.code << " / " << c.argument);
      dialog.status_label.SetWindowText("");
      msgbox_record::clear();
      SendMessageA(h, WM_EDITCMD, c.code, c.argument);
      EXPECT_EQ(text_of(h, IDC_MAIN_HINT), REFUSED_ANALYSING);
      EXPECT_TRUE(msgbox_record::shown().empty());
    }
    for (UINT button : {IDC_MAIN_NEW, IDC_MAIN_OPEN}) {
      dialog.status_label.SetWindowText("");
      ui_test::click_control(h, button);
      EXPECT_EQ(text_of(h, IDC_MAIN_HINT), REFUSED_ANALYSING) << button;
    }
    g_analysis_busy = 0;
    // Once it has ended the same code runs again.
    dialog.status_label.SetWindowText("");
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_UNIT_DELETE, 0);
    EXPECT_NE(text_of(h, IDC_MAIN_HINT), REFUSED_ANALYSING);
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
}

TEST_F(MainDialog, AJobWhoseWorkerIsMissingSaysSoAndAnEmptyProjectIsNotRendered) {
  // A build without a worker for a job tells the user instead of starting nothing.
  const job_thread_procs saved = g_job_threads;
  g_job_threads.preview_output_thread = nullptr;
  Cmaindialog dialog;
  ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    msgbox_record::clear();
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_PREVIEW_OUTPUT, 1);
    ASSERT_EQ(msgbox_record::shown().size(), 1u);
    EXPECT_EQ(msgbox_record::shown()[0].text, "该功能尚未实现：preview_output_thread（整个工程预览）");
    EXPECT_EQ(g_playing, 0);
    // A project without units is refused on the status line, before any file is made.
    msgbox_record::clear();
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_RENDER, 1);
    EXPECT_TRUE(msgbox_record::shown().empty());
    EXPECT_EQ(platform_window_text(dialog.status_label.m_hWnd), TEXT_RENDER_EMPTY);
    WIN32_FIND_DATAA found;
    HANDLE any = FindFirstFileA((std::string(g_output_folder) + "*年*").c_str(), &found);
    EXPECT_EQ(any, INVALID_HANDLE_VALUE);
    if (any != INVALID_HANDLE_VALUE) FindClose(any);
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
  g_job_threads = saved;
}

// ---- the job rule --------------------------------------------------------------------------------

namespace {

// A preview worker as the engine will write one: it marks the job running,
// reports to the main dialog by SendMessage on every step until it is
// asked to stop, and ends. It notes whether the dialog was ever gone while
// it still ran.
struct fake_worker {
  static inline std::atomic<int> steps{0};
  static inline std::atomic<bool> saw_no_dialog{false};
  static inline std::atomic<bool> ended{false};
  static DWORD run(void* owner) {
    auto* d = static_cast<Cmaindialog*>(owner);
    d->busy = 1;
    g_playing = 1;
    while (g_playing) {
      if (g_main_hwnd == nullptr) saw_no_dialog = true;
      SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_PLAY_POSITION, steps++);
      Sleep(5);
    }
    d->busy = 0;
    ended = true;
    return 0;
  }
};

}  // namespace

TEST_F(MainDialog, AJobIsStoppedByRequestAndJoinedBeforeAnythingItReadsIsFreed) {
  g_job_threads.preview_output_thread = fake_worker::run;
  fake_worker::ended = false;
  fake_worker::saw_no_dialog = false;
  Cmaindialog dialog;
  ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_PREVIEW_OUTPUT, 1);
    ASSERT_TRUE(ui_test::pump_until([] { return fake_worker::steps > 3; }, 5000));
    // While it runs, the tables stay as they are.
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_SLOT_CLOSE, 0);
    EXPECT_EQ(text_of(h, IDC_MAIN_HINT), REFUSED);
    // The stop is a request: the worker ends by itself.
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_FILE_ACTION, FILEACT_STOP);
    ASSERT_TRUE(ui_test::pump_until([] { return fake_worker::ended.load(); }, 5000));
    EXPECT_FALSE(dialog.job.running());

    // A second job, then the exit: it waits for the worker, serving its
    // messages meanwhile, before it frees anything.
    fake_worker::ended = false;
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_PREVIEW_OUTPUT, 1);
    ASSERT_TRUE(ui_test::pump_until([&] { return dialog.job.running() && g_playing == 1; }, 5000));
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
  EXPECT_TRUE(fake_worker::ended);
  EXPECT_FALSE(fake_worker::saw_no_dialog);
  g_job_threads.preview_output_thread = nullptr;
}

// An analysis as its window will run one: it cannot be asked to stop, and
// reports to the main dialog until it has decoded its file, then clears its
// flag. The exit serves its reports and waits for its end.
TEST_F(MainDialog, TheExitWaitsForARunningAnalysisBeforeItFreesAnything) {
  std::atomic<bool> saw_no_dialog{false};
  std::atomic<int> reports{0};
  Cmaindialog dialog;
  HANDLE analysis = nullptr;
  ui_test::run_modal(dialog, [&] {
    g_analysis_busy = 1;
    struct context {
      std::atomic<bool>* saw_no_dialog;
      std::atomic<int>* reports;
    };
    static context c;
    c = {&saw_no_dialog, &reports};
    analysis = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
          for (int k = 0; k < 40; ++k) {
            if (g_main_hwnd == nullptr) *c.saw_no_dialog = true;
            SendMessageA(g_main_hwnd, WM_EDITCMD, CMD_MAIN_PLAY_POSITION, (*c.reports)++);
            Sleep(5);
          }
          g_analysis_busy = 0;
          return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(analysis, nullptr);
    ASSERT_TRUE(ui_test::pump_until([&] { return reports > 2; }, 5000));
    ui_test::click_control(dialog.m_hWnd, IDC_MAIN_EXIT);
  });
  ASSERT_NE(analysis, nullptr);
  WaitForSingleObject(analysis, INFINITE);
  CloseHandle(analysis);
  EXPECT_EQ(reports, 40);
  EXPECT_FALSE(saw_no_dialog);
}

TEST_F(MainDialog, TheExitDeletesTheIndexFilesOfFilesNeverListed) {
  // One file written to the file list, one analysed in this run only (both
  // added after the start-up, which reads the file list anew).
  std::string paths[2][2];
  auto add_files = [&] {
    for (int k = 0; k < 2; ++k) {
      infile_rec f{};
      std::snprintf(f.path, sizeof f.path, "%s", folder.file("clip" + std::to_string(k) + ".flv").c_str());
      paths[k][0] = folder.file("flv" + std::to_string(k) + ".dat");
      paths[k][1] = folder.file("fau" + std::to_string(k) + ".dat");
      std::snprintf(f.video_index_path, sizeof f.video_index_path, "%s", paths[k][0].c_str());
      std::snprintf(f.audio_index_path, sizeof f.audio_index_path, "%s", paths[k][1].c_str());
      for (const std::string& p : paths[k]) zarvtest::write_file(p, {1, 2, 3});
      f.listed = k == 0 ? 1 : 0;
      ASSERT_GE(infile_table_add(f), 0);
    }
  };
  Cmaindialog dialog;
  ui_test::run_modal(dialog, [&] {
    add_files();
    ui_test::click_control(dialog.m_hWnd, IDC_MAIN_EXIT);
  });
  for (const std::string& p : paths[0]) EXPECT_FALSE(zarvtest::read_file(p).empty()) << p;
  for (const std::string& p : paths[1]) EXPECT_TRUE(zarvtest::read_file(p).empty()) << p;
}

TEST_F(MainDialog, TheCaptionsColourButtonShowsTheColourDialogWhoseColourRecoloursAndIsKept) {
  Cmaindialog dialog;
  const COLORREF before = g_ui_color;
  ui_test::run_modal(dialog, [&] {
    HWND h = dialog.m_hWnd;
    ASSERT_NE(dialog.colour_dlg, nullptr);
    POINT colour = skin_caption_button_point(h, SKIN_BUTTON_COLOUR);
    ui_test::click(h, colour.x, colour.y);
    EXPECT_TRUE(dialog.colour_dlg->IsWindowVisible());
    EXPECT_EQ(dialog.colour_dlg->shown, 1);
    // A preset recolours the main window's panels and the skin.
    ui_test::click_control(dialog.colour_dlg->m_hWnd, IDC_COLOR_PRESET_4);
    EXPECT_EQ(g_ui_color, 0x484848u);
    EXPECT_EQ(skin_ui_colour(), 0x484848u);
    EXPECT_EQ(dialog.unit_tabs.back_colour, 0x484848u);
    EXPECT_EQ(dialog.file_manager_button.normal_fill_colour, 0x484848u);
    // The file actions leave the colour window as it is; the other codes hide it.
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_FILE_ACTION, FILEACT_PAUSE);
    EXPECT_TRUE(dialog.colour_dlg->IsWindowVisible());
    SendMessageA(h, WM_EDITCMD, CMD_MAIN_SLOT_CANCEL, 0);
    EXPECT_FALSE(dialog.colour_dlg->IsWindowVisible());
    EXPECT_EQ(dialog.colour_dlg->shown, 0);
    ui_test::click_control(h, IDC_MAIN_EXIT);
  });
  // The exit writes the colour (RGB order in the file: 0x484848 either way).
  EXPECT_NE(settings_text().find("软件界面颜色=" + std::to_string(0x484848)), std::string::npos) << settings_text();
  g_ui_color = before;
}
