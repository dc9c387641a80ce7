// A target that cannot take the output (a full device, a file-size limit)
// is reported by the end steps and leaves no file that looks complete.
#include "zarvtest/output_harness.h"

#include "engine/flv_metadata.h"
#include "engine/output_writer.h"
#include "platform/kernel.h"
#include "platform/msgbox.h"
#include "project/project_tables.h"
#include "zarvtest/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

class WriteFailure : public ::testing::Test {
protected:
  const zarvtest::temp_dir dir;
  const std::string folder = dir.path();
};

TEST_F(WriteFailure, FullDeviceFailsTheFlvRender) {
  harness_job job;
  job.mode = OUTMODE_FLV;
  job.frames = 25;
  const std::string final_path = folder + "/out.flv";
  const harness_result r = harness_render_to(job, "/dev/full", final_path);
  ASSERT_EQ(r.open_result, 0);
  EXPECT_EQ(r.finish_result, -1);
  EXPECT_FALSE(std::filesystem::exists(final_path));
}

TEST_F(WriteFailure, InjectorReportsAFailedTarget) {
  harness_job job;
  job.mode = OUTMODE_FLV;
  job.frames = 25;
  const harness_result r = harness_render(job, folder, "good");
  ASSERT_EQ(r.finish_result, 0);
  EXPECT_EQ(flv_inject_metadata(r.path.c_str(), "/dev/full"), -7);
}

// Renders in a child process whose files may not grow past 8 KiB; the
// child's exit code is the end steps' result (0 or 1 for -1).
int render_under_size_limit(const harness_job& job, const std::string& folder) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    platform_keep_running_past_file_size_limit();  // as the programs start
    const rlimit limit{8 * 1024, 8 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const harness_result r = harness_render(job, folder, "limited");
    ::_exit(r.open_result < 0 ? 2 : r.finish_result == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WriteFailure, SizeLimitFailsEveryContainer) {
  const int modes[] = {OUTMODE_FLV, OUTMODE_AVI, OUTMODE_SWF, OUTMODE_GIF, OUTMODE_MP4, OUTMODE_MPEG1};
  for (int mode : modes) {
    harness_job job;
    job.mode = mode;
    job.frames = 20;
    job.width = 160;
    job.height = 120;
    job.keyframe_rate = mode == OUTMODE_GIF ? 1 : 25;
    EXPECT_EQ(render_under_size_limit(job, folder), 1) << "mode " << mode;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      ADD_FAILURE() << "left behind: " << entry.path() << " (mode " << mode << ")";
  }
}

}  // namespace

namespace {

// A target that cannot be created: each opener's refusal and its box.
TEST(OpenerRefusal, UncreatableTargetsShowTheirBoxes) {
  struct row {
    int mode;
    int result;
    const char* text;
  };
  const row rows[] = {
      {OUTMODE_FLV, -1, "打开生成FLASH视频文件出错"}, {OUTMODE_SWF, -1, "打开生成FLASH SWF视频文件出错"},
      {OUTMODE_GIF, -1, "打开生成GIF视频文件出错"},   {OUTMODE_AVI, -1, "打开生成AVI视频文件出错"},
      {OUTMODE_MP4, -1, "创建MP4文件错误"},           {OUTMODE_3GP, -1, "创建3GP文件错误"}};
  for (const row& r : rows) {
    harness_job job;
    job.mode = r.mode;
    if (r.mode == OUTMODE_3GP) job.width = 176, job.height = 144;
    msgbox_record::clear();
    Coutputwriter out;
    EXPECT_EQ(harness_open(out, job, "/nonexistent-folder/out.x"), r.result) << r.text;
    const auto boxes = msgbox_record::shown();
    ASSERT_EQ(boxes.size(), 1u) << r.text;
    // The text, then the file and the reason.
    EXPECT_EQ(boxes[0].text, std::string(r.text) + " /nonexistent-folder/out.x: No such file or directory");
    EXPECT_EQ(boxes[0].caption, EDITOR_CAPTION);
  }
}

}  // namespace
