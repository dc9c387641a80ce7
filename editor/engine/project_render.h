// The project render: every edit unit in table order, its pictures decoded
// through its video index with its video effects and fitted to the output
// size, its sound decoded packet by packet with its audio effects, all
// written into the output that the job start-up opened; then the end card,
// the end steps, the report and the offer to open the file in the player.
//
// A missing source, a decoder that cannot be bound, a failed write or a
// failed metadata injection ends the render as failed and leaves no output
// that pretends to be complete. A stop by the user ends the current unit;
// the end card and the end steps still run, so what was rendered is a
// closed, playable file.
#pragma once

#include "engine/render_session.h"

// 0 complete, 1 stopped by the user, -1 failed.
int render_project_run(render_job& job);

// The first %s: the type written (the output type's name), the second the file.
constexpr const char* TEXT_RENDER_DONE_QUESTION = "%s转换完成,输出文件保存在%s 是否检查播放编辑效果(Y/N)";
constexpr const char* TEXT_RENDER_DONE = "%s转换完成,输出文件保存在%s";
constexpr const char* TEXT_RENDER_MPEG_QUESTION = "编辑完成,输出MPG文件保存在%s 是否检查播放转换效果(Y/N)";
constexpr const char* TEXT_RENDER_MPEG_DONE = "编辑完成,输出文件保存在%s";
