// Fonts from LOGFONT and text drawing. The Chinese face names of the
// windows are mapped to an installed CJK font.
#include "gdi.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <cstring>

namespace ui_detail {

namespace {

// Turns LOGFONT data into a QFont and draws and measures UTF-8 text with it. dc_font picks the
// font selected in the DC, text_of decodes the bytes, and QFontMetrics supplies the sizes from
// which TextOutA and DrawTextA place the text before painting through draw_on. Colours, background
// mode and alignment are DC state, so they must be set before the drawing call that is to use
// them.
QString family_for(const char* face) {
  static const char* const cjk_faces[] = {"宋体",        "新宋体",   "楷体",   "楷体_GB2312",   "黑体",         "仿宋",
                                          "仿宋_GB2312", "微软雅黑", "System", "MS Sans Serif", "MS Shell Dlg", ""};
  for (const char* f : cjk_faces)
    if (std::strcmp(face, f) == 0) return QStringLiteral("WenQuanYi Micro Hei");
  return QString::fromUtf8(face);
}

}  // namespace

// Builds a new QFont from the LOGFONT on each call; nothing is cached.
QFont font_object::font() const {
  QFont f(family_for(logfont.lfFaceName));
  // Fall back to the CJK font for any face that is not installed.
  f.setFamilies({family_for(logfont.lfFaceName), QStringLiteral("WenQuanYi Micro Hei"),
                 QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
  LONG h = logfont.lfHeight;
  // Negative: the character height; positive: the cell height, of which the
  // character takes about seven eighths; 0: the default size.
  int pixels = h < 0 ? -h : (h > 0 ? std::max<LONG>(1, h * 7 / 8) : 12);
  // Qt refuses a pixel size of 0 or less. Heights of -16, 16 and 0 give 16, 14 and 12 pixels; a
  // height of 1 is raised from 0 to 1.
  f.setPixelSize(std::max(pixels, 1));
  // A weight of 0 means that the caller does not care; other values are held within 100 to 900.
  f.setWeight(logfont.lfWeight == 0 ? QFont::Normal : QFont::Weight(std::clamp<LONG>(logfont.lfWeight, 100, 900)));
  f.setItalic(logfont.lfItalic != 0);
  f.setUnderline(logfont.lfUnderline != 0);
  f.setStrikeOut(logfont.lfStrikeOut != 0);
  f.setStyleStrategy(QFont::NoAntialias);
  // Takes half the pixel size as the normal character width: lfWidth 8 at 16 pixels gives 8 * 200
  // / 16 = 100, which is unstretched. The limits are the range Qt accepts, and a width of 0 keeps
  // the font's own proportions.
  if (logfont.lfWidth > 0) f.setStretch(std::clamp<int>(logfont.lfWidth * 200 / std::max(pixels, 1), 1, 4000));
  return f;
}

// Drops the & that marks a shortcut letter and keeps the character after it: "&File" becomes
// "File" and "A && B" becomes "A & B". A lone & at the end disappears.
QString without_mnemonic_marks(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size())
      ++i;
    else if (text[i] == '&')
      continue;
    out += text[i];
  }
  return out;
}

}  // namespace ui_detail

using namespace ui_detail;

namespace {

// Falls back to the system font if the DC's font handle gives no font. LOGFONT counts the
// escapement in tenths of a degree, so 900 comes out as 90.0.
QFont dc_font(const dc_state& s, double* escapement = nullptr) {
  auto f = object_as<font_object>(s.font);
  if (f == nullptr) f = object_as<font_object>(GetStockObject(SYSTEM_FONT));
  if (escapement != nullptr) *escapement = f->logfont.lfEscapement / 10.0;
  return f->font();
}

// The length counts bytes, not characters, and a Chinese character usually takes three of them in
// UTF-8. A negative length means zero-terminated text; null gives an empty string.
QString text_of(LPCSTR text, int bytes) {
  if (text == nullptr) return {};
  return bytes < 0 ? QString::fromUtf8(text) : QString::fromUtf8(text, bytes);
}

}  // namespace

// Returns the previous mode so that the caller can put it back; 0 means a bad DC.
int SetBkMode(HDC hdc, int mode) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? 0 : std::exchange(dc->state.bk_mode, mode);
}
int GetBkMode(HDC hdc) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? 0 : dc->state.bk_mode;
}
// The mask clears the top byte, so a stored colour cannot be mistaken for CLR_INVALID, the result
// for a bad DC.
COLORREF SetTextColor(HDC hdc, COLORREF c) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? CLR_INVALID : std::exchange(dc->state.text_colour, c & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? CLR_INVALID : dc->state.text_colour;
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? CLR_INVALID : std::exchange(dc->state.bk_colour, c & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? CLR_INVALID : dc->state.bk_colour;
}
// TextOutA reads these flags; DrawTextA takes its alignment from its own format argument.
UINT SetTextAlign(HDC hdc, UINT align) {
  auto dc = find_dc(hdc);
  return dc == nullptr ? 0 : std::exchange(dc->state.text_align, align);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  auto dc = find_dc(hdc);
  if (dc == nullptr || tm == nullptr) return FALSE;
  QFontMetrics m(dc_font(dc->state));
  *tm = TEXTMETRICA{};
  tm->tmAscent = m.ascent();
  tm->tmDescent = m.descent();
  tm->tmHeight = m.ascent() + m.descent();
  tm->tmExternalLeading = std::max(0, m.leading());
  tm->tmAveCharWidth = m.averageCharWidth();
  tm->tmMaxCharWidth = m.maxWidth();
  tm->tmWeight = FW_NORMAL;
  return TRUE;
}

// Measures a single line without regard to escapement. Empty text has width 0 but still the height
// of a line.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int bytes, SIZE* size) {
  auto dc = find_dc(hdc);
  if (dc == nullptr || size == nullptr) return FALSE;
  QFontMetrics m(dc_font(dc->state));
  size->cx = m.horizontalAdvance(text_of(text, bytes));
  size->cy = m.height();
  return TRUE;
}

// Places the text relative to the point (x, y) as the alignment flags say, then moves and turns it
// as a whole through the painter's transform.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int bytes) {
  auto dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  double angle = 0;
  QFont font = dc_font(dc->state, &angle);
  QString s = text_of(text, bytes);
  QFontMetrics m(font);
  int width = m.horizontalAdvance(s);
  UINT align = dc->state.text_align;
  // TA_CENTER includes the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider value
  // is compared in full first. A text 40 wide starts at -20 when centred and at -40 when
  // right-aligned.
  int dx = (align & TA_CENTER) == TA_CENTER ? -width / 2 : ((align & TA_RIGHT) != 0 ? -width : 0);
  int baseline = (align & TA_BASELINE) == TA_BASELINE ? 0 : ((align & TA_BOTTOM) != 0 ? -m.descent() : m.ascent());
  dc_state st = dc->state;
  QTransform place;
  place.translate(x, y);
  // Escapement turns the text counter-clockwise about its reference point.
  if (angle != 0) place.rotate(-angle);
  // The text's cell with a margin of a line's height for overhangs and
  // smoothing: all that the text paints.
  const QRect cell(dx, baseline - m.ascent(), width, m.height());
  // For turned text this is the upright rectangle around the turned cell. It goes to draw_on as
  // the painted area, so whatever the drawing below paints must lie within it.
  const QRect bounds = place.mapRect(cell.adjusted(-m.height(), -m.height(), m.height(), m.height()));
  return draw_on(
             hdc,
             [&](QPainter& p) {
               // Combined with the painter's present transform instead of replacing it, so an
               // offset set up there is kept.
               p.setTransform(place, true);
               p.setFont(font);
               // The background goes down before the text and covers the cell without its margin.
               if (st.bk_mode == OPAQUE) p.fillRect(cell, to_qcolor(st.bk_colour));
               p.setPen(to_qcolor(st.text_colour));
               p.drawText(QPoint(dx, baseline), s);
             },
             &bounds)
             ? TRUE
             : FALSE;
}

// Lays text out in a rectangle and returns its height, or 0 for a bad DC or a null rectangle. With
// DT_CALCRECT it measures and draws nothing.
int DrawTextA(HDC hdc, LPCSTR text, int bytes, RECT* rect, UINT format) {
  auto dc = find_dc(hdc);
  if (dc == nullptr || rect == nullptr) return 0;
  QFont font = dc_font(dc->state);
  QFontMetrics m(font);
  QString s = text_of(text, bytes);
  if ((format & DT_NOPREFIX) == 0) s = without_mnemonic_marks(s);
  // The - 1 turns GDI's exclusive right and bottom edges into the inclusive corners of QRect.
  QRect box(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
  int flags = 0;
  flags |= (format & DT_CENTER) != 0 ? Qt::AlignHCenter : ((format & DT_RIGHT) != 0 ? Qt::AlignRight : Qt::AlignLeft);
  bool single = (format & DT_SINGLELINE) != 0;
  // Vertical centring and bottom alignment take effect for single lines; other text starts at the
  // top and wraps with DT_WORDBREAK.
  if (single) {
    flags |=
        (format & DT_VCENTER) != 0 ? Qt::AlignVCenter : ((format & DT_BOTTOM) != 0 ? Qt::AlignBottom : Qt::AlignTop);
    flags |= Qt::TextSingleLine;
  } else {
    flags |= Qt::AlignTop;
    if ((format & DT_WORDBREAK) != 0) flags |= Qt::TextWordWrap;
  }
  if ((format & DT_EXPANDTABS) != 0) flags |= Qt::TextExpandTabs;
  // Shortening also needs a single line: paths lose their middle, other text its end.
  if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0 && single) {
    Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) != 0 ? Qt::ElideMiddle : Qt::ElideRight;
    s = m.elidedText(s, mode, std::max(box.width(), 0));
  }
  // Measures with almost unlimited room, in width for a single line and in height otherwise, so
  // the box does not cut the result short. Alignment is reduced to left and top, as just the size
  // is wanted.
  QRect bound = m.boundingRect(single ? QRect(box.left(), box.top(), 1 << 20, box.height())
                                      : QRect(box.left(), box.top(), std::max(box.width(), 1), 1 << 20),
                               (flags & ~(Qt::AlignVCenter | Qt::AlignBottom | Qt::AlignHCenter | Qt::AlignRight)) |
                                   Qt::AlignLeft | Qt::AlignTop,
                               s);
  int height = single ? m.height() : bound.height();
  // Left and top stay as given; right and bottom move to fit the text.
  if ((format & DT_CALCRECT) != 0) {
    rect->right = rect->left + bound.width();
    rect->bottom = rect->top + height;
    return height;
  }
  dc_state st = dc->state;
  draw_on(hdc, [&](QPainter& p) {
    p.setFont(font);
    // Narrows the clip already in force instead of replacing it, so the DC's own clip still holds.
    if ((format & DT_NOCLIP) == 0) p.setClipRect(box, Qt::IntersectClip);
    if (st.bk_mode == OPAQUE) {
      QRect used;
      p.setPen(Qt::NoPen);
      // Measured again with the real alignment flags, to find where in the box the text will lie;
      // just that part gets the background colour.
      used = p.boundingRect(box, flags, s);
      p.fillRect(used, to_qcolor(st.bk_colour));
    }
    p.setPen(to_qcolor(st.text_colour));
    p.drawText(box, flags, s);
  });
  return height;
}
