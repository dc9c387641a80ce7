/*
 * Shows the MP3 values of the shared output_params and writes each edit straight back into them.
 * refresh fills the controls from those values and greys the ones the chosen encoding does not
 * use. The handlers go the other way and return early while filling_ is set, so that the page's
 * own writes are not taken for edits. A new version or encoding ends in a full refresh, because it
 * alters what the other controls offer.
 */
#include "outputui/mp3_param_page.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A combo box's height includes its dropped-down list, which is why these are far taller than the
// edits beside them. ES_NUMBER keeps a minus sign from being typed into the average rate.
const dialog_template_registration MP3_PAGE_TEMPLATE{
    {IDD_MP3_PARAM_PAGE, "", WS_CHILD, 0, 0, 300, 150},
    {
        rc::ltext("MP3编码模式", IDC_STATIC, 6, 8, 60, 10),
        rc::combobox(IDC_MP3_PAGE_VERSION, 70, 6, 100, 80, CBS_DROPDOWNLIST),
        rc::ltext("MP3编码模式", IDC_STATIC, 6, 26, 60, 10),
        rc::combobox(IDC_MP3_PAGE_ENCODING, 70, 24, 150, 80, CBS_DROPDOWNLIST),
        rc::ltext("CBR编码质量", IDC_STATIC, 6, 44, 60, 10),
        rc::combobox(IDC_MP3_PAGE_CBR_RATE, 70, 42, 70, 120, CBS_DROPDOWNLIST),
        rc::ltext("ABR编码速率", IDC_STATIC, 150, 44, 50, 10),
        rc::edittext(IDC_MP3_PAGE_ABR_RATE, 202, 42, 36, 12, ES_NUMBER),
        rc::ltext("大小80到320 Kbps", IDC_STATIC, 240, 44, 60, 10),
        rc::ltext("VBR编码质量", IDC_STATIC, 6, 62, 60, 10),
        rc::combobox(IDC_MP3_PAGE_VBR_QUALITY, 70, 60, 70, 120, CBS_DROPDOWNLIST),
        rc::ltext("最小速率", IDC_STATIC, 6, 80, 40, 10),
        rc::combobox(IDC_MP3_PAGE_VBR_MIN, 70, 78, 70, 120, CBS_DROPDOWNLIST),
        rc::ltext("最大速率", IDC_STATIC, 150, 80, 40, 10),
        rc::combobox(IDC_MP3_PAGE_VBR_MAX, 202, 78, 70, 120, CBS_DROPDOWNLIST),
        rc::ltext("采样编码速率", IDC_STATIC, 6, 98, 60, 10),
        rc::edittext(IDC_MP3_PAGE_SAMPLE_RATE, 70, 96, 70, 12, ES_READONLY),
        rc::ltext("编码通道", IDC_STATIC, 6, 116, 60, 10),
        rc::combobox(IDC_MP3_PAGE_CHANNELS, 70, 114, 100, 60, CBS_DROPDOWNLIST),
    }};

// Keeps the order of mp3_rates, so a row of the list is also the index that on_lists looks up.
std::vector<std::string> rate_texts(int version) {
  std::vector<std::string> texts;
  for (int r : mp3_rates(version)) texts.push_back(std::to_string(r) + "K bps");
  return texts;
}

// A rate the version lacks gives -1, which fill_list shows as an empty selection. With version 0,
// a rate of 128 gives 8.
int rate_index(int version, int rate) {
  const auto& rates = mp3_rates(version);
  const auto at = std::find(rates.begin(), rates.end(), rate);
  return at == rates.end() ? -1 : static_cast<int>(at - rates.begin());
}

}  // namespace

BEGIN_MESSAGE_MAP(Cmp3parampage, Cparampage)
ON_CBN_SELCHANGE(IDC_MP3_PAGE_VERSION, on_version)
ON_CBN_SELCHANGE(IDC_MP3_PAGE_ENCODING, on_type)
ON_CBN_SELCHANGE(IDC_MP3_PAGE_CBR_RATE, on_lists)
ON_CBN_SELCHANGE(IDC_MP3_PAGE_VBR_QUALITY, on_lists)
ON_CBN_SELCHANGE(IDC_MP3_PAGE_VBR_MIN, on_lists)
ON_CBN_SELCHANGE(IDC_MP3_PAGE_VBR_MAX, on_lists)
ON_CBN_SELCHANGE(IDC_MP3_PAGE_CHANNELS, on_lists)
ON_EN_CHANGE(IDC_MP3_PAGE_ABR_RATE, on_abr)
END_MESSAGE_MAP()

Cmp3parampage::Cmp3parampage(output_params& params) : Cparampage(IDD_MP3_PARAM_PAGE, params) {}

void Cmp3parampage::refresh() {
  fill_list(IDC_MP3_PAGE_VERSION, std::vector<const char*>{"MPEG1 MP3", "MPEG2 MP3", "MPEG2.5 MP3"}, p.mp3_version);
  fill_list(
      IDC_MP3_PAGE_ENCODING,
      std::vector<const char*>{"MP3恒定编码速率(CBR)方式", "MP3可变编码速率(VBR)方式", "MP3平均编码速率(ABR)方式"},
      p.mp3_type);
  const auto rates = rate_texts(p.mp3_version);
  fill_list(IDC_MP3_PAGE_CBR_RATE, rates, rate_index(p.mp3_version, p.mp3_cbr));
  fill_list(IDC_MP3_PAGE_VBR_MIN, rates, rate_index(p.mp3_version, p.mp3_vbr_min));
  fill_list(IDC_MP3_PAGE_VBR_MAX, rates, rate_index(p.mp3_version, p.mp3_vbr_max));
  fill_list(IDC_MP3_PAGE_VBR_QUALITY,
            std::vector<const char*>{"0级[最好级别]", "1级", "2级", "3级", "4级[一般级别]", "5级", "6级", "7级", "8级",
                                     "9级[最差级别]"},
            p.mp3_vbr_quality);
  fill_list(IDC_MP3_PAGE_CHANNELS, std::vector<const char*>{"双通道立体声", "单通道"}, p.mp3_channels == 2 ? 0 : 1);
  set_number(IDC_MP3_PAGE_ABR_RATE, p.mp3_abr);
  char text[32];
  std::snprintf(text, sizeof text, "%d Hz", mp3_sample_rate(p.mp3_version));
  SetDlgItemText(IDC_MP3_PAGE_SAMPLE_RATE, text);
  // mp3_type is the row of the encoding list: 0 constant, 1 variable, 2 average. Greyed controls
  // keep their values for a later switch back.
  enable(IDC_MP3_PAGE_CBR_RATE, p.mp3_type == 0);
  for (UINT id : {IDC_MP3_PAGE_VBR_QUALITY, IDC_MP3_PAGE_VBR_MIN, IDC_MP3_PAGE_VBR_MAX}) enable(id, p.mp3_type == 1);
  enable(IDC_MP3_PAGE_ABR_RATE, p.mp3_type == 2);
}

void Cmp3parampage::on_version() {
  if (filling_) return;
  // With nothing selected, selection returns -1 and max makes it row 0. The call can also replace
  // rates that the new version lacks, for example 320 by 128 for version 1, so the lists are
  // filled again.
  choose_mp3_version(p, std::max(0, selection(IDC_MP3_PAGE_VERSION)));
  refresh();
}

void Cmp3parampage::on_type() {
  if (filling_) return;
  p.mp3_type = std::max(0, selection(IDC_MP3_PAGE_ENCODING));
  refresh();
}

// A list without a selection keeps its value.
void Cmp3parampage::on_lists() {
  if (filling_) return;
  const auto& rates = mp3_rates(p.mp3_version);
  // The upper bound keeps a row from reading past the current version's rates. With version 0, row
  // 10 stores 192.
  auto take = [&](UINT id, int& value) {
    const int i = selection(id);
    if (i >= 0 && i < static_cast<int>(rates.size())) value = rates[static_cast<std::size_t>(i)];
  };
  take(IDC_MP3_PAGE_CBR_RATE, p.mp3_cbr);
  take(IDC_MP3_PAGE_VBR_MIN, p.mp3_vbr_min);
  take(IDC_MP3_PAGE_VBR_MAX, p.mp3_vbr_max);
  if (const int q = selection(IDC_MP3_PAGE_VBR_QUALITY); q >= 0) p.mp3_vbr_quality = q;
  if (const int c = selection(IDC_MP3_PAGE_CHANNELS); c >= 0) p.mp3_channels = c == 0 ? 2 : 1;
}

// There is no refresh here: rewriting the edit would move the caret while the user types. An
// emptied edit leaves the last rate in place.
void Cmp3parampage::on_abr() {
  if (!filling_) p.mp3_abr = number(IDC_MP3_PAGE_ABR_RATE, p.mp3_abr);
}
