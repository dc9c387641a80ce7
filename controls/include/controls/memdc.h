// Off-screen drawing: everything goes to a memory DC whose bitmap covers the
// area; the destructor copies the area to the target in one piece.
#pragma once

#include "platform/afxwin.h"

class Cmemdc : public CDC {
public:
  // The memory DC draws in the target's coordinates: the area's top-left
  // corner is the bitmap's first pixel.
  Cmemdc(CDC* target, const RECT& area);
  ~Cmemdc() override;
  Cmemdc(const Cmemdc&) = delete;
  Cmemdc& operator=(const Cmemdc&) = delete;

private:
  CBitmap bitmap_;
  HGDIOBJ old_bitmap_ = nullptr;
  CDC* target_;
  RECT area_;
};
