// The level strip under the effects window's pages: the last processed
// block's levels, the left channel rising above the middle line and the
// right one hanging below it, over a banded background and a grid.
#pragma once

#include "platform/afxwin.h"

#include <array>
#include <cstdint>

class Clevelstripview : public CStatic {
public:
  static constexpr int MAX_COLUMNS = 1400;
  // What a block left: one average level (0 .. 255) per column and channel.
  struct levels {
    int columns = 0;
    std::array<std::uint8_t, MAX_COLUMNS> left{}, right{};
  };
  void show_levels(const levels& l);
  // The strip's drawing size as the engine takes it: the client width, and
  // the client height plus one.
  SIZE drawing_size() const;

protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

private:
  void draw(CDC* dc, int width, int height) const;
  levels levels_;
};
