/*
 * Drives MessageBoxA and AfxMessageBox and reads the calls back through msgbox_record, which can
 * also be given the buttons to answer with. That record is shared by the whole process, so the
 * fixture clears it before and after each test. A test shows its boxes first and then takes them
 * from shown() in call order.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class MessageBoxes : public ::testing::Test {
protected:
  void SetUp() override { msgbox_record::clear(); }
  void TearDown() override { msgbox_record::clear(); }
};

}  // namespace

TEST_F(MessageBoxes, RecordsWhatTheUserWouldSee) {
  HWND owner = reinterpret_cast<HWND>(0x1234);
  MessageBoxA(owner, "装载动态库", "QuvelFLV编辑器", MB_OK | MB_ICONERROR);
  // Null strings are accepted: a null text is recorded as empty, a null caption as "Error", the
  // Win32 default title.
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  auto shown = msgbox_record::shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, owner);
  EXPECT_EQ(shown[0].text, "装载动态库");
  EXPECT_EQ(shown[0].caption, "QuvelFLV编辑器");
  EXPECT_EQ(shown[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(shown[1].text, "");
  EXPECT_EQ(shown[1].caption, "Error");
}

TEST_F(MessageBoxes, AnswersWithTheQueuedOrTheDefaultButton) {
  struct default_case {
    UINT type;
    int answer;
  };
  for (auto [type, answer] :
       {default_case{MB_OK, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_YESNOCANCEL, IDYES}})
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", type), answer) << type;

  // Answers leave in the order they were queued, one for each box; the third box below finds none
  // and gets its default.
  msgbox_record::queue_answer(IDNO);
  msgbox_record::queue_answer(IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "原来已有修改编辑内容，是否放弃修改(Y/N)", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDYES);  // the queue is used up
}

TEST_F(MessageBoxes, AfxMessageBoxUsesTheApplicationsCaption) {
  platform_set_app_caption("QuvelFLV编辑器");
  EXPECT_EQ(AfxMessageBox("错误，请检查是否该版本动态库"), IDOK);
  auto shown = msgbox_record::shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "QuvelFLV编辑器");
  EXPECT_EQ(shown[0].text, "错误，请检查是否该版本动态库");
  EXPECT_EQ(shown[0].type, MB_OK);
}

TEST_F(MessageBoxes, BoxesFromSeveralThreadsAreAllKept) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) MessageBoxA(nullptr, "t", "c", MB_OK);
    });
  // All writers must have ended before the count: 4 threads with 50 boxes each give 200, and a
  // lost entry would lower it.
  for (auto& t : threads) t.join();
  EXPECT_EQ(msgbox_record::shown().size(), 200u);
}
