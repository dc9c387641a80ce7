/*
 * Turns a filter's taps into a magnitude response in decibels and draws it over a dotted grid. The
 * response is stored by the computing step and only read when painting, so a repaint needs no new
 * transform. Until a response has been computed, the grid appears alone.
 */
#include "audioedit/response_graph.h"

#include "controls/skin_gradient.h"
#include "fft/fft.h"

#include <algorithm>
#include <cmath>

int Cresponsegraph::compute_response(const double* taps, int count) {
  if (count > MAX_TAPS) return -1;
  // Unused places stay zero, so a short filter still gets the full-length transform and the same
  // number of points.
  std::vector<fft_complex> samples(MAX_TAPS, fft_complex{0, 0});
  for (int i = 0; i < count && taps; ++i) samples[i].re = taps[i];
  if (fft_radix2(samples.data(), MAX_TAPS) < 0) return -1;
  response.resize(POINTS);
  response_count = POINTS;
  for (int i = 0; i < POINTS; ++i) {
    const double power = samples[i].re * samples[i].re + samples[i].im * samples[i].im;
    // Ten times the log of the power equals twenty times that of the magnitude: a gain of 0.1 is a
    // power of 0.01, or -20 dB. Zero has no logarithm, so it takes the floor value.
    response[i] = power > 0 ? 10.0 * std::log10(power) : FLOOR_DB;
  }
  response[0] = 0;
  return POINTS;
}

BEGIN_MESSAGE_MAP(Cresponsegraph, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF GRAPH_BACKGROUND = 0xE21000;
constexpr COLORREF GRAPH_GRID = 0x00FFFF;
constexpr COLORREF GRAPH_CURVE = 0x0000FF;

void line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Dotted lines every tenth of the inner area; a step of 0 (an area under 10
// pixels) draws only the lines at its start and at y = h.
void draw_grid(HDC dc, int left, int top, int w, int h) {
  HPEN pen = CreatePen(PS_DOT, 1, GRAPH_GRID);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  const int dx = w / 10, dy = h / 10;
  for (int x = left; x <= left + w; x += dx) {
    line(dc, x, top, x, h);
    if (dx == 0) break;
  }
  for (int y = top; y <= h; y += dy) {
    line(dc, left, y, w, y);
    if (dy == 0) break;
  }
  line(dc, left, h, w, h);
  // The old pen goes back first, because a pen must not be deleted while selected into a DC.
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

// 0 dB at y = 10, one grid row lower for every 10 dB of attenuation.
void draw_curve(HDC dc, const std::vector<double>& response, int count, int left, int w, int h) {
  HPEN pen = CreatePen(PS_SOLID, 2, GRAPH_CURVE);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
  MoveToEx(dc, left, h / 10, nullptr);
  for (int i = 1; i < count; ++i) {
    const int x = left + static_cast<int>(static_cast<double>(i) / count * w);
    // With h = 200 a grid row is 20 pixels, so -20 dB lies at 10 + 20 * 2 = 50. Deeper attenuation
    // is held at the bottom line.
    const double y = 10 - (h / 10) * response[i] * 0.1;
    LineTo(dc, x, static_cast<int>(std::min<double>(y, h)));
  }
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
}

}  // namespace

void Cresponsegraph::OnPaint() {
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  // The order matters: the background covers the whole client area, then the grid and the curve go
  // on top.
  skin_fill_gradient(paint, GRAPH_BACKGROUND, client, SKIN_FILL_ROWS_LINEAR_DARK);
  const int left = client.left + 3, top = client.top + 5;
  const int w = (client.right - 3) - left, h = (client.bottom - client.top) - 7;
  draw_grid(paint, left, top, w, h);
  if (response_count > 0) draw_curve(paint, response, response_count, left, w, h);
}
