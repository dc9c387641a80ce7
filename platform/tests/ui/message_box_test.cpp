/*
 * Checks message boxes in two modes. In the first, answers come from a queue or from the default
 * button and msgbox_record keeps what would have been shown. In the second, a real box blocks the
 * caller while a timer callback, run by the box's own loop, inspects it and clicks a button.
 */
#include "platform/afxwin.h"
#include "zarvtest/files.h"
#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

namespace {

struct answer_later {
  // The box's own loop runs the timer: the "user" reads the box and clicks.
  static inline int button = 0;
  static inline std::string seen_text;
  static inline bool rendered = false;
  static inline int pictures = 0;  // SS_ICON statics of the box
  static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = ui_test::active_message_box();
    // Until the box exists the timer stays alive and tries again at its next tick.
    if (box == nullptr) return;
    KillTimer(nullptr, id);
    rendered = ui_test::render_to_png(box, zarvtest::artefact_folder() + "zmsgbox.png");
    for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[16] = {};
      GetClassNameA(c, cls, sizeof cls);
      if (std::string(cls) != "Static") continue;
      // The type bits separate the icon from the static that carries the message text.
      if ((GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        ++pictures;
      else
        seen_text = platform_window_text(c);
    }
    ui_test::click_control(box, button);
  }
};

}  // namespace

TEST(MessageBoxes, QueuedAnswersNeverShowABox) {
  msgbox_record::clear();
  msgbox_record::queue_answer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "原来已有修改编辑内容，是否放弃修改(Y/N)", "QuvelFLV编辑器", MB_YESNO), IDNO);
  // Offscreen and nothing queued: the default answer, at once.
  EXPECT_EQ(AfxMessageBox("输出结束", MB_OK), IDOK);
  auto shown = msgbox_record::shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "QuvelFLV编辑器");
  EXPECT_EQ(shown[1].text, "输出结束");
}

TEST(MessageBoxes, RealBoxesShowTheTextAndReturnTheClickedButton) {
  msgbox_record::clear();
  ui_test::show_real_message_boxes(true);
  answer_later::button = IDNO;
  // With no window, the system picks the timer id; tick receives that id and uses it to stop the
  // timer. It must start before MessageBoxA, which blocks until a click.
  SetTimer(nullptr, 0, 20, answer_later::tick);
  int r = MessageBoxA(nullptr, "是否覆盖已有文件？", "保存", MB_YESNO | MB_ICONQUESTION);
  ui_test::show_real_message_boxes(false);
  EXPECT_EQ(r, IDNO);
  EXPECT_EQ(answer_later::seen_text, "是否覆盖已有文件？");
  EXPECT_EQ(answer_later::pictures, 1);  // the question mark of MB_ICONQUESTION
  EXPECT_TRUE(answer_later::rendered);
  EXPECT_EQ(ui_test::active_message_box(), nullptr);
  EXPECT_EQ(msgbox_record::shown().size(), 1u);
}
