/*
 * Shows the stored AAC and AMR settings as rows of drop-down lists and writes the user's picks
 * back. Fixed tables supply both the texts of the quality, rate and sample rate lists and the
 * values behind their rows, so a row number means the same in both directions. refresh carries the
 * settings into the lists, and on_lists, shared by all six lists, reads every list again after a
 * change in one of them.
 */
#include "outputui/aac_param_page.h"

#include "shared/resource.h"

#include "platform/dialog_template.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The last number of a combobox covers its dropped list too, which is why 80 to 120 units fit in
// rows only 18 units apart.
const dialog_template_registration AAC_PAGE_TEMPLATE{
    {IDD_AAC_PARAM_PAGE, "", WS_CHILD, 0, 0, 300, 150},
    {
        rc::ltext("AAC编码类型", IDC_STATIC, 6, 8, 60, 10),
        rc::combobox(IDC_AAC_PAGE_TYPE, 70, 6, 100, 80, CBS_DROPDOWNLIST),
        rc::ltext("AAC编码质量", IDC_STATIC, 6, 26, 60, 10),
        rc::combobox(IDC_AAC_PAGE_QUALITY, 70, 24, 100, 120, CBS_DROPDOWNLIST),
        rc::ltext("AAC编码速率", IDC_STATIC, 6, 44, 60, 10),
        rc::combobox(IDC_AAC_PAGE_RATE, 70, 42, 100, 120, CBS_DROPDOWNLIST),
        rc::ltext("AAC采样率", IDC_STATIC, 6, 62, 60, 10),
        rc::combobox(IDC_AAC_PAGE_SAMPLE_RATE, 70, 60, 100, 120, CBS_DROPDOWNLIST),
        rc::ltext("AAC编码通道", IDC_STATIC, 6, 80, 60, 10),
        rc::combobox(IDC_AAC_PAGE_CHANNELS, 70, 78, 100, 60, CBS_DROPDOWNLIST),
        rc::ltext("AMR编码速率", IDC_STATIC, 6, 104, 60, 10),
        rc::combobox(IDC_AAC_PAGE_AMR_MODE, 70, 102, 160, 120, CBS_DROPDOWNLIST),
    }};

// The order here is the row order in the list. The setting holds the value and not the row, so a
// new entry does not change the meaning of stored settings.
constexpr std::array<int, 19> QUALITIES{10,  20,  30,  40,  50,  60,  70,  80,  90, 100,
                                        110, 120, 130, 140, 150, 200, 300, 400, 500};
constexpr std::array<int, 9> RATES{64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000};
constexpr std::array<int, 12> SAMPLE_RATES{8000,  11025, 12000, 16000, 22050, 24000,
                                           32000, 44100, 48000, 64000, 88200, 96000};

template <std::size_t N>
std::vector<std::string> texts(const std::array<int, N>& values, const char* unit) {
  std::vector<std::string> t;
  for (int v : values) t.push_back(std::to_string(v) + unit);
  return t;
}

// Row of a stored value, or -1 when the table lacks it: 44100 is row 7 of SAMPLE_RATES, 44000
// gives -1.
template <std::size_t N>
int index_of(const std::array<int, N>& values, int v) {
  const auto at = std::find(values.begin(), values.end(), v);
  return at == values.end() ? -1 : static_cast<int>(at - values.begin());
}

// The reverse of index_of: row 7 of SAMPLE_RATES stores 44100, while -1 or a row past the table
// leaves the setting as it was.
template <std::size_t N>
void take(int index, const std::array<int, N>& values, int& setting) {
  if (index >= 0 && index < static_cast<int>(N)) setting = values[static_cast<std::size_t>(index)];
}

}  // namespace

BEGIN_MESSAGE_MAP(Caacparampage, Cparampage)
ON_CBN_SELCHANGE(IDC_AAC_PAGE_TYPE, on_lists)
ON_CBN_SELCHANGE(IDC_AAC_PAGE_QUALITY, on_lists)
ON_CBN_SELCHANGE(IDC_AAC_PAGE_RATE, on_lists)
ON_CBN_SELCHANGE(IDC_AAC_PAGE_SAMPLE_RATE, on_lists)
ON_CBN_SELCHANGE(IDC_AAC_PAGE_CHANNELS, on_lists)
ON_CBN_SELCHANGE(IDC_AAC_PAGE_AMR_MODE, on_lists)
END_MESSAGE_MAP()

Caacparampage::Caacparampage(output_params& params) : Cparampage(IDD_AAC_PARAM_PAGE, params) {}

void Caacparampage::refresh() {
  fill_list(IDC_AAC_PAGE_TYPE, std::vector<const char*>{"Low Complexity", "AAC Main"},
            p.aac_type >= 0 && p.aac_type < 2 ? p.aac_type : -1);
  fill_list(IDC_AAC_PAGE_QUALITY, texts(QUALITIES, ""), index_of(QUALITIES, p.aac_quality));
  fill_list(IDC_AAC_PAGE_RATE, texts(RATES, " bps"), index_of(RATES, p.aac_rate));
  fill_list(IDC_AAC_PAGE_SAMPLE_RATE, texts(SAMPLE_RATES, " Hz"), index_of(SAMPLE_RATES, p.aac_sample_rate));
  // Any count other than 2 selects the second row, so this list is never filled with -1.
  fill_list(IDC_AAC_PAGE_CHANNELS, std::vector<const char*>{"双通道立体声", "单通道"}, p.aac_channels == 2 ? 0 : 1);
  fill_list(IDC_AAC_PAGE_AMR_MODE,
            std::vector<const char*>{"MR475类型 编码速率4.75 kbps", "MR515类型 编码速率5.15 kbps",
                                     "MR59类型 编码速率5.9 kbps", "MR67类型 编码速率6.7 kbps",
                                     "MR74类型 编码速率7.4 kbps", "MR795类型 编码速率7.95 kbps",
                                     "MR102类型 编码速率10.2 kbps", "MR122类型 编码速率12.2 kbps"},
            p.amr_mode >= 0 && p.amr_mode < 8 ? p.amr_mode : -1);
}

// A list without a selection keeps its setting.
void Caacparampage::on_lists() {
  // While the lists are being filled they may not match the settings yet, and reading them back
  // would overwrite settings not shown so far.
  if (filling_) return;
  if (const int t = selection(IDC_AAC_PAGE_TYPE); t >= 0) p.aac_type = t;
  take(selection(IDC_AAC_PAGE_QUALITY), QUALITIES, p.aac_quality);
  take(selection(IDC_AAC_PAGE_RATE), RATES, p.aac_rate);
  take(selection(IDC_AAC_PAGE_SAMPLE_RATE), SAMPLE_RATES, p.aac_sample_rate);
  if (const int c = selection(IDC_AAC_PAGE_CHANNELS); c >= 0) p.aac_channels = c == 0 ? 2 : 1;
  if (const int m = selection(IDC_AAC_PAGE_AMR_MODE); m >= 0) p.amr_mode = m;
}
