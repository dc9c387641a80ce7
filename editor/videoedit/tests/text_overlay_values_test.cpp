/*
 * Checks how a text picture is laid into a rectangle of a frame, and how text and its settings go
 * into a stored record and come back. row_marked writes each row's number into the blue channel
 * and shown_rows reads it back from the frame, so the alignment test compares row numbers instead
 * of colours. Text is measured and stored as GBK bytes, while the callers pass UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gbk.h"
#include "videoedit/text_overlay_values.h"

namespace {

// A text picture whose row r is blue r, green 1, red 2.
Crgbimage row_marked(int w, int h) {
  Crgbimage p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.pixel(x, y);
      q[0] = static_cast<BYTE>(y), q[1] = 1, q[2] = 2;
    }
  return p;
}

// The picture rows shown in rectangle column 0 of the frame, -1 where the frame shows through.
std::vector<int> shown_rows(const Crgbimage& frame, int rx, int ry, int rh) {
  std::vector<int> rows;
  for (int r = 0; r < rh; ++r) {
    const BYTE* q = frame.row(ry + r) + 3 * rx;
    // The frame passed in is white, so its green and red of 255 cannot be taken for the marks 1
    // and 2.
    rows.push_back(q[1] == 1 && q[2] == 2 ? q[0] : -1);
  }
  return rows;
}

}  // namespace

TEST(TextOverlayValues, ThePictureIsAlignedVerticallyInTheRectangle) {
  // A picture taller than the rectangle loses rows and a shorter one leaves gaps. Centred, 100
  // rows in 32 skip (100 - 32) / 2 = 34 and 20 rows start at (32 - 20) / 2 = 6; at the bottom the
  // whole difference counts, 68 and 12.
  struct {
    int th, valign;
    int first_row, first_at, rows;  // picture row first_row at rectangle row first_at, rows of them
  } cases[] = {
      {100, TEXTVALIGN_CENTRE, 34, 0, 32}, {100, TEXTVALIGN_TOP, 0, 0, 32}, {100, TEXTVALIGN_BOTTOM, 68, 0, 32},
      {20, TEXTVALIGN_CENTRE, 0, 6, 20},   {20, TEXTVALIGN_TOP, 0, 0, 20},  {20, TEXTVALIGN_BOTTOM, 0, 12, 20},
  };
  for (const auto& c : cases) {
    Crgbimage frame(200, 100, 0xFFFFFF);
    text_composite(frame, row_marked(50, c.th), 10, 20, 80, 32, c.valign);
    const std::vector<int> rows = shown_rows(frame, 10, 20, 32);
    for (int r = 0; r < 32; ++r) {
      const bool inside = r >= c.first_at && r < c.first_at + c.rows;
      EXPECT_EQ(rows[r], inside ? c.first_row + r - c.first_at : -1) << c.th << " mode " << c.valign << " row " << r;
    }
  }
}

TEST(TextOverlayValues, GreenShowsTheFrameAndThePictureIsCutToTheRectangleAndTheFrame) {
  Crgbimage text = row_marked(100, 10);
  text.pixel(3, 2)[0] = 0, text.pixel(3, 2)[1] = 0xFF, text.pixel(3, 2)[2] = 0;
  Crgbimage frame(60, 40, 0xFFFFFF);
  text_composite(frame, text, 5, 5, 30, 10, TEXTVALIGN_TOP);
  EXPECT_EQ(frame.pixel(8, 7)[0], 0xFF) << "green is transparent";
  EXPECT_EQ(frame.pixel(34, 5)[2], 2) << "the last column inside the rectangle";
  EXPECT_EQ(frame.pixel(35, 5)[2], 0xFF) << "nothing right of the rectangle";
  // A rectangle reaching past the frame draws only what lies inside it.
  Crgbimage small(20, 8, 0xFFFFFF);
  text_composite(small, text, 15, 4, 30, 10, TEXTVALIGN_TOP);
  EXPECT_EQ(small.pixel(19, 7)[2], 2);
  // An unknown alignment draws nothing.
  Crgbimage untouched(60, 40, 0xFFFFFF);
  text_composite(untouched, text, 5, 5, 30, 10, 3);
  EXPECT_EQ(untouched.data, Crgbimage(60, 40, 0xFFFFFF).data);
}

TEST(TextOverlayValues, TheTextMustHoldOneTo511Bytes) {
  EXPECT_EQ(text_check(""), TEXTCHECK_EMPTY);
  EXPECT_STREQ(text_check_message(TEXTCHECK_EMPTY), "文字编辑框无内容，请输入文字");
  EXPECT_EQ(text_check(std::string(511, 'a')), TEXTCHECK_OK);
  EXPECT_EQ(text_check(std::string(512, 'a')), TEXTCHECK_TOO_LONG);
  // Chinese characters count by their bytes in the record's GBK: 255 of two
  // bytes and a letter fit, one more letter does not.
  std::string chinese;
  // With the letter this makes 255 x 2 + 1 = 511 bytes. In UTF-8 the same text takes 766, so
  // counting the string's own size would refuse it.
  for (int i = 0; i < 255; ++i) chinese += "字";
  EXPECT_EQ(text_check(chinese + "A"), TEXTCHECK_OK);
  EXPECT_EQ(text_check(chinese + "AB"), TEXTCHECK_TOO_LONG);
  EXPECT_NE(text_check_message(TEXTCHECK_TOO_LONG), nullptr);
  // A character GBK lacks cannot be stored: refused, not dropped on saving.
  EXPECT_EQ(text_check("文字\xF0\x9F\x98\x80"), TEXTCHECK_NOT_GBK);
  EXPECT_NE(text_check_message(TEXTCHECK_NOT_GBK), nullptr);
}

TEST(TextOverlayValues, TheRecordsTextFieldsAreGbkAndOlderUtf8FieldsReadBack) {
  EXPECT_EQ(text_field_of("视频 AB", 512), gbk::from_utf8("视频 AB").value());
  // The GBK form has 2 + 2 + 1 + 1 + 1 = 7 bytes; a field of 6 leaves 5 before the zero, which
  // ends just after the space.
  EXPECT_EQ(text_field_of("视频 AB", 6), gbk::from_utf8("视频 ").value()) << "cut at a character, room for the zero";
  // Three bytes are free, but the second character needs bytes 3 and 4, so it is dropped whole
  // instead of leaving half a character.
  EXPECT_EQ(text_field_of("视频", 4), gbk::from_utf8("视").value());
  EXPECT_EQ(text_field_of("视\xF0\x9F\x98\x80频", 512), gbk::from_utf8("视频").value());
  const std::string gbk_field = gbk::from_utf8("汉字叠加 Test").value();
  EXPECT_EQ(text_of_field(gbk_field.c_str(), 512), "汉字叠加 Test");
  EXPECT_EQ(text_of_field("汉字叠加 Test", 512), "汉字叠加 Test") << "a field an older version wrote in UTF-8";
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(text_of_field(unterminated, 4), "abcd");
}

TEST(TextOverlayValues, TheStoredRecordCarriesEveryByteAndThePicture) {
  textover_values v;
  v.x = 1, v.y = 1, v.w = 160, v.h = 32;
  v.start_frame = 3, v.end_frame = 40;
  const std::uint8_t style[4] = {2, 5, 1, 24}, motion[4] = {1, 3, 1, 0};
  std::memcpy(v.style_bytes, style, 4);
  std::memcpy(v.motion_bytes, motion, 4);
  v.param_words[0] = 0xFFFF00, v.param_words[1] = 0x2020FF, v.param_words[2] = 77, v.param_words[3] = -5;
  v.font_face = "楷体_GB2312";
  v.text = "汉字叠加 Test";
  v.source_width = 320, v.source_height = 240;
  std::uint8_t rows[8] = {};
  // 92 is the row length of 30 pixels: 90 bytes, padded to a multiple of 4. The record keeps the
  // pointer to the rows and no copy, so the buffer has to outlive it.
  const veffect_rec e = textover_record(v, 30, 25, rows, 92 * 25);
  EXPECT_EQ(e.kind, VEFFECT_TEXT);
  // The rectangle is not stored in source pixels, and fractions are cut: a width of 160 becomes
  // 96, a factor of 0.6, which turns an x of 1 into 0.
  EXPECT_EQ(e.pv_x, 0);
  EXPECT_EQ(e.pv_y, 0);
  EXPECT_EQ(e.pv_w, 96);
  EXPECT_EQ(e.pv_h, 17);
  // A round trip alone would pass with a byte in the wrong field as long as both directions agree;
  // these checks pin the places.
  EXPECT_EQ(e.text_align, 1);
  EXPECT_EQ(e.text_scroll, 3);
  EXPECT_EQ(e.reserved_42[0], 1) << "the loop byte";
  EXPECT_EQ(e.reserved_39, 24) << "the font size";
  EXPECT_EQ(e.reserved_620, 2);
  EXPECT_EQ(e.pic_w, 30);
  EXPECT_EQ(e.extra_len, 92 * 25);
  EXPECT_EQ(e.extra, rows);
  EXPECT_EQ(std::string(e.second_video_path), gbk::from_utf8("汉字叠加 Test").value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.reserved_4)), gbk::from_utf8("楷体_GB2312").value());
  const textover_values back = textover_values_of(e, 320, 240);
  EXPECT_EQ(back.text, v.text);
  EXPECT_EQ(back.font_face, v.font_face);
  EXPECT_EQ(std::memcmp(back.style_bytes, style, 4), 0);
  EXPECT_EQ(std::memcmp(back.motion_bytes, motion, 4), 0);
  EXPECT_EQ(back.param_words[2], 77);
  EXPECT_EQ(back.param_words[3], -5);
  EXPECT_EQ(back.w, 160);
  EXPECT_EQ(back.end_frame, 40);
}
