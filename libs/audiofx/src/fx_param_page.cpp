/*
 * Ties a table of sliders to the engine's parameters in both directions. refresh copies the
 * engine's values into the sliders, OnHScroll writes a moved slider back and retunes what depends
 * on it, and on_defaults restores one effect and then refreshes. Controls are matched to their
 * table rows by index, so sliders_ and defaults_ must keep the order of table_ and groups_.
 */
#include "fx_param_page.h"

#include "engine.h"
#include "fx_page_style.h"
#include "resource.h"

#include "controls/resources.h"

using namespace audiofx;

namespace {
// The parameter pages' default buttons lie in this range of numbers.
constexpr UINT FIRST_DEFAULTS = 3082, LAST_DEFAULTS = 3089;
constexpr COLORREF THUMB = 0x0000FF, SELECTION = 0x00FFFF;

stream_shape shape_of(const engine_state& e) { return stream_shape{e.rate, e.channels}; }
}  // namespace

BEGIN_MESSAGE_MAP(Cfxparampage, Cskindialog)
ON_WM_SHOWWINDOW()
ON_WM_HSCROLL()
ON_CONTROL_RANGE(BN_CLICKED, FIRST_DEFAULTS, LAST_DEFAULTS, on_defaults)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
END_MESSAGE_MAP()

Cfxparampage::Cfxparampage(UINT template_id, std::span<const param_slider> sliders,
                           std::span<const param_group_look> groups, CWnd* parent)
    : Cskindialog(template_id, parent), table_(sliders), groups_(groups) {
  // The controls are held by pointer, so they keep their addresses while the vector grows. The
  // tables are only viewed through spans and must outlive the page.
  for (std::size_t i = 0; i < sliders.size(); ++i) sliders_.push_back(std::make_unique<Cskinslider>());
  for (std::size_t i = 0; i < groups.size(); ++i) defaults_.push_back(std::make_unique<Cskinbutton>());
}

Cfxparampage::~Cfxparampage() = default;

void Cfxparampage::DoDataExchange(CDataExchange* dx) {
  for (std::size_t i = 0; i < table_.size(); ++i) DDX_Control(dx, int(table_[i].id), *sliders_[i]);
  for (std::size_t i = 0; i < groups_.size(); ++i) DDX_Control(dx, int(groups_[i].defaults), *defaults_[i]);
}

BOOL Cfxparampage::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_FX_SKIN_BACKGROUND);
  brush.CreateSysColorBrush(COLOR_BTNFACE);
  for (const auto& button : defaults_) style_fx_button(*button, {IDI_FX_DEFAULTS, 0, "恢复系统基本参数"});
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const param_slider& spec = table_[i];
    Cskinslider& s = *sliders_[i];
    s.SetRange(spec.low, spec.high);
    s.SetTicFreq(spec.tick);
    s.SetSelection(spec.band_low, spec.band_high);
    s.set_thumb_colour(THUMB);
    s.set_selection_colour(SELECTION);
    // A slider whose effect has no group here keeps its default channel colour.
    if (const param_group_look* g = group_of_effect(spec.effect)) s.set_channel_colour(g->channel_colour);
    s.notch_style = 1;
  }
  return TRUE;
}

void Cfxparampage::refresh() {
  // Takes parameters and stream shape in one engine call, so they belong together, and sets the
  // sliders after that call has ended.
  const auto [params, shape] = with_engine([](engine_state& e) { return std::pair(e.params, shape_of(e)); });
  for (std::size_t i = 0; i < table_.size(); ++i) sliders_[i]->SetPos(table_[i].shown(params, shape));
  refresh_others(params);
}

void Cfxparampage::OnShowWindow(BOOL show, UINT status) {
  (void)show;
  (void)status;
  Default();
  // Runs on hiding as well as on showing, since show is not tested.
  refresh();
}

void Cfxparampage::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // A null bar skips the search, and the message goes straight to the base class.
  for (std::size_t i = 0; bar != nullptr && i < table_.size(); ++i) {
    if (sliders_[i]->m_hWnd != bar->m_hWnd) continue;
    const param_slider& spec = table_[i];
    if (spec.moved == nullptr) break;
    const int at = sliders_[i]->GetPos();
    // The new value and the retuning that follows from it share one engine call, so nothing else
    // that takes the engine comes between them.
    with_engine([&](engine_state& e) {
      spec.moved(e.params, at, shape_of(e));
      if (spec.follow == param_follow::effect) retune_effect(e, spec.effect);
      if (spec.follow == param_follow::reverb_levels) retune_reverb_levels(e);
    });
    break;
  }
  Cskindialog::OnHScroll(code, position, bar);
}

void Cfxparampage::on_defaults(UINT id) {
  for (const param_group_look& g : groups_) {
    // The message map covers the button numbers of several pages; a number that no group of this
    // page has is ignored.
    if (g.defaults != id) continue;
    with_engine([&](engine_state& e) {
      restore_defaults(e.params, g.effect, shape_of(e));
      retune_effect(e, g.effect);
    });
    // refresh enters the engine itself, so it waits until the call above has returned.
    refresh();
    return;
  }
}

const param_group_look* Cfxparampage::group_of_control(UINT id) const {
  for (const param_group_look& g : groups_) {
    if (g.frame == id) return &g;
    for (UINT text : g.texts)
      if (text == id) return &g;
  }
  return nullptr;
}

const param_group_look* Cfxparampage::group_of_effect(int effect) const {
  for (const param_group_look& g : groups_)
    if (g.effect == effect) return &g;
  return nullptr;
}

HBRUSH Cfxparampage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // The base class answers first; its brush stands for whatever the cases below do not claim.
  HBRUSH result = Cskindialog::OnCtlColor(dc, control, kind);
  if (kind == CTLCOLOR_STATIC && control != nullptr) {
    if (const param_group_look* g = group_of_control(UINT(control->GetDlgCtrlID()))) {
      dc->SetTextColor(g->text_colour);
      // The text background must match the returned brush, or the letters would stand in boxes of
      // another colour.
      dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
      return static_cast<HBRUSH>(brush);
    }
  }
  if (kind == CTLCOLOR_DLG && brush_for_dialog) return static_cast<HBRUSH>(brush);
  return result;
}

// Draws nothing, but constructing the CPaintDC validates the window; without it WM_PAINT would
// keep coming back.
void Cfxparampage::OnPaint() { CPaintDC dc(this); }
