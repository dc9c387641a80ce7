// The audio filter dialog's frequency-response graph.
#pragma once

#include "platform/afxwin.h"

#include <vector>

// The audio filter dialog's response graph: a child window in which up to
// 1024 taps become a 512-point magnitude response in dB, drawn over a grid
// of 10 dB rows.
class Cresponsegraph : public CWnd {
public:
  static constexpr int MAX_TAPS = 1024;
  static constexpr int POINTS = 512;
  // A point of zero magnitude is stored as this level.
  static constexpr double FLOOR_DB = -300.0;

  // 512, or -1 when count exceeds 1024 or the transform refuses (the
  // previous response is then kept).
  int compute_response(const double* taps, int count);

  // The background, the grid and, once computed, the curve.
  void OnPaint();

  std::vector<double> response;  // dB, empty until the first computation
  int response_count = 0;

  DECLARE_MESSAGE_MAP()
};
