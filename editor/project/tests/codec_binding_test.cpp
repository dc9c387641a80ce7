// Every loader of the codec binding against libraries missing each entry
// point in turn: the message box and the result of the binding table; and
// the counting of bindings shared by overlapping jobs.
#include "project/codec_binding.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set as the application's caption before each table test, so a box that uses that caption can be
// told from one with an empty or a fixed caption.
const std::string APP_CAPTION = "编辑器标题";
const std::string EDITOR_CAPTION = "QuvelFLV编辑器";

// The common text for a failed lookup. The argument is a text and not a number, because some
// loaders put a name such as mpeg_mplex1 in its place.
std::string numbered(const std::string& n) { return "取函数" + n + "错误，请检查是否该版本动态库"; }
std::string audiofx(const std::string& n) { return "取zarvaudiofx.dll函数" + n + "错误，请检查是否该版本动态库"; }

enum class caption { application, untitled, editor };

// What a loader must show and return when one particular entry point is missing.
struct expected_entry {
  std::string message;
  int result;
};

// The expected behaviour of one loader. The position in entries matters: entry i belongs to the
// test library whose name ends in "_no" and i, so reordering the list pairs messages with the
// wrong libraries.
struct binding_row {
  const char* library;  // also the test libraries' name part
  const char* file_name;
  std::function<int()> load;
  std::function<void()> free;  // empty: the library has no release
  std::function<HMODULE()> module;
  std::string load_message;
  int load_result;
  caption box;
  std::vector<expected_entry> entries;
};

// Test names and failure output show the library, not the record's bytes.
void PrintTo(const binding_row& row, std::ostream* os) { *os << row.library; }

template <typename G>
std::function<HMODULE()> module_of(G& group) {
  // Reads the module anew at each call, as the tests compare it before and after a load or
  // release.
  return [&group] { return group.module; };
}

// The table behind the parameterized tests. Messages and results are written out as literals
// instead of being taken from the loaders, so a changed text or code shows up as a failure.
// Repeated entries are intended: several lookups of one library can share a message.
std::vector<binding_row> rows() {
  const auto e = [](std::string m, int r) { return expected_entry{std::move(m), r}; };
  // Most failed lookups return -2; rows that differ pass their own result, such as -26 for the
  // third entry of zarvnibble.
  const auto n = [&](const char* number, int r = -2) { return e(numbered(number), r); };
  const auto a = [&](const char* number) { return e(audiofx(number), -2); };
  // Fits the loaders whose message names the file they load. The others spell their text out, such
  // as mpeg12_encode, whose message says mpeg_encode.dll.
  const auto std_load = [](const char* file) { return "装载动态库" + std::string(file) + "错误"; };
  return {
      {"wave_enmp3",
       "wave_enmp3.dll",
       codec_load_wave_enmp3,
       codec_free_wave_enmp3,
       module_of(wave_enmp3_binding),
       std_load("wave_enmp3.dll"),
       -1,
       caption::application,
       {n("1"), n("1"), n("1"), n("2"), n("4"), n("4")}},
      {"zarvaudiofx",
       "zarvaudiofx.dll",
       codec_load_zarvaudiofx,
       codec_free_zarvaudiofx,
       module_of(zarvaudiofx_binding),
       std_load("zarvaudiofx.dll"),
       -1,
       caption::application,
       {a("01"), a("02"), a("03"), a("04"), a("04"), a("04"), a("04"), a("04"), a("05"), a("06"), a("07"), a("08"),
        a("04"), a("04")}},
      {"zarvnibble",
       "zarvnibble.dll",
       codec_load_zarvnibble,
       codec_free_zarvnibble,
       module_of(zarvnibble_binding),
       std_load("zarvnibble.dll"),
       -1,
       caption::application,
       {n("21"), n("21"), n("21", -26)}},
      {"zarvdvdplex",
       "zarvdvdplex.dll",
       codec_load_zarvdvdplex,
       codec_free_zarvdvdplex,
       module_of(zarvdvdplex_binding),
       std_load("zarvdvdplex.dll"),
       -1,
       caption::untitled,
       {n("mpeg_mplex1"), n("mpeg_mplex2"), n("mpeg_mplex3"), n("mpeg_mplex4")}},
      {"mpeg12_encode",
       "mpeg12_encode.dll",
       codec_load_mpeg12_encode,
       codec_free_mpeg12_encode,
       module_of(mpeg12_encode_binding),
       "装载动态库mpeg_encode.dll错误",
       -1,
       caption::untitled,
       {n("mpeg_encode1"), n("mpeg_encode2"), n("mpeg_encode_screen"), n("mpeg_encode_screen"), n("mpeg_encode2"),
        n("mpeg_encode2"), n("mpeg_encode4")}},
      {"zirezo",
       "zirezo.dll",
       codec_load_zirezo,
       codec_free_zirezo,
       module_of(zirezo_binding),
       "装载图形zirezo.dll出错",
       -1,
       caption::application,
       {e("装载图形压缩函数1出错", -2), e("装载图形压缩函数2出错", -3)}},
      {"sh263dec",
       "sh263dec.dll",
       codec_load_sh263dec,
       codec_free_sh263dec,
       module_of(sh263dec_binding),
       std_load("sh263dec.dll"),
       -1,
       caption::application,
       {n("5"), n("5"), n("7"), n("7"), n("7"), n("5")}},
      {"zarvvpdecode",
       "zarvvpdecode.dll",
       codec_load_zarvvpdecode,
       codec_free_zarvvpdecode,
       module_of(zarvvpdecode_binding),
       std_load("zarvvpdecode.dll"),
       -1,
       caption::application,
       {n("1"), n("3"), n("4"), n("2")}},
      {"zarvx264decode",
       "zarvx264decode.dll",
       codec_load_zarvx264decode,
       nullptr,
       module_of(zarvx264decode_binding),
       std_load("zarvx264decode.dll"),
       -1,
       caption::application,
       {n("2"), n("3"), n("4"), n("4"), n("4")}},
      {"zarvaac_encode",
       "zarvaac_encode.dll",
       codec_load_zarvaac_encode,
       codec_free_zarvaac_encode,
       module_of(zarvaac_encode_binding),
       std_load("zarvaac_encode.dll"),
       -1,
       caption::application,
       {n("1"), n("2"), n("4"), n("1"), n("2"), n("4")}},
      {"zarvmp4encode",
       "zarvmp4encode.dll",
       codec_load_zarvmp4encode,
       codec_free_zarvmp4encode,
       module_of(zarvmp4encode_binding),
       std_load("zarvmp4encode.dll"),
       -1,
       caption::application,
       {n("1"), n("2"), n("2"), n("2"), n("2"), n("4"), n("4"), n("2"), n("2"), n("2")}},
      {"zarvamr_encode",
       "zarvamr_encode.dll",
       codec_load_zarvamr_encode,
       codec_free_zarvamr_encode,
       module_of(zarvamr_encode_binding),
       std_load("zarvamr_encode.dll"),
       -1,
       caption::application,
       {n("1"), n("2"), n("4"), n("5"), n("6"), n("7")}},
      {"zarvpmp",
       "zarvpmp.dll",
       codec_load_zarvpmp,
       codec_free_zarvpmp,
       module_of(zarvpmp_binding),
       std_load("zarvpmp.dll"),
       -1,
       caption::application,
       {n("2"), n("3", -3), n("4", -4), n("4", -4), n("4", -4), n("8", -8), n("2"), n("3", -3), n("4", -4), n("4", -4),
        n("8", -8)}},
      {"zarvaac_decode",
       "zarvaac_decode.dll",
       codec_load_zarvaac_decode,
       codec_free_zarvaac_decode,
       module_of(zarvaac_decode_binding),
       std_load("zarvaac_decode.dll"),
       -1,
       caption::application,
       {n("1"), n("2"), n("2"), n("4"), n("1"), n("2"), n("4")}},
      {"zarvx264encode",
       "zarvx264encode.dll",
       codec_load_zarvx264encode,
       codec_free_zarvx264encode,
       module_of(zarvx264encode_binding),
       std_load("zarvx264encode.dll"),
       -1,
       caption::application,
       {n("2"), n("3"), n("4"), n("4"), n("3"), n("3"), n("3")}},
      {"sh263en",
       "sh263en.dll",
       codec_load_sh263en,
       codec_free_sh263en,
       module_of(sh263en_binding),
       std_load("sh263en.dll"),
       -1,
       caption::application,
       {n("1"), n("2"), n("3"), n("4")}},
      {"xvidcore",
       "xvidcore.dll",
       codec_load_xvidcore,
       codec_free_xvidcore,
       module_of(xvidcore_binding),
       "xvidcore.dll 没有发现",
       -12,
       caption::editor,
       {e("xvidcore.dll 取函数1失败", -13), e("xvidcore.dll 取函数2失败", -13), e("xvidcore.dll 取函数3失败", -14)}},
  };
}

std::string test_library(const std::string& name) {
  // For the name "zirezo_no1" this gives libztest_binding_zirezo_no1.so in the program's folder.
  return platform_program_dir() + "/libztest_binding_" + name + ".so";
}

// Runs each test once per row of the table. The bindings are shared by the whole process, so each
// test has to leave its library released and its redirect undone for the next.
class CodecBinding : public ::testing::TestWithParam<binding_row> {
protected:
  void SetUp() override {
    platform_set_app_caption(APP_CAPTION.c_str());
    msgbox_record::clear();
  }
  void TearDown() override {
    const binding_row& row = GetParam();
    // Bindings are counted, so one release may not be enough; the loop runs until the module is
    // gone. It needs the check on free, since calling an empty std::function throws.
    if (row.free)
      while (row.module()) row.free();
    codec_binding_redirect(row.file_name, nullptr);
  }
  void use(const std::string& variant) {
    // The variant is "all" for a complete library or "no" with an index for one that lacks that
    // entry.
    codec_binding_redirect(GetParam().file_name, test_library(std::string(GetParam().library) + "_" + variant).c_str());
  }
  void expect_one_box(const std::string& text) {
    const auto boxes = msgbox_record::shown();
    // On a wrong count this leaves the helper before boxes[0] is read; the calling test itself
    // goes on.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].owner, nullptr);
    // The low four bits of the type select the buttons; an icon in the higher bits is not checked.
    EXPECT_EQ(boxes[0].type & 0x0Fu, MB_OK);
    switch (GetParam().box) {
      case caption::application: EXPECT_EQ(boxes[0].caption, APP_CAPTION); break;
      case caption::untitled: EXPECT_EQ(boxes[0].caption, ""); break;
      case caption::editor: EXPECT_EQ(boxes[0].caption, EDITOR_CAPTION); break;
    }
    // Leaves the record empty, so a test that calls this in a loop counts each round's box alone.
    msgbox_record::clear();
  }
};

}  // namespace

TEST_P(CodecBinding, MissingFileShowsTheLoadMessage) {
  const binding_row& row = GetParam();
  codec_binding_redirect(row.file_name, (platform_program_dir() + "/libztest_binding_absent.so").c_str());
  // A library that a job of this process still holds stays bound.
  const auto held = row.module();
  // The failure is expected even if the library is already bound from an earlier load.
  EXPECT_EQ(row.load(), row.load_result);
  expect_one_box(row.load_message);
  // Compared with the earlier module and not with null, because a library without a release may
  // still be bound by a test that ran before.
  EXPECT_EQ(row.module(), held);
}

TEST_P(CodecBinding, CompleteLibraryBindsWithoutMessage) {
  const binding_row& row = GetParam();
  use("all");
  EXPECT_EQ(row.load(), 0);
  // SetUp cleared the record, so any box here comes from this load.
  EXPECT_TRUE(msgbox_record::shown().empty());
  EXPECT_NE(row.module(), nullptr);
  if (row.free) {
    row.free();
    EXPECT_EQ(row.module(), nullptr);
  }
}

TEST_P(CodecBinding, EachMissingEntryGivesItsMessageAndResult) {
  const binding_row& row = GetParam();
  // Covers each lookup on its own. For zirezo, round 0 expects -2 and round 1 expects -3, each
  // with its own message.
  for (std::size_t i = 0; i < row.entries.size(); ++i) {
    SCOPED_TRACE("without entry " + std::to_string(i));
    use("no" + std::to_string(i));
    EXPECT_EQ(row.load(), row.entries[i].result);
    expect_one_box(row.entries[i].message);
    // The module stays loaded after a failed lookup.
    EXPECT_NE(row.module(), nullptr);
    // A single release has to be enough after a failed lookup. A library without one stays bound,
    // and the next round loads its variant over it and must still report that round's entry.
    if (row.free) {
      row.free();
      EXPECT_EQ(row.module(), nullptr);
    }
  }
}

// The library name becomes the last part of the test's name, so it has to be unique in the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CodecBinding, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.library); });

TEST(CodecBindingRelease, ReleasingAnUnboundLibraryDoesNothing) {
  msgbox_record::clear();
  for (const binding_row& row : rows()) {
    if (!row.free) continue;  // bound for the whole run: no release to call
    SCOPED_TRACE(row.library);
    // Relies on the tests before this one having released what they bound; stops here if one did
    // not, as the releases below would then have something to drop.
    ASSERT_EQ(row.module(), nullptr);
    row.free();
    // The second call covers a repeated release with nothing bound.
    row.free();
    EXPECT_EQ(row.module(), nullptr);
  }
  EXPECT_TRUE(msgbox_record::shown().empty());
}

namespace {

// Fixture for the tests of shared bindings. It points two libraries at their complete test
// versions, and a test may redirect one again for a failure.
struct counted : ::testing::Test {
  void SetUp() override {
    codec_binding_redirect("sh263dec.dll", test_library("sh263dec_all").c_str());
    codec_binding_redirect("zirezo.dll", test_library("zirezo_all").c_str());
  }
  // A failed assertion can leave a test with loads not yet released; the loops drop them all so
  // that the next test starts unbound.
  void TearDown() override {
    while (sh263dec_binding.module) codec_free_sh263dec();
    while (zirezo_binding.module) codec_free_zirezo();
    codec_binding_redirect("sh263dec.dll", nullptr);
    codec_binding_redirect("zirezo.dll", nullptr);
  }
};

}  // namespace

TEST_F(counted, ReleaseKeepsTheLibraryWhileAnotherJobHoldsIt) {
  ASSERT_EQ(codec_load_sh263dec(), 0);  // an analysis
  ASSERT_EQ(codec_load_sh263dec(), 0);  // a render, overlapping it
  // Kept to show that the first release leaves the entry point as it was, since the remaining job
  // may still call through it.
  const auto frame = sh263dec_binding.sh263de_frame;
  codec_free_sh263dec();  // the analysis ends
  EXPECT_NE(sh263dec_binding.module, nullptr);
  EXPECT_EQ(sh263dec_binding.sh263de_frame, frame);
  codec_free_sh263dec();  // the render ends
  EXPECT_EQ(sh263dec_binding.module, nullptr);
  // The last release clears the entry points too, not only the module.
  EXPECT_EQ(sh263dec_binding.sh263de_frame, nullptr);
}

TEST_F(counted, LoadingAfterAFailedLoadRebinds) {
  // Lacks the second entry, which the table above lists with the result -3.
  codec_binding_redirect("zirezo.dll", test_library("zirezo_no1").c_str());
  msgbox_record::clear();
  EXPECT_EQ(codec_load_zirezo(), -3);
  // The first lookup succeeded before the second failed, so the binding is left partly filled.
  EXPECT_NE(zirezo_binding.compress, nullptr);
  EXPECT_EQ(zirezo_binding.uncompress, nullptr);
  codec_binding_redirect("zirezo.dll", test_library("zirezo_all").c_str());
  EXPECT_EQ(codec_load_zirezo(), 0);
  // The second load has to look the entries up again, although a module was still bound from the
  // failed one.
  EXPECT_NE(zirezo_binding.uncompress, nullptr);
  // One release must empty the binding after two loads, which holds only if the failed load is not
  // counted as a holder.
  codec_free_zirezo();
  EXPECT_EQ(zirezo_binding.module, nullptr);
}

// Four threads make 100 load and release pairs each, so loads and releases overlap in changing
// orders. The pairs balance, and a miscounted one would show as a module still bound at the end.
TEST_F(counted, JobsBindingOnManyThreadsLeaveNothingBound) {
  std::atomic<int> failures{0};
  std::vector<std::thread> jobs;
  for (int t = 0; t < 4; ++t)
    jobs.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        // Atomic, as the threads share the counter; the result is only checked after they are
        // joined.
        if (codec_load_sh263dec() != 0) ++failures;
        codec_free_sh263dec();
      }
    });
  for (auto& j : jobs) j.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(sh263dec_binding.module, nullptr);
}
