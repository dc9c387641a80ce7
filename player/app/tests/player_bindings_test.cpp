// The player's bindings of its libraries: every library of the build binds
// with all its entries, and libraries of another version fail with the
// message that names the missing entry.
#include "shared/player_bindings.h"

#include "zarvpsvideo.h"

#include "platform/kernel.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// The shapes written out for the libraries that keep their header among their sources.
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_init), decltype(&::mpeg_init)>);
// Each assertion compares the member's type with the type of the address of the function declared
// in zarvpsvideo.h. If a parameter or return type changes on one side only, the build stops here;
// otherwise the cast pointer would be called with the wrong arguments at run time.
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_readdata), decltype(&::mpeg_readdata)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_get_audiodata), decltype(&::mpeg_get_audiodata)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_setwinhandle), decltype(&::mpeg_setwinhandle)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_setmsghandle), decltype(&::mpeg_setmsghandle)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_getpicdata), decltype(&::mpeg_getpicdata)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_picdo), decltype(&::mpeg_picdo)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_get_audiotime), decltype(&::mpeg_get_audiotime)>);
static_assert(
    std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_set_picture_clock), decltype(&::mpeg_set_picture_clock)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_show_pictures), decltype(&::mpeg_show_pictures)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::reset_video), decltype(&::reset_video)>);
static_assert(std::is_same_v<decltype(zarvpsvideo_bindings::mpeg_setwindispmode), decltype(&::mpeg_setwindispmode)>);

// The name gets the prefix and suffix of a shared library beside the test program:
// ztest_player_xvid_no_global becomes libztest_player_xvid_no_global.so in that folder.
std::string test_library(const char* name) { return platform_program_dir() + "/lib" + name + ".so"; }

class PlayerBindings : public testing::Test {
protected:
  // The tests compare the whole list of messages, so one left by an earlier test would make them
  // fail.
  void SetUp() override { msgbox_record::clear(); }
  // A redirection outlasts the test that set it, and this runs even after a failed ASSERT. A test
  // that redirects a further library has to add its name to this list.
  void TearDown() override {
    for (const char* name : {"zarvaudiofx.dll", "zarvsplitter.dll", "xvidcore.dll"})
      player_binding_redirect(name, nullptr);
  }
  // The texts keep the order in which the boxes were shown, so comparing with a one-element vector
  // also checks that there was exactly one box.
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const auto& box : msgbox_record::shown()) t.push_back(box.text);
    return t;
  }
};

// Reads the group as a plain array of pointers. This holds only while the group has its module
// first and nothing but pointers of the size of void* after it. With a module and 7 entries of 8
// bytes each, sizeof gives 64, and indices 1 to 7 are checked.
template <class Group>
void expect_all_bound(const Group& g) {
  // Every pointer after the module is set.
  const auto* p = reinterpret_cast<const void* const*>(&g);
  for (std::size_t i = 1; i < sizeof(Group) / sizeof(void*); ++i) EXPECT_NE(p[i], nullptr) << "entry " << i;
}

TEST_F(PlayerBindings, EveryLibraryOfTheBuildBindsAndIsReleased) {
  ASSERT_EQ(bind_zarvsplitter(), 0);
  expect_all_bound(g_zarvsplitter);
  ASSERT_EQ(bind_zarvaudiofx(), 0);
  expect_all_bound(g_zarvaudiofx);
  ASSERT_EQ(bind_zarvx264decode(), 0);
  expect_all_bound(g_zarvx264decode);
  ASSERT_EQ(bind_zarvpsvideo(), 0);
  expect_all_bound(g_zarvpsvideo);
  ASSERT_EQ(bind_zarvm4v(), 0);
  expect_all_bound(g_zarvm4v);
  ASSERT_EQ(bind_zarvnibble(), 0);
  expect_all_bound(g_zarvnibble);
  ASSERT_EQ(bind_zarvpmp(), 0);
  expect_all_bound(g_zarvpmp);
  ASSERT_EQ(bind_zarvmp4decode(), 0);
  expect_all_bound(g_zarvmp4decode);
  ASSERT_EQ(bind_zarvaac_decode(), 0);
  expect_all_bound(g_zarvaac_decode);
  ASSERT_EQ(bind_zarvamr_decode(), 0);
  expect_all_bound(g_zarvamr_decode);
  ASSERT_EQ(bind_h263decode(), 0);
  expect_all_bound(g_h263decode);
  ASSERT_EQ(bind_sh263dec(), 0);
  expect_all_bound(g_sh263dec);
  ASSERT_EQ(bind_zirezo(), 0);
  expect_all_bound(g_zirezo);
  EXPECT_TRUE(texts().empty());

  // A bound library works through its pointers.
  EXPECT_EQ(g_zarvsplitter.mux_init(), g_zarvsplitter.mux_init());
  // A file that does not exist gives a negative result, which shows that argument and return value
  // pass correctly through the pointer.
  EXPECT_LT(g_zarvsplitter.open_stream("/no such file.mpg"), 0);

  unbind_zarvaudiofx();
  EXPECT_EQ(g_zarvaudiofx.module, nullptr);
  // The entries are cleared along with the module, so no pointer into the released library is left
  // behind.
  EXPECT_EQ(g_zarvaudiofx.zarvmix_change, nullptr);
  unbind_zarvpsvideo();
  unbind_zarvm4v();
  unbind_zarvnibble();
  unbind_zarvpmp();
  unbind_zarvmp4decode();
  unbind_zarvaac_decode();
  unbind_zarvamr_decode();
  unbind_h263decode();
  unbind_sh263dec();
  unbind_zirezo();
  EXPECT_EQ(g_zirezo.module, nullptr);
}

TEST_F(PlayerBindings, AMissingLibraryNamesItsFile) {
  player_binding_redirect("zarvaudiofx.dll", (platform_program_dir() + "/libno_such_library.so").c_str());
  // -1 means the library could not be loaded, -2 below that an entry is missing. The message names
  // the requested DLL, not the redirected path.
  EXPECT_EQ(bind_zarvaudiofx(), -1);
  EXPECT_EQ(texts(), std::vector<std::string>{"装载动态库zarvaudiofx.dll错误"});
}

TEST_F(PlayerBindings, ASoundEffectsLibraryWithoutSetLevelFailsWithEntry04) {
  player_binding_redirect("zarvaudiofx.dll", test_library("ztest_player_audiofx_no_setlevel").c_str());
  EXPECT_EQ(bind_zarvaudiofx(), -2);
  EXPECT_EQ(texts(), std::vector<std::string>{"取zarvaudiofx.dll函数04错误，请检查是否该版本动态库"});
  // The entries found so far stay in place, the module loaded.
  EXPECT_NE(g_zarvaudiofx.module, nullptr);
  EXPECT_NE(g_zarvaudiofx.zarvmix_setiir, nullptr);
  EXPECT_EQ(g_zarvaudiofx.zarvmix_setlevel, nullptr);
  // The failed binding left its module loaded, so the test has to release it itself.
  unbind_zarvaudiofx();
}

TEST_F(PlayerBindings, AStreamProbeWithoutAddDataFailsWithEntry34AndTheLibraryWord) {
  player_binding_redirect("zarvsplitter.dll", test_library("ztest_player_splitter_no_adddata").c_str());
  EXPECT_EQ(bind_zarvsplitter(), -2);
  EXPECT_EQ(texts(), std::vector<std::string>{"取函数34 zarvsplitter错误，请检查是否该版本动态库"});
  // Passing null brings back the build's own library; the binding that follows shows that a failed
  // attempt does not block a later one.
  player_binding_redirect("zarvsplitter.dll", nullptr);
  EXPECT_EQ(bind_zarvsplitter(), 0);
}

TEST_F(PlayerBindings, XvidcoreWithoutGlobalFailsSilently) {
  player_binding_redirect("xvidcore.dll", test_library("ztest_player_xvid_no_global").c_str());
  // Here a missing entry gives -14 without a message, while a library that cannot be loaded gives
  // -12 and a box.
  EXPECT_EQ(bind_xvidcore(), -14);
  EXPECT_TRUE(texts().empty());
  unbind_xvidcore();
  EXPECT_EQ(g_xvidcore.module, nullptr);
  player_binding_redirect("xvidcore.dll", (platform_program_dir() + "/libno_such_library.so").c_str());
  EXPECT_EQ(bind_xvidcore(), -12);
  // An ASSERT, because the next lines index the first box and must not run on an empty list.
  ASSERT_EQ(msgbox_record::shown().size(), 1u);
  EXPECT_EQ(msgbox_record::shown()[0].text, "xvidcore.dll not found");
  EXPECT_EQ(msgbox_record::shown()[0].caption, "Error");
}

}  // namespace
