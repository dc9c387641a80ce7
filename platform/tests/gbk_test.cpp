#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <string>

// The programs' own Chinese texts survive the trip to GBK and back, and the
// GBK bytes are the ones Windows code page 936 gives.
TEST(Gbk, RoundTripsTheProgramsTexts) {
  for (const char* text : {"装载动态库", "错误，请检查是否该版本动态库", "原来已有修改编辑内容，是否放弃修改(Y/N)",
                           "QuvelFLV编辑器", "MPEG VBR编码[0：非VBR 1：VBR]", "plain ASCII", ""}) {
    auto encoded = gbk::from_utf8(text);
    ASSERT_TRUE(encoded) << text;
    auto decoded = gbk::to_utf8(*encoded);
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(*decoded, text);
  }
  EXPECT_EQ(*gbk::from_utf8("装载"), "\xD7\xB0\xD4\xD8");
  EXPECT_EQ(*gbk::from_utf8("，"), "\xA3\xAC");
  EXPECT_EQ(*gbk::to_utf8("\xB1\xE0\xBC\xAD\xC6\xF7"), "编辑器");
}

TEST(Gbk, LongTextGrowsTheOutput) {
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += "编a";
  auto encoded = gbk::from_utf8(long_text);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(encoded->size(), 15000u);
  EXPECT_EQ(gbk::to_utf8(*encoded), long_text);  // 15000 GBK bytes become 20000 UTF-8 bytes
}

TEST(Gbk, RefusesWhatCannotBeConvertedExactly) {
  struct refused_case {
    const char* what;
    std::string text;
  };
  const refused_case utf8_cases[] = {
      {"emoji", "编辑\xF0\x9F\x98\x80"},
      {"character outside GBK", "\xE0\xB8\x81"},  // Thai ko kai
      {"invalid UTF-8",
       "ab\xFF"
       "cd"},
      {"truncated UTF-8", "ab\xE7\xBC"},
      {"overlong UTF-8", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
  };
  for (const auto& c : utf8_cases) EXPECT_FALSE(gbk::from_utf8(c.text)) << c.what;

  const refused_case gbk_cases[] = {
      {"lead byte at the end", "abc\xB1"},
      {"bad trail byte", "\xB1\x20"},
      {"undefined lead byte", "\xFF\xA1"},
  };
  for (const auto& c : gbk_cases) EXPECT_FALSE(gbk::to_utf8(c.text)) << c.what;
}

// Text fields a file format keeps in GBK, as older writers left them in
// UTF-8 and as GBK writers put them.
TEST(Gbk, StoredTextIsReadAsTheEncodingItWasWrittenIn) {
  const std::string texts[] = {"视频编辑 HELLO WORLD", "视", "汉字", "编辑器·2026", "膊", "ASCII only"};
  for (const std::string& text : texts) {
    const std::string as_gbk = gbk::from_utf8(text).value();
    EXPECT_EQ(gbk::stored_to_utf8(as_gbk), text) << text << " written as GBK";
    EXPECT_EQ(gbk::stored_to_utf8(text), text) << text << " written as UTF-8";
  }
  // "膊" in GBK (B2 B2) is no UTF-8; a GBK pair that is valid UTF-8 as well
  // (D0 B0, U+0430) is taken as GBK.
  EXPECT_EQ(gbk::stored_to_utf8("\xD0\xB0"), gbk::to_utf8("\xD0\xB0"));
  EXPECT_FALSE(gbk::stored_to_utf8("ab\xFF\xFF"));
  EXPECT_EQ(gbk::stored_to_utf8(""), "");
}
