// The conversion: one range of one input FLV file, read tag by tag from
// the key frame before the range, every picture and every sound packet
// decoded, the pictures fitted to the output size, written into the output
// that the job start-up opened, then the end card, the end steps, the
// report and the player offer. No units, index files or effects are read.
//
// Only FLV files are read this way: a file of any other kind is refused.
// The first picture decoded sets the picture size; it is written too when
// it lies in the range.
#pragma once

#include "engine/render_session.h"
#include "project/index_files.h"

#include <cstdint>
#include <optional>
#include <vector>

// The range, as the conversion dialog leaves it: file positions of the
// previous-tag-size fields in front of the key frame's tag, of the range's
// first frame and of its end, and the first frame's time.
struct convert_range {
  int file = -1;
  long key_pos = 0, start_pos = 0, end_pos = 0;
  int start_ms = 0;
  std::vector<std::uint8_t> avc_config, aac_config;
};

// The range of frames [start, end] of a file's video index entries as the
// conversion reads it: from the key frame at or before start, each position
// the entry's data offset less the tag header, the codec byte and the
// previous-tag-size field. None for a range of fewer than seven frames.
std::optional<convert_range> convert_range_of(int file, const vidx_entry_rec* entries, int count, int start, int end);

// 0 complete, 1 stopped by the user, -1 failed or refused.
int render_convert_run(render_job& job, const convert_range& range);

constexpr const char* TEXT_CONVERT_DONE_QUESTION = "FLV编辑完成,输出文件保存在%s 是否检查播放编辑效果(Y/N)";
constexpr const char* TEXT_CONVERT_DONE = "FLV编辑完成,输出文件保存在%s";
constexpr const char* TEXT_CONVERT_MPEG_QUESTION = "转换完成,输出MPG文件保存在%s 是否检查播放转换效果(Y/N)";
constexpr const char* TEXT_CONVERT_MPEG_DONE = "转换完成,输出文件保存在%s";
constexpr const char* TEXT_CONVERT_NOT_FLV = "文件%s不是FLV文件，无法转换";
constexpr const char* TEXT_CONVERT_OPEN_FAILED = "无法打开文件%s，转换失败";
