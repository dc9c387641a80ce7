// "多媒体属性" (template 147): the figures of the playing MPEG stream, the
// total and the video and audio rates, the picture's size, rate and aspect,
// the sound's sample rate, mode and layer. The texts come from
// media_properties_of, which needs no window.
#pragma once

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"

#include "splitter/splitter.h"

#include <string>

struct media_properties_rec {
  std::string total_rate, time;                                      // bit/s, seconds
  std::string width, height, picture_rate, aspect, video_rate, vbv;  // empty without video
  std::string sample_rate, sound_mode, audio_rate, layer;            // empty without MPEG audio or AC-3
};

// Total rate = (AC-3 rate + MPEG audio rate) x 1024 + video rate; the video
// figures only with a video rate above 0, the audio figures those of the
// MPEG audio with a rate above 0, else those of the AC-3 sound.
media_properties_rec media_properties_of(const mpeg_video_desc_rec& video, const mpeg_audio_desc_rec& audio,
                                         const ac3_desc_rec& ac3, int seconds);

class Cmediapropertiesdialog : public Cskindialog {
public:
  explicit Cmediapropertiesdialog(CWnd* parent = nullptr);
  ~Cmediapropertiesdialog() override;

  Cskinbutton back_button;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
