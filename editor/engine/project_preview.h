// The project preview: the whole project played in the preview window as it
// would be rendered, unit after unit in table order, each picture with its
// unit's video effects and fitted to the output picture size, each unit's
// sound with its audio effects converted to the output sound format and
// played through the wave output ring. Nothing is encoded or written.
//
// The output size of the settings is not changed: a project previewed with
// the source size (0 x 0) shows every unit fitted to the first unit's size.
// Pause holds the picture; a stop ends the current unit and every later one.
#pragma once

#include "engine/unit_playback.h"

// The main dialog's job; 0.
int preview_output_run(preview_job& job);

// The preview window's title text.
constexpr const char* TEXT_OUTPUT_PREVIEW = "输出文件效果";
