// The FLV metadata injector: reads a finished FLV (header, audio and video
// tags) and writes the final file with an onMetaData tag describing the
// whole stream and its keyframe index, the source's audio and video tags
// unchanged, and an onLastSecond tag after the video tag at which the last
// second begins. The source is read through read-only mapped windows, so a
// source of any size is handled with bounded memory.
#pragma once

#include <cstdint>
#include <vector>

// 0 on success, or:
//  -11 the source's size cannot be queried (reported on stderr)
//  -1  the source cannot be opened
//  -2  the target cannot be created
//  -3  the source cannot be mapped (an empty source among such cases)
//  -4  a view of the source cannot be mapped
//  -5  the source is not an FLV file (shorter than its header, or no "FLV")
//  -7  writing the target failed (the target is removed)
//  -8  no memory for the keyframe index (reported on stderr)
// On failures -3 to -5 an empty target stays behind.
int flv_inject_metadata(const char* source_path, const char* target_path);

// What the injector found in the source and wrote into onMetaData; kept
// after an injection for inspection.
struct flvmeta_rec {
  int has_keyframes, has_video, has_audio, has_metadata, can_seek_to_end;
  double audio_codec_id, audio_sample_rate, audio_data_rate, audio_sample_size;
  int stereo;
  double video_codec_id, frame_rate, video_data_rate, height, width;
  double data_size, audio_size, video_size, file_size;
  double last_timestamp, last_video_timestamp, last_keyframe_timestamp, last_keyframe_location;
  std::uint32_t keyframe_count;
  std::vector<double> keyframe_positions, keyframe_times;
  double duration;
  char creator[256];
  std::uint32_t entry_count, onmetadata_data_size, onlastsecond_data_size, onlastsecond_total;
  int onlastsecond_on;
  std::uint32_t onlastsecond_point;  // ordinal of the video tag it follows, 0 none
};
extern flvmeta_rec g_flvmeta;

// Picture size of the first video tag by codec; p is the payload after the
// video flags byte, n its length. False (sizes left alone) when it cannot
// be read.
bool flvmeta_picture_size_h263(const unsigned char* p, std::size_t n, double& width, double& height);
bool flvmeta_picture_size_screen(const unsigned char* p, std::size_t n, double& width, double& height);
bool flvmeta_picture_size_vp6(const unsigned char* p, std::size_t n, double& width, double& height);
bool flvmeta_picture_size_vp6a(const unsigned char* p, std::size_t n, double& width, double& height);
