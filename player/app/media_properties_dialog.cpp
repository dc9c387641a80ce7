/*
 * Shows the playing file's rates, picture and sound figures in a dialog of read-only fields.
 * media_properties_of turns the stream descriptions and the play time into finished texts without
 * touching a window. OnInitDialog calls it once with the shared descriptions and copies each text
 * into its field, so the dialog shows the state at opening and does not follow later changes.
 */
#include "app/media_properties_dialog.h"

#include "shared/resource.h"
#include "shared/playback_state.h"

#include "platform/dialog_template.h"

#include <cstdio>

namespace {

// Read-only fields still let the user select and copy the text, and the scroll style lets a value
// wider than its box be reached.
constexpr DWORD READ_ONLY = ES_READONLY | ES_AUTOHSCROLL;

const dialog_template_registration PROPERTIES_TEMPLATE{
    {IDD_PROPERTIES, "多媒体属性 ", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 257, 155},
    {
        rc::ltext("传输速率", IDC_STATIC, 10, 10, 34, 8),
        rc::edittext(IDC_PROPERTIES_TOTAL_RATE, 46, 8, 60, 12, READ_ONLY),
        rc::ltext("bit/s", IDC_STATIC, 108, 10, 20, 8),
        rc::ltext("播放时间", IDC_STATIC, 140, 10, 34, 8),
        rc::edittext(IDC_PROPERTIES_TIME, 176, 8, 50, 12, READ_ONLY),
        rc::ltext("秒", IDC_STATIC, 228, 10, 12, 8),
        rc::groupbox("视频属性", IDC_STATIC, 6, 26, 120, 100),
        rc::ltext("原始尺寸大小    水平", IDC_STATIC, 12, 40, 76, 8),
        rc::edittext(IDC_PROPERTIES_WIDTH, 90, 38, 30, 12, READ_ONLY),
        rc::ltext("垂直", IDC_STATIC, 70, 56, 18, 8),
        rc::edittext(IDC_PROPERTIES_HEIGHT, 90, 54, 30, 12, READ_ONLY),
        rc::ltext("图像速率", IDC_STATIC, 12, 72, 34, 8),
        rc::edittext(IDC_PROPERTIES_PICTURE_RATE, 60, 70, 60, 12, READ_ONLY),
        rc::ltext("图像比例", IDC_STATIC, 12, 88, 34, 8),
        rc::edittext(IDC_PROPERTIES_ASPECT, 60, 86, 60, 12, READ_ONLY),
        rc::ltext("传输速率", IDC_STATIC, 12, 104, 34, 8),
        rc::edittext(IDC_PROPERTIES_VIDEO_RATE, 48, 102, 50, 12, READ_ONLY),
        rc::ltext("bit/s", IDC_STATIC, 100, 104, 20, 8),
        rc::ltext("VBV大小", IDC_STATIC, 12, 118, 30, 8),
        rc::edittext(IDC_PROPERTIES_VBV, 48, 116, 50, 12, READ_ONLY),
        rc::ltext("字节", IDC_STATIC, 100, 118, 18, 8),
        rc::groupbox("音频尺寸", IDC_STATIC, 132, 26, 118, 100),
        rc::ltext("音频采样率", IDC_STATIC, 138, 40, 42, 8),
        rc::edittext(IDC_PROPERTIES_SAMPLE_RATE, 182, 38, 44, 12, READ_ONLY),
        rc::ltext("Hz", IDC_STATIC, 228, 40, 12, 8),
        rc::ltext("声音模式", IDC_STATIC, 138, 58, 34, 8),
        rc::edittext(IDC_PROPERTIES_SOUND_MODE, 182, 56, 60, 12, READ_ONLY),
        rc::ltext("传输速率", IDC_STATIC, 138, 76, 34, 8),
        rc::edittext(IDC_PROPERTIES_AUDIO_RATE, 182, 74, 44, 12, READ_ONLY),
        rc::ltext("bit/s", IDC_STATIC, 228, 76, 20, 8),
        rc::ltext("编码层次", IDC_STATIC, 138, 94, 34, 8),
        rc::edittext(IDC_PROPERTIES_LAYER, 182, 92, 60, 12, READ_ONLY),
        rc::control("返回", IDC_PROPERTIES_BACK, "Button", BS_PUSHBUTTON | WS_TABSTOP, 99, 132, 59, 18),
    }};

// The format must take exactly one double, as "%.3f" does; 25 then gives "25.000".
std::string text_of(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Takes long long so that the bit rates multiplied by 1024 arrive without being narrowed.
std::string number(long long value) { return std::to_string(value); }

}  // namespace

media_properties_rec media_properties_of(const mpeg_video_desc_rec& video, const mpeg_audio_desc_rec& audio,
                                         const ac3_desc_rec& ac3, int seconds) {
  media_properties_rec out;
  // The sound rates count in units of 1024 bit/s, the video rate in single bits. An audio rate of
  // 224 and a video rate of 1150000 give 229376 + 1150000 = 1379376. The cast comes before the
  // multiplication, so the product is formed in 64 bits.
  out.total_rate = number((long long)(ac3.bit_rate + audio.bit_rate) * 1024 + video.bit_rate);
  out.time = number(seconds);
  // A bit rate above 0 is the sign that a stream is present. Without it the picture fields keep
  // the record's initial values, so no zero width or height is written.
  if (video.bit_rate > 0) {
    out.width = number(video.width);
    out.height = number(video.height);
    out.picture_rate = text_of("%.3f", video.frame_rate);
    out.aspect = text_of("%.4f", video.aspect);
    out.video_rate = number(video.bit_rate);
    // The size is held in bits and the field is labelled in bytes: 327680 becomes 40960.
    out.vbv = number(video.vbv_size / 8);
  }
  // MPEG sound has precedence: the AC-3 figures are used only when its rate is not above 0. The
  // total above adds both rates in either case.
  if (audio.bit_rate > 0) {
    static const char* const LAYERS[] = {"第一层音频", "第二层音频", "第三层音频"};
    out.sample_rate = text_of("%.0f", audio.sample_rate);
    // Any channel count other than 1 is shown as stereo.
    out.sound_mode = audio.channels == 1 ? "单通道" : "立体声";
    out.audio_rate = number((long long)audio.bit_rate * 1024);
    // Layers count from 0 here, so 1 reads as the second layer. A value outside 0 to 2 gives an
    // empty text instead of reading past the array.
    out.layer = audio.layer >= 0 && audio.layer <= 2 ? LAYERS[audio.layer] : "";
  } else if (ac3.bit_rate > 0) {
    // AC-3 sound: its rate in kHz, its coding mode (channels in front and
    // behind) in place of the layer.
    static const char* const MODES[] = {"双通道",  "单通道",  "立体声",  "3/0声道",
                                        "2/1声道", "3/1声道", "2/2声道", "3/2声道"};
    // 44.1 becomes "44100"; the format rounds to a whole number, which absorbs a small error in
    // the stored fraction.
    out.sample_rate = text_of("%.0f", double(ac3.sample_rate) * 1000.0);
    out.sound_mode = ac3.acmod >= 0 && ac3.acmod <= 7 ? MODES[ac3.acmod] : "";
    out.audio_rate = number((long long)ac3.bit_rate * 1024);
    out.layer = "AC-3音频";
  }
  return out;
}

// The back button needs no handler of its own and goes straight to OnOK, as the read-only fields
// hold no input to collect.
BEGIN_MESSAGE_MAP(Cmediapropertiesdialog, Cskindialog)
ON_BN_CLICKED(IDC_PROPERTIES_BACK, OnOK)
END_MESSAGE_MAP()

Cmediapropertiesdialog::Cmediapropertiesdialog(CWnd* parent) : Cskindialog(IDD_PROPERTIES, parent) {}

Cmediapropertiesdialog::~Cmediapropertiesdialog() = default;

// Only the button is bound to a member, because it gets an icon; the text fields are reached by
// their ids in OnInitDialog.
void Cmediapropertiesdialog::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_PROPERTIES_BACK, back_button); }

BOOL Cmediapropertiesdialog::OnInitDialog() {
  // Must precede the calls on back_button, which gets its window during the base's initialisation.
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_BACKGROUND);
  char caption[600];
  // A path too long for the caption is cut at its end, and the words after it are then lost first.
  std::snprintf(caption, sizeof caption, "%s媒体属性", g_play_path);
  SetWindowText(caption);
  const media_properties_rec p = media_properties_of(g_video_desc, g_audio_desc, g_ac3_desc, g_play_seconds);
  // The entries point into p, so it must outlive the loop below. A new field needs an entry here
  // as well as a control in the template.
  const std::pair<UINT, const std::string*> fields[] = {
      {IDC_PROPERTIES_TOTAL_RATE, &p.total_rate},
      {IDC_PROPERTIES_TIME, &p.time},
      {IDC_PROPERTIES_WIDTH, &p.width},
      {IDC_PROPERTIES_HEIGHT, &p.height},
      {IDC_PROPERTIES_PICTURE_RATE, &p.picture_rate},
      {IDC_PROPERTIES_ASPECT, &p.aspect},
      {IDC_PROPERTIES_VIDEO_RATE, &p.video_rate},
      {IDC_PROPERTIES_VBV, &p.vbv},
      {IDC_PROPERTIES_SAMPLE_RATE, &p.sample_rate},
      {IDC_PROPERTIES_SOUND_MODE, &p.sound_mode},
      {IDC_PROPERTIES_AUDIO_RATE, &p.audio_rate},
      {IDC_PROPERTIES_LAYER, &p.layer},
  };
  for (const auto& [id, text] : fields) SetDlgItemText(int(id), text->c_str());
  back_button.set_icon(IDI_EXIT, 0);
  back_button.offset_colour(0, 30, TRUE);
  return TRUE;
}
