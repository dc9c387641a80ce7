/*
 * Paints a text as seven-segment characters from the control's own fields. The setters only store
 * a value and invalidate the window, so they also work before it exists; OnPaint then turns the
 * text into positions, masks and lines and draws them. The background is filled there on each
 * paint, which is why invalidating without an erase is enough.
 */
#include "video/led_display.h"

#include "controls/memdc.h"

BEGIN_MESSAGE_MAP(Cleddisplay, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_PAINT()
END_MESSAGE_MAP()

Cleddisplay::Cleddisplay() {
  back_brush_.CreateSolidBrush(back_colour);
  digit_brush_.CreateSolidBrush(digit_colour);
}

Cleddisplay::~Cleddisplay() = default;

void Cleddisplay::set_back_colour(COLORREF colour) {
  back_colour = colour == COLORREF(-1) ? GetSysColor(COLOR_BTNFACE) : colour;
  // The old brush has to go first, as a CBrush holds one handle; CtlColor hands out this brush, so
  // it must match back_colour.
  back_brush_.DeleteObject();
  back_brush_.CreateSolidBrush(back_colour);
  redraw();
}

void Cleddisplay::set_digit_colour(COLORREF colour) {
  digit_colour = colour == COLORREF(-1) ? GetSysColor(COLOR_BTNTEXT) : colour;
  redraw();
}

void Cleddisplay::set_text(const std::string& shown) {
  text = shown;
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

void Cleddisplay::redraw() {
  if (m_hWnd != nullptr) set_text(text);
}

HBRUSH Cleddisplay::CtlColor(CDC* dc, UINT) {
  dc->SetTextColor(digit_colour);
  dc->SetBkColor(back_colour);
  return back_brush_;
}

COLORREF Cleddisplay::unlit() const {
  if (own_unlit_colour == 1) return unlit_colour;
  return RGB(GetRValue(digit_colour) / 3, GetGValue(digit_colour) / 3, GetBValue(digit_colour) / 3);
}

void Cleddisplay::draw_mask(CDC& dc, unsigned mask, int x, COLORREF colour) {
  CPen pen(PS_SOLID, pen_width, colour);
  CPen* old = dc.SelectObject(&pen);
  for (const led_line& line : led_lines(mask, x, {thickness, seg_length})) {
    dc.MoveTo(line.x0, line.y0);
    dc.LineTo(line.x1, line.y1);
  }
  // The pen is a local: it must be out of the device context before it is destroyed.
  dc.SelectObject(old);
}

void Cleddisplay::OnPaint() {
  CPaintDC paint(this);
  GetClientRect(&client);
  Cmemdc dc(&paint, client);
  dc.FillSolidRect(&client, back_colour);
  // The segment sizes come from the first paint only, also after a resize.
  if (metrics_done == 0) {
    const led_metrics m = led_metrics_for_size(client.right - client.left, client.bottom - client.top);
    thickness = m.thickness;
    seg_length = m.length;
    pen_width = thickness;
    metrics_done = 1;
  }
  const std::vector<int> x = led_positions(text, {thickness, seg_length});
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unlit segments go first so that the lit ones cover them; a colon's dots lie off the
    // segments, so it gets none.
    if (show_unlit == 1 && text[i] != ':') draw_mask(dc, LED_ALL_SEGMENTS, x[i], unlit());
    draw_mask(dc, led_mask(text[i]), x[i], digit_colour);
  }
}
