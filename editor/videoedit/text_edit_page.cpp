/*
 * Runs the page on which the user types a text, picks its look and gets it drawn as one picture.
 * OnInitDialog fills the controls with defaults, and create_text_view then adds the picture view
 * and, in modify mode, loads the stored values. Buttons and lists end in render_text, which checks
 * the input, draws, publishes the values in the public members and notifies the owner. The window
 * must exist before create_text_view is called, because that method places the view by a control
 * of the page and sets the lists.
 */
#include "videoedit/text_edit_page.h"

#include <cstdlib>
#include <cstring>

#include "shared/command_codes.h"
#include "shared/resource.h"
#include "videoedit/overlay_lists.h"
#include "videoedit/text_glyphs.h"
#include "videoedit/text_overlay_values.h"

#include "controls/resources.h"

#include "platform/commdlg.h"
#include "platform/dialog_template.h"
#include "platform/msgbox.h"

namespace {

// CBS_HASSTRINGS makes the list keep the strings itself although the items are drawn by their
// owner.
constexpr DWORD OWNER_DRAWN_LIST = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;

// ES_NUMBER only keeps other characters from being typed; the range is checked in read_number. The
// etched frame at the bottom is a placeholder that gives create_text_view its rectangle. A combo
// box height of 80 includes the dropped list.
const dialog_template_registration TEXT_PAGE_TEMPLATE{
    {IDD_TEXT_EDIT_PAGE, "", WS_CHILD, 0, 0, 314, 178},
    {
        rc::edittext(IDC_TEXT_PAGE_TEXT, 3, 3, 308, 28, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
        rc::pushbutton("字体", IDC_TEXT_PAGE_FONT, 3, 35, 36, 15),
        rc::pushbutton("字颜色", IDC_TEXT_PAGE_TEXT_COLOUR, 41, 35, 40, 15),
        rc::pushbutton("背景颜色", IDC_TEXT_PAGE_BACK_COLOUR, 83, 35, 46, 15),
        rc::ctext("", IDC_TEXT_PAGE_SAMPLE, 132, 35, 130, 15, SS_CENTERIMAGE | WS_BORDER),
        rc::pushbutton("生成", IDC_TEXT_PAGE_RENDER, 265, 35, 46, 15),
        rc::ltext("透明", IDC_TEXT_PAGE_ALPHA_LABEL, 3, 56, 18, 9),
        rc::combobox(IDC_TEXT_PAGE_ALPHA, 21, 54, 56, 80, OWNER_DRAWN_LIST),
        rc::ltext("字效果", IDC_TEXT_PAGE_EFFECT_LABEL, 80, 56, 25, 9),
        rc::combobox(IDC_TEXT_PAGE_EFFECT, 105, 54, 58, 80, OWNER_DRAWN_LIST),
        rc::ltext("背景效果", IDC_TEXT_PAGE_BACK_EFFECT_LABEL, 166, 56, 33, 9),
        rc::combobox(IDC_TEXT_PAGE_BACK_EFFECT, 199, 54, 66, 80, OWNER_DRAWN_LIST),
        rc::ltext("字间距", IDC_TEXT_PAGE_SPACING_LABEL, 3, 72, 25, 9),
        rc::edittext(IDC_TEXT_PAGE_SPACING, 29, 70, 20, 12, ES_NUMBER),
        rc::ltext("字填充高度", IDC_TEXT_PAGE_FILL_LABEL, 55, 72, 40, 9),
        rc::edittext(IDC_TEXT_PAGE_FILL_HEIGHT, 96, 70, 20, 12, ES_NUMBER),
        rc::ltext("", IDC_TEXT_PAGE_GLYPH, 120, 70, 12, 12),
        rc::ltext("", IDC_TEXT_PAGE_VIEW_FRAME, 3, 86, 308, 88, SS_ETCHEDFRAME),
    }};

// Colours between the two forms (COLORREF and 0xRRGGBB).
std::int32_t rgb_of(COLORREF c) {
  // COLORREF has red in the low byte, so red and blue change places and green stays: the default
  // text colour 0x00FFFF becomes 0xFFFF00, the default of param_words[0].
  return static_cast<std::int32_t>((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
}
// The same swap in the other direction: 0x2020FF becomes 0xFF2020. The top byte is dropped.
COLORREF colorref_of(std::int32_t rgb) {
  const auto v = static_cast<std::uint32_t>(rgb);
  return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

void skin_button(Cskinbutton& b, UINT icon, const char* tip) {
  if (icon != 0) b.set_icon(icon, 0);
  b.set_tooltip_text(tip, TRUE);
}

}  // namespace

// The three lists share one handler, so a new choice is drawn at once. The text and the two number
// fields have no entry: what is typed there counts from the next drawing on.
BEGIN_MESSAGE_MAP(Ctexteditpage, Cskindialog)
ON_BN_CLICKED(IDC_TEXT_PAGE_RENDER, render_text)
ON_BN_CLICKED(IDC_TEXT_PAGE_FONT, on_font)
ON_BN_CLICKED(IDC_TEXT_PAGE_TEXT_COLOUR, on_text_colour)
ON_BN_CLICKED(IDC_TEXT_PAGE_BACK_COLOUR, on_back_colour)
ON_CBN_SELCHANGE(IDC_TEXT_PAGE_ALPHA, on_style_change)
ON_CBN_SELCHANGE(IDC_TEXT_PAGE_EFFECT, on_style_change)
ON_CBN_SELCHANGE(IDC_TEXT_PAGE_BACK_EFFECT, on_style_change)
END_MESSAGE_MAP()

Ctexteditpage::Ctexteditpage() : Cskindialog(IDD_TEXT_EDIT_PAGE, nullptr) {}

// The view is a child window: it goes (and deletes itself) with the page.
Ctexteditpage::~Ctexteditpage() = default;

// The lists and labels must be bound to their windows here before OnInitDialog can fill or colour
// them. The edit fields have no member and are reached by their id.
void Ctexteditpage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_TEXT_PAGE_FONT, font_button_);
  DDX_Control(dx, IDC_TEXT_PAGE_TEXT_COLOUR, text_colour_button_);
  DDX_Control(dx, IDC_TEXT_PAGE_BACK_COLOUR, back_colour_button_);
  DDX_Control(dx, IDC_TEXT_PAGE_RENDER, render_button_);
  DDX_Control(dx, IDC_TEXT_PAGE_SAMPLE, sample_label_);
  DDX_Control(dx, IDC_TEXT_PAGE_GLYPH, glyph_label_);
  DDX_Control(dx, IDC_TEXT_PAGE_ALPHA_LABEL, alpha_label_);
  DDX_Control(dx, IDC_TEXT_PAGE_EFFECT_LABEL, effect_label_);
  DDX_Control(dx, IDC_TEXT_PAGE_BACK_EFFECT_LABEL, back_effect_label_);
  DDX_Control(dx, IDC_TEXT_PAGE_SPACING_LABEL, spacing_label_);
  DDX_Control(dx, IDC_TEXT_PAGE_FILL_LABEL, fill_label_);
  DDX_Control(dx, IDC_TEXT_PAGE_ALPHA, alpha_combo_);
  DDX_Control(dx, IDC_TEXT_PAGE_EFFECT, effect_combo_);
  DDX_Control(dx, IDC_TEXT_PAGE_BACK_EFFECT, back_effect_combo_);
}

BOOL Ctexteditpage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(FALSE);
  set_background_bitmap(IDB_SKIN_BACKGROUND);
  overlay_fill_list(alpha_combo_, text_alpha_names(), transparency_);
  overlay_fill_list(effect_combo_, text_fx_names(), text_effect_);
  overlay_fill_list(back_effect_combo_, text_backfx_names(), back_effect_);
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font_desc_, &font_desc_);
  // A positive height is the height of the whole character cell, and a width of 0 lets GDI choose
  // the width that suits the font.
  font_desc_.lfHeight = 24;
  font_desc_.lfWidth = 0;
  cell_width_ = font_size_ = 24;
  // Overwrites font_face, so a stored face has to be set after the window is made and before
  // create_text_view reads it.
  font_face = font_desc_.lfFaceName;
  ::SetDlgItemTextA(m_hWnd, IDC_TEXT_PAGE_TEXT, overlay_text.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_TEXT_PAGE_SPACING, std::to_string(letter_spacing_).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_TEXT_PAGE_FILL_HEIGHT, std::to_string(fill_height_).c_str());
  glyph_label_.ShowWindow(SW_HIDE);
  update_sample();
  skin_button(font_button_, 0, "选择叠加文字的字体及字大小");
  skin_button(text_colour_button_, 0, "选择叠加文字的字颜色");
  skin_button(back_colour_button_, 0, "选择叠加文字的背景颜色");
  skin_button(render_button_, IDI_CHANGE, "转换文字");
  for (Cskinlabel* l : {&alpha_label_, &effect_label_, &back_effect_label_, &spacing_label_, &fill_label_})
    l->set_text_colour(0x1020C0).set_transparent(TRUE);
  return TRUE;
}

void Ctexteditpage::update_sample() {
  sample_label_.set_text(TEXT_DEFAULT_SAMPLE)
      .set_text_colour(text_colour_)
      .set_back_colour(back_colour_)
      .set_font_name(font_desc_.lfFaceName)
      .set_font_italic(font_desc_.lfItalic)
      .set_font_underline(font_desc_.lfUnderline)
      .set_font_bold(font_desc_.lfWeight == FW_BOLD)
      .set_font_size(std::abs(font_desc_.lfHeight));
  sample_label_.Invalidate();
}

void Ctexteditpage::create_text_view() {
  // A second call does nothing, so the stored values are loaded once.
  if (text_view != nullptr) return;
  CWnd* frame = GetDlgItem(IDC_TEXT_PAGE_VIEW_FRAME);
  // Used as it stands when the page has no frame control.
  RECT r{0, 0, 100, 60};
  if (frame != nullptr) {
    frame->GetWindowRect(&r);
    // The frame's rectangle comes in screen coordinates, but a child window is placed in those of
    // its parent.
    ScreenToClient(&r);
    frame->ShowWindow(SW_HIDE);  // the view takes its place
  }
  r.left -= 2, r.right -= 2;
  text_view = new mypicscrollview;
  text_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, IDC_PLACEMENT_VIEW_TEXT_PAGE);
  text_view->display_mode = PICVIEW_MODE_TEXT;
  text_view->page_width = r.right - r.left;
  text_view->page_height = r.bottom - r.top;
  text_view->out_width = source_width;
  text_view->out_height = source_height;
  text_view->owner_hwnd = owner_dialog;
  // Smaller than the view itself, so there is nothing to scroll yet; render_text sets the real
  // picture size.
  text_view->SetScrollSizes(MM_TEXT, SIZE{text_view->page_width - 30, text_view->page_height - 30});
  // Loads the stored choice into the members and the controls without drawing it. Letter spacing
  // and fill height are not among the stored values and stay as the page has them.
  if (modify_flag == 1) {
    // Bold, italic and underline are not stored: they come back as the default font has them.
    font_size_ = style_bytes[3];
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font_desc_, &font_desc_);
    font_desc_.lfHeight = font_size_;
    font_desc_.lfWidth = 0;
    // Cuts a face name that is too long for the LOGFONT field and still ends it with a zero.
    std::snprintf(font_desc_.lfFaceName, sizeof font_desc_.lfFaceName, "%s", font_face.c_str());
    cell_width_ = font_size_;
    text_colour_ = colorref_of(param_words[0]);
    back_colour_ = colorref_of(param_words[1]);
    transparency_ = style_bytes[0], back_effect_ = style_bytes[1], text_effect_ = style_bytes[2];
    // CB_SETCURSEL sends no CBN_SELCHANGE, so setting the three lists does not start a drawing
    // with half of the values loaded.
    alpha_combo_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(transparency_));
    back_effect_combo_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(back_effect_));
    effect_combo_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(text_effect_));
    ::SetDlgItemTextA(m_hWnd, IDC_TEXT_PAGE_TEXT, overlay_text.c_str());
    update_sample();
  }
  text_view->Invalidate();
}

// Collects the members, not the controls, so render_text has to copy the lists and numbers into
// them before it calls this.
text_style Ctexteditpage::style() const {
  text_style s;
  s.cell_width = cell_width_;
  s.font_size = font_size_;
  s.letter_spacing = letter_spacing_;
  s.fill_height = fill_height_;
  s.transparency = transparency_;
  s.text_effect = text_effect_;
  s.back_effect = back_effect_;
  s.text_colour = text_colour_;
  s.back_colour = back_colour_;
  return s;
}

// Accepts whole numbers from 0 to 32. An empty field stops strtol at the start and "12a" stops it
// before the end; both are refused with a message, as is 33. On refusal, out is left alone.
bool Ctexteditpage::read_number(UINT id, int& out) {
  char text[32] = {};
  ::GetDlgItemTextA(m_hWnd, static_cast<int>(id), text, sizeof text);
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 32) {
    MessageBoxA(m_hWnd, "请输入一个在0和32之间的整数。", TEXT_OVERLAY_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool Ctexteditpage::render_text() {
  // Read into locals, so that a bad second number or a refused text leaves the previous spacing
  // and fill height in force.
  int spacing = 0, fill = 0;
  if (!read_number(IDC_TEXT_PAGE_SPACING, spacing) || !read_number(IDC_TEXT_PAGE_FILL_HEIGHT, fill)) return false;
  const int length = ::GetWindowTextLengthA(::GetDlgItem(m_hWnd, IDC_TEXT_PAGE_TEXT));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  ::GetDlgItemTextA(m_hWnd, IDC_TEXT_PAGE_TEXT, text.data(), length + 1);
  // Drops the terminator, and also any surplus, since the reported length can be larger than the
  // text really is.
  text.resize(std::strlen(text.c_str()));
  const int check = text_check(text);
  if (check != TEXTCHECK_OK) {
    MessageBoxA(m_hWnd, text_check_message(check), TEXT_OVERLAY_CAPTION, MB_OK);
    return false;
  }
  letter_spacing_ = spacing, fill_height_ = fill;
  back_effect_ = static_cast<int>(back_effect_combo_.SendMessage(CB_GETCURSEL));
  transparency_ = static_cast<int>(alpha_combo_.SendMessage(CB_GETCURSEL));
  text_effect_ = static_cast<int>(effect_combo_.SendMessage(CB_GETCURSEL));
  // CB_GETCURSEL gives -1 when nothing is selected; the first entry is taken then.
  if (back_effect_ < 0) back_effect_ = 0;
  if (transparency_ < 0) transparency_ = 0;
  if (text_effect_ < 0) text_effect_ = 0;
  std::unique_ptr<Crgbimage> picture = text_render_picture(text, style(), font_desc_);
  if (!picture) return false;
  // The values are published only from here on, when there is a picture to go with them. The order
  // of the style bytes is the one create_text_view reads back.
  overlay_text = text;
  style_bytes[0] = static_cast<std::uint8_t>(transparency_);
  style_bytes[1] = static_cast<std::uint8_t>(back_effect_);
  style_bytes[2] = static_cast<std::uint8_t>(text_effect_);
  style_bytes[3] = static_cast<std::uint8_t>(font_size_ & 0xFF);
  font_face = font_desc_.lfFaceName;
  param_words[0] = rgb_of(text_colour_);
  param_words[1] = rgb_of(back_colour_);
  if (text_view != nullptr) {
    // The sizes are taken from the picture before release() empties the pointer and hands the
    // picture to the view. Without a view the picture is dropped, but the drawing still counts as
    // done.
    text_view->frame_width = picture->width;
    text_view->frame_height = picture->height;
    text_view->frame_bytes = static_cast<int>(picture->data.size());
    text_view->SetScrollSizes(MM_TEXT, SIZE{picture->width, picture->height});
    text_view->set_picture(picture.release());
  }
  // SendMessage returns only after the owner has handled the command, so the picture and the
  // values must all be in place by now.
  if (owner_dialog != nullptr) ::SendMessageA(owner_dialog, WM_EDITCMD, CMD_OVERLAY_REDRAW, 33);
  return true;
}

void Ctexteditpage::on_style_change() { render_text(); }

void Ctexteditpage::on_font() {
  CFontDialog dialog(&font_desc_, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  dialog.GetCurrentFont(&font_desc_);
  // The dialog usually gives a negative height: -32 with a width of 0 makes both the size and the
  // cell width 32. A height of 0 falls back to 24.
  font_size_ = std::abs(font_desc_.lfHeight);
  if (font_size_ < 1) font_size_ = 24;
  cell_width_ = std::abs(font_desc_.lfWidth) >= 1 ? std::abs(font_desc_.lfWidth) : font_size_;
  style_bytes[3] = static_cast<std::uint8_t>(font_size_ & 0xFF);
  font_face = font_desc_.lfFaceName;
  update_sample();
  render_text();
}

// Changes one of the two colours, with word as its place in param_words. A cancelled dialog or a
// refused colour leaves both the member and the word as they were.
void Ctexteditpage::choose_colour(COLORREF& colour, int word) {
  CColorDialog dialog(colour, CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF chosen = dialog.GetColor();
  // Only this exact value is refused, for text and background alike. It reads the same in both
  // colour forms, so no conversion is needed.
  if (chosen == 0x00FF00) {  // pure green is the transparent colour
    MessageBoxA(m_hWnd, "绿色是透明色，请不要使用绿色", TEXT_OVERLAY_CAPTION, MB_OK);
    return;
  }
  colour = chosen;
  param_words[word] = rgb_of(chosen);
  update_sample();
  render_text();
}

// The indexes must match create_text_view, which reads word 0 as the text colour and word 1 as the
// background.
void Ctexteditpage::on_text_colour() { choose_colour(text_colour_, 0); }
void Ctexteditpage::on_back_colour() { choose_colour(back_colour_, 1); }
