// A skinned dialog with the controls whose looks differ between the
// library's copies (report list with header and scroll bars, sliders, a
// balloon's tool), for the tests of the zarvviewer and zarvaudiofx copies.
#pragma once

#include "controls/balloon_tip.h"
#include "controls/resources.h"
#include "controls/skin_dialog.h"
#include "controls/skin_list.h"
#include "controls/skin_slider.h"
#include "stage_drawing.h"

#include "zarvtest/ui_test.h"

#include <gtest/gtest.h>

#include <functional>

enum : UINT {
  IDD_COPY_TEST = 9701,
  IDC_COPY_LIST = 1101,
  IDC_COPY_SLIDER,
  IDC_COPY_MARKED_SLIDER,
  IDC_COPY_TOOL,
};

class Ccopytestdialog : public Cskindialog {
public:
  Ccopytestdialog() : Cskindialog(IDD_COPY_TEST, nullptr) {}
  Cskinlist list;
  Cprobeslider slider, marked_slider;
  CStatic tool;
  static constexpr COLORREF stripe_colour = 0xB0C8A0;
  static constexpr COLORREF cell_colour = 0x37FF37;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
};

void register_copy_dialog();

using ui_test::child_pixel;
using ui_test::pump_until;
// The pixel (x, y) of a bitmap resource of the program (a 24-bit DIB).
COLORREF resource_pixel(UINT id, int x, int y);
// A child's window rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND child);

// Whether a copy's class has a member that only some copies have.
template <class T>
constexpr bool has_tall_rows = requires(T& t) {
  t.tall_rows;
};
template <class T>
constexpr bool has_bitmap_set = requires(T& t) {
  t.bitmap_set;
};
template <class T>
constexpr bool has_set_item_text = requires(T& t) {
  t.set_item_text(0, 0, "");
};

// The test dialog created and shown for each test (with the library's skin
// in the copies that load one), and the pixels of its children.
class CopyDialogTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override { dlg.DestroyWindow(); }
  COLORREF pixel(const CWnd& child, int x, int y) { return child_pixel(dlg.m_hWnd, child.m_hWnd, x, y); }
  COLORREF list_pixel(int x, int y) { return pixel(dlg.list, x, y); }
  Ccopytestdialog dlg;
};
