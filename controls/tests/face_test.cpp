// The looks of the player's and the effects library's copies of the
// controls: one offset copy of a button caption, no fill shadow, the combo
// box's raised panels and text order, the label's panel styles as plain
// gradients, and what a label with open_page opens.
#include "face_fixture.h"

#include "controls/link_static.h"
#include "controls/raised_panel.h"
#include "controls/skin_colour.h"
#include "controls/skin_gradient.h"

#include "zarvtest/files.h"

#include <string>
#include <vector>

namespace {

// Members the editor's copy has and these copies lack.
template <class T>
concept has_fill_shadow = requires(T t) {
  t.fill_shadow;
};
template <class T>
concept has_select_fill_style = requires(T t) {
  t.select_fill_style;
};
static_assert(!has_fill_shadow<Cskinbutton>);
static_assert(!has_select_fill_style<Cskincombo>);

// A memory surface to draw on and read back.
class surface {
public:
  surface(int w, int h, COLORREF fill) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, w, h);
    old_ = SelectObject(dc, bitmap.m_hObject);
    dc.FillSolidRect(0, 0, w, h, fill);
  }
  ~surface() { SelectObject(dc, old_); }
  COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
  CDC dc;
  CBitmap bitmap;

private:
  HGDIOBJ old_;
};

struct box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool operator==(const box&) const = default;
};

// The bounding box of the pixels that differ from the face colour.
box ink_box(const ui_test::picture& p, COLORREF face) {
  box b;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.at(x, y) != face) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

int count(const ui_test::picture& p, COLORREF colour) {
  int n = 0;
  for (COLORREF c : p.pixels) n += c == colour;
  return n;
}

}  // namespace

TEST_F(FaceDialog, CaptionEffectsDrawOneOffsetCopyOfTheText) {
  struct effect_case {
    int effect;
    bool hot;
    int dx;         // where the single copy lies: -1 up and left, +1 down and right
    COLORREF copy;  // its colour
  };
  const COLORREF contrast_of_slot3 = RGB(32, 64, 64);  // slot 3 is (32, 32, 32)
  const effect_case cases[] = {
      {SKINBTN_TEXT_DARK_OUTLINE, false, -1, contrast_of_slot3},
      {SKINBTN_TEXT_LIGHT_OUTLINE, false, -1, 0x202020},
      {SKINBTN_TEXT_DARK_OUTLINE, true, -1, 0x000000},
      {SKINBTN_TEXT_LIGHT_OUTLINE, true, +1, 0xFFFFFF},
  };
  for (const effect_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << (c.hot ? " hot" : " normal"));
    if (c.hot) {
      face_move_mouse(dlg.outline, 5, 5);
      ASSERT_TRUE(dlg.outline.hot());
    } else {
      dlg.outline.SendMessage(WM_MOUSELEAVE);
      ASSERT_FALSE(dlg.outline.hot());
    }
    dlg.outline.text_effect = SKINBTN_TEXT_PLAIN;
    dlg.outline.Invalidate();
    const box plain = ink_box(control_picture(dlg.outline), 0x808080);
    ASSERT_GE(plain.right, 0);
    dlg.outline.text_effect = c.effect;
    dlg.outline.Invalidate();
    const ui_test::picture drawn = control_picture(dlg.outline);
    const box with_copy = ink_box(drawn, 0x808080);
    // The text grows by one pixel on the copy's side only.
    const box expected = c.dx < 0 ? box{plain.left - 1, plain.top - 1, plain.right, plain.bottom}
                                  : box{plain.left, plain.top, plain.right + 1, plain.bottom + 1};
    EXPECT_EQ(with_copy, expected) << "plain " << plain.left << "," << plain.top << " - " << plain.right << ","
                                   << plain.bottom << "; drawn " << with_copy.left << "," << with_copy.top << " - "
                                   << with_copy.right << "," << with_copy.bottom;
    EXPECT_GT(count(drawn, c.copy), 3);
  }
}

TEST_F(FaceDialog, GradientFacesHaveNoShadow) {
  const ui_test::picture face = control_picture(dlg.gradient);
  surface expected(face.width, face.height, 0x123456);
  skin_fill_gradient(expected.dc, colour_lighten(colour_lighten(0x804010, 51), 51), RECT{0, 0, face.width, face.height},
                     21, SKIN_GRADIENT_BUTTON);
  // The whole face, up to its last row and column, is the gradient itself.
  int differing = 0;
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x)
      // (The button's gradient leaves a pixel out at the ends of some bands.)
      if (expected.at(x, y) != 0x123456u) differing += face.at(x, y) != expected.at(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_NE(expected.at(face.width - 1, face.height / 2), 0x123456u);  // the last column belongs to the face
}

namespace {

// Draws one item of the dialog's combo box on a surface, as the list asks for it.
void draw_combo_item(Cskincombo& combo, surface& s, RECT r, int item, UINT state, ULONG_PTR data = 0) {
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_COMBOBOX;
  d.itemID = UINT(item);
  d.itemState = state;
  d.hDC = s.dc;
  d.rcItem = r;
  d.itemData = data;
  combo.DrawItem(&d);
}

}  // namespace

TEST_F(FaceDialog, ComboItemsAndTheSelectionAreRaisedPanels) {
  struct panel_case {
    UINT state;
    COLORREF base;  // the panel's base colour
  };
  dlg.combo.fill_style = 3;
  dlg.combo.set_back_colour(0x806040);
  dlg.combo.select_colour = 0xC0C0C0;
  // The selection's panel is in the plain complement of the selection colour.
  const panel_case cases[] = {{0, 0x806040}, {ODS_SELECTED, 0x3F3F3F}};
  for (const panel_case& c : cases) {
    SCOPED_TRACE(c.state);
    surface s(60, 20, RGB(9, 9, 9));
    draw_combo_item(dlg.combo, s, RECT{0, 0, 60, 20}, -1, c.state);
    const raised_shades shades = raised_shades_of(c.base, 51);
    EXPECT_EQ(s.at(30, 10), shades.light2);  // the panel's field
    EXPECT_EQ(s.at(30, 2), shades.light1);
    EXPECT_EQ(s.at(30, 1), shades.base);
    EXPECT_EQ(s.at(30, 17), shades.base);
    EXPECT_EQ(s.at(30, 18), shades.dark1);
    EXPECT_EQ(s.at(58, 10), shades.dark1);
    EXPECT_EQ(s.at(0, 10), 0x000000u);  // the frame
    EXPECT_EQ(s.at(59, 19), 0x000000u);
  }
}

TEST_F(FaceDialog, SelectedComboTextIsInThePlainComplement) {
  dlg.combo.fill_style = 0;
  dlg.combo.text_style = 0;
  dlg.combo.set_text_colour(0xF0F0F0);
  surface s(140, 20, RGB(9, 9, 9));
  draw_combo_item(dlg.combo, s, RECT{0, 0, 140, 20}, 0, ODS_SELECTED);
  int complement = 0;
  for (int y = 1; y < 19; ++y)
    for (int x = 1; x < 139; ++x) complement += s.at(x, y) == 0x0F0F0Fu;
  EXPECT_GT(complement, 5);  // colour_invert would have given (32, 32, 32)
}

TEST_F(FaceDialog, ComboOutlineStyleDrawsTheTextColourLast) {
  // Style 2: the white copy first, then the text colour in the rectangle
  // grown by a pixel, which moves the text one pixel left. So the text's
  // leftmost column holds the text colour (here red) and nothing white.
  dlg.combo.fill_style = 0;
  dlg.combo.text_style = 2;
  dlg.combo.set_back_colour(0x404040);
  dlg.combo.set_text_colour(0x0000C8);
  surface s(140, 20, 0x404040);
  draw_combo_item(dlg.combo, s, RECT{0, 0, 140, 20}, 1, 0);
  int leftmost = -1;
  for (int x = 1; x < 139 && leftmost < 0; ++x)
    for (int y = 1; y < 19; ++y)
      if (s.at(x, y) != 0x404040u) {
        leftmost = x;
        break;
      }
  ASSERT_GT(leftmost, 0);
  int inked = 0;
  for (int y = 1; y < 19; ++y) {
    const COLORREF c = s.at(leftmost, y);
    if (c == 0x404040u) continue;
    ++inked;
    EXPECT_LE(GetGValue(c), 0x40) << "white at the text's left edge, row " << y;
    EXPECT_GT(GetRValue(c), GetGValue(c));
  }
  EXPECT_GT(inked, 0);
}

TEST_F(FaceDialog, ComboItemIcons) {
  HICON icon = ui_test::solid_icon(RGB(250, 0, 250));
  dlg.combo.fill_style = 0;
  surface with(140, 24, RGB(9, 9, 9)), without(140, 24, RGB(9, 9, 9));
  draw_combo_item(dlg.combo, with, RECT{0, 0, 140, 24}, 1, 0, reinterpret_cast<ULONG_PTR>(icon));
  draw_combo_item(dlg.combo, without, RECT{0, 0, 140, 24}, 1, 0);
  int differing = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 140; ++x) differing += with.at(x, y) != without.at(x, y);
  if constexpr (SKIN_BUILD_IS_AUDIOFX) {
    EXPECT_EQ(differing, 0);  // no icon, and no room kept for one
  } else {
    EXPECT_EQ(with.at(4, 4), RGB(250, 0, 250));
    EXPECT_GT(differing, 0);
  }
  DestroyIcon(icon);
}

TEST_F(FaceDialog, PanelStyleNumbersDrawPlainGradients) {
  const ui_test::picture label = control_picture(dlg.label_style);
  surface expected(label.width, label.height, 0x123456);
  skin_fill_gradient(expected.dc, colour_lighten(colour_lighten(0x604020, 51), 51),
                     RECT{0, 0, label.width, label.height}, 188, SKIN_GRADIENT_REFERENCE);
  int differing = 0;
  for (int y = 0; y < label.height; ++y)
    for (int x = 0; x < label.width; ++x) differing += label.at(x, y) != expected.at(x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(FaceDialog, LabelWithOpenPageOpensItsAddress) {
  std::vector<std::string> opened;
  std::vector<int> shown;
  Clinkstatic::shell_open = [&](const char* url, int show) {
    opened.push_back(url);
    shown.push_back(show);
    return 42;
  };
#if ZARV_SKIN_BUILD == ZARV_SKIN_AUDIOFX
  const std::string expected = "http://zarv.example/音效";  // the label's own text
#else
  Cskinlabel::product_page = "http://product.example/";
  const std::string expected = Cskinlabel::product_page;
#endif
  ui_test::click_control(dlg, IDC_FACE_LABEL_LINK);
  Clinkstatic::shell_open = nullptr;
  EXPECT_EQ(opened, std::vector<std::string>{expected});
  EXPECT_EQ(shown, std::vector<int>{SW_SHOWNORMAL});
}

TEST_F(FaceDialog, Screenshot) {
  face_move_mouse(dlg.play, 5, 5);  // hover
  ui_test::pump();
  const std::string name = std::string(SKIN_BUILD_IS_AUDIOFX ? "audiofx" : "viewer") + "_controls_screenshot.png";
  EXPECT_TRUE(ui_test::render_to_png(dlg.m_hWnd, zarvtest::artefact_folder() + name));
}
