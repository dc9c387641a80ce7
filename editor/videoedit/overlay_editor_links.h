// The unit video-effect panel's links over the overlay dialogs (picture,
// text, second video): how the panel opens each for a request and reads
// its hand-over; the openers of the kind-to-dialog map.
#pragma once

#include <memory>

#include "videoedit/effect_editor_link.h"

std::unique_ptr<effect_editor_link> open_picture_editor(const effect_editor_request& request);
std::unique_ptr<effect_editor_link> open_text_editor(const effect_editor_request& request);
std::unique_ptr<effect_editor_link> open_second_video_editor(const effect_editor_request& request);
