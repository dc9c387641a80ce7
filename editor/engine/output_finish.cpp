// The end steps of an output: flush the sound and video encoders, finish
// the container, and leave no file behind when any write failed.
#include "engine/audio_sink.h"
#include "engine/avi_writer.h"
#include "engine/flv_metadata.h"
#include "engine/h263_frontend.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/output_writer.h"
#include "effects/gif_writer.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <sys/stat.h>
#include <xvid.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Removes an output or work file, but only a regular file (never a device).
void remove_output(const std::string& path) {
  struct stat st {};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
}

bool close_stream(std::FILE*& f) {
  if (!f) return true;
  const bool ok = std::fclose(f) == 0;
  f = nullptr;
  return ok;
}

}  // namespace

void Coutputwriter::release_encoders() {
  if (!video_encoders_open) return;
  video_encoders_open = false;
  if (pictures_ && pictures_->release) (this->*pictures_->release)();
}

void Coutputwriter::close_sh263en() {
  if (sh263en_binding.sh263en_exit) sh263en_binding.sh263en_exit();
}

void Coutputwriter::close_h263() { h263_close(); }

void Coutputwriter::close_xvid() {
  if (xvid_handle && xvidcore_binding.xvid_encore)
    xvidcore_binding.xvid_encore(xvid_handle, XVID_ENC_DESTROY, nullptr, nullptr);
  xvid_handle = nullptr;
}

void Coutputwriter::close_x264() {
  if (zarvx264encode_binding.zarv264encode_close) zarvx264encode_binding.zarv264encode_close();
}

int Coutputwriter::finish_mpeg_output(const std::string& final_name) {
  if (mpeg12_encode_binding.mpeg_enclose) {
    std::vector<unsigned char> tail(static_cast<std::size_t>(mpeg_vbv > 0 ? mpeg_vbv : 64) * 2048 + 4 +
                                    static_cast<std::size_t>(mpeg_yuv_size) * 2);
    const int n = mpeg12_encode_binding.mpeg_enclose(tail.data());
    if (n > 0 && (!out_file || std::fwrite(tail.data(), 1, n, out_file) != static_cast<std::size_t>(n)))
      g_output_write_error = 1;
  }
  video_encoders_open = false;
  if (!close_stream(out_file) || !close_stream(tmp_audio_file)) g_output_write_error = 1;
  int result = 0;
  if (!g_output_write_error && codec_load_zarvdvdplex() >= 0) {
    auto& x = zarvdvdplex_binding;
    x.zarvmplex_begin();
    const bool vcd = type_->mpeg && type_->mpeg->vcd_delays;
    x.zarvmplex_setpara(g_mpeg_vbr, g_mpeg_vcd_audio_pad, g_mpeg_ps_end_fill, vcd ? 344 : g_mpeg_video_delay,
                        vcd ? 344 : g_mpeg_audio_delay);
    result = x.zarvmplex_change(tmp_audio_name.c_str(), tmp_video_name.c_str(), final_name.c_str(), g_mpeg_mux_method);
    x.zarvmplex_close();
    codec_free_zarvdvdplex();
  } else {
    result = -1;
  }
  remove_output(tmp_video_name);
  remove_output(tmp_audio_name);
  codec_free_mpeg12_encode();
  return result < 0 ? -1 : 0;
}

int Coutputwriter::finish_flv_output(const std::string& final_name) {
  // Every tag is written after the size of the one before it; the last
  // tag's own size closes the file, or readers lose that tag.
  if (out_file) {
    const auto size = static_cast<std::uint32_t>(g_flv_prev_tag_size);
    const unsigned char tail[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                                   static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    if (std::fwrite(tail, 1, 4, out_file) != 4) g_output_write_error = 1;
  }
  release_encoders();
  codec_free_sh263en();
  if (!close_stream(out_file)) g_output_write_error = 1;
  if (g_output_write_error) return -1;
  if (final_name == work_name) return 0;
  if (flv_inject_metadata(work_name.c_str(), final_name.c_str()) != 0) {
    // The work file is the only complete copy: it stays, and the broken
    // final file goes.
    remove_output(final_name);
    return OUTPUT_WORK_KEPT;
  }
  remove_output(work_name);
  return 0;
}

int Coutputwriter::finish_swf_output(const std::string&) {
  if (out_file) finish_swf();
  release_encoders();
  codec_free_sh263en();
  if (!close_stream(out_file)) g_output_write_error = 1;
  return 0;
}

int Coutputwriter::finish_gif_output(const std::string&) {
  // The last frame shows as long as the one before it (one key picture
  // spacing); a lone frame for that spacing at the output rate.
  if (gif_pending && out_file) {
    const double fps = out_frame_rate > 0 ? out_frame_rate : 15.0;
    write_gif_pending(gif_last_delay > 0 ? gif_last_delay
                                         : static_cast<int>(1000.0 * std::max(g_keyframe_rate, 1) / fps));
  }
  gif_pending = false;
  if (out_file && std::fputc(0x3B, out_file) == EOF) g_output_write_error = 1;
  gif_close();
  if (!close_stream(out_file)) g_output_write_error = 1;
  return 0;
}

void Coutputwriter::free_video_encoder_libraries() {
  codec_free_xvidcore();
  codec_free_zarvx264encode();
}

int Coutputwriter::finish_avi_output(const std::string&) {
  release_encoders();
  const int result = g_avi_out && AVI_release(g_avi_out) != 0 ? -1 : 0;
  g_avi_out = nullptr;
  free_video_encoder_libraries();
  return result;
}

// The end steps that MP4 and 3GP share: the encoder, the file, its library.
int Coutputwriter::finish_mp4_file() {
  release_encoders();
  const int result = zarvmp4encode_binding.mp4en_close && zarvmp4encode_binding.mp4en_close() != 0 ? -1 : 0;
  codec_free_zarvmp4encode();
  return result;
}

int Coutputwriter::finish_mp4_output(const std::string&) {
  const int result = finish_mp4_file();
  free_video_encoder_libraries();
  return result;
}

int Coutputwriter::finish_3gp_output(const std::string&) { return finish_mp4_file(); }

std::FILE* Coutputwriter::sound_stream() const {
  return type_ && type_->sound_file ? this->*(type_->sound_file) : nullptr;
}

int Coutputwriter::finish_output(const char* final_path) {
  if (g_audio_to_encoder) audio_encoder_close(sound_stream());
  const std::string final_name = final_path ? final_path : work_name;
  int result = type_ ? (this->*type_->finish)(final_name) : 0;
  audio_encoder_release();
  yuv_frame.clear();
  mpeg_yuv.clear();
  if (g_output_write_error) result = -1;
  g_output_write_error = 0;
  if (result != 0 && result != OUTPUT_WORK_KEPT) {
    // The FLV work file is gone already; any other work file is the output.
    remove_output(final_name);
    remove_output(work_name);
  }
  type_ = nullptr;
  pictures_ = nullptr;
  return result;
}

void Coutputwriter::abandon_output() {
  g_output_write_error = 1;
  finish_output(nullptr);
  for (std::FILE** f : {&out_file, &tmp_audio_file}) close_stream(*f);
  remove_output(tmp_video_name);
  remove_output(tmp_audio_name);
}
