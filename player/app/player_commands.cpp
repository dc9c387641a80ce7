// The main window's dispatcher: the WM_PLAYERCMD codes, the play, pause and
// stop handlers, and the start of one playback thread at a time, chosen
// by the file's type code or by what the stream probe library finds.
#include "shared/command_codes.h"
#include "shared/player_bindings.h"
#include "app/player_midi.h"
#include "app/player_dialog.h"
#include "app/player_state.h"
#include "shared/status_texts.h"
#include "playback/dshow_playback.h"
#include "playback/engine_frame.h"
#include "playback/engines.h"
#include "playback/midi_length.h"
#include "playback/pcm_queue.h"

#include "platform/msgbox.h"

#include <cstdio>
#include <cstring>

namespace {

AFX_THREADPROC replaced_engines[int(player_engine::mpeg) + 1] = {};

// The thread procedure of an engine that runs on a thread of its own; null
// for those that do not exist yet.
AFX_THREADPROC engine_proc(player_engine engine) {
  if (AFX_THREADPROC replaced = replaced_engines[int(engine)]) return replaced;
  switch (engine) {
    case player_engine::mtv_amv: return mtv_amv_play_thread;
    case player_engine::swf: return swf_play_thread;
    case player_engine::flv: return flv_play_thread;
    case player_engine::mp4: return mp4_play_thread;
    case player_engine::audio_cd: return cd_play_thread;
    case player_engine::avi: return avi_play_thread;
    case player_engine::wav: return wav_play_thread;
    case player_engine::mp3: return mp3_play_thread;
    case player_engine::mpeg: return mpeg_play_thread;
    case player_engine::dshow: return dshow_play_thread;
    default: return nullptr;
  }
}

void copy_path(char (&to)[512], const char* from) {
  std::strncpy(to, from, sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

}  // namespace

void player_replace_engine(player_engine engine, AFX_THREADPROC proc) { replaced_engines[int(engine)] = proc; }

LRESULT Cplayerdialog::on_player_cmd(WPARAM code, LPARAM argument) {
  switch (code) {
    case PLAYER_CMD_ADD: add_file(); break;
    case PLAYER_CMD_SAVE: save_file_list(); break;
    case PLAYER_CMD_PLAY: play_item(int(argument)); break;
    case PLAYER_CMD_STOP: on_stop(); break;
    case PLAYER_CMD_POSITION: show_position(int(argument)); break;
    case PLAYER_CMD_DELETE: delete_item(int(argument)); break;
    case PLAYER_CMD_SELECT: file_combo.SetCurSel(int(argument)); break;
    case PLAYER_CMD_PLAY_CMDLINE: play_cmdline_file(); break;
    default: break;
  }
  return 0;
}

bool Cplayerdialog::engine_alive() const {
  return engine_thread_ != nullptr && WaitForSingleObject(engine_thread_->m_hThread, 0) == WAIT_TIMEOUT;
}

// A play request is refused while a playback runs; once it is stopped the
// next file may be asked for (it starts when the old thread has ended).
bool Cplayerdialog::playing() const { return g_play_running != 0; }

// The list and the drive are the playing thread's to read until it has ended.
bool Cplayerdialog::engine_busy() const { return g_play_running != 0 || engine_alive(); }

bool Cplayerdialog::join_engine(DWORD timeout) {
  if (engine_thread_ == nullptr) return true;
  joining_ = true;
  // The thread sends to this window while it ends (status line, seek
  // slider, position): those are served meanwhile.
  const bool ended = platform_wait_pumping(engine_thread_->m_hThread, timeout) == WAIT_OBJECT_0;
  joining_ = false;
  if (!ended) return false;
  delete engine_thread_;
  engine_thread_ = nullptr;
  return true;
}

void Cplayerdialog::start_engine(player_engine engine) {
  AFX_THREADPROC proc = engine_proc(engine);
  if (proc == nullptr) {
    g_play_running = 0;
    player_message_format("暂不支持播放该类型的多媒体文件%s", g_play_path);
    return;
  }
  LPVOID owner = engine_takes_window(engine) ? this : nullptr;
  start_thread(proc, owner, engine == player_engine::mpeg ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL);
  engine_ = engine;
}

void Cplayerdialog::start_thread(AFX_THREADPROC proc, LPVOID owner, int priority) {
  join_engine();
  g_play_paused = 0;
  // The timer shows nothing of the last file's position before the engine
  // reports its first.
  g_play_pos = 0;
  // Nor the last file's stream descriptions: the properties window and the
  // status line may read them before the new engine has opened its file.
  g_video_desc = mpeg_video_desc_rec{};
  g_audio_desc = mpeg_audio_desc_rec{};
  g_ac3_desc = ac3_desc_rec{};
  // Running from here on, so that a second play request meanwhile finds it.
  g_play_running = 1;
  engine_proc_ = proc;
  engine_owner_ = owner;
  engine_thread_ = AfxBeginThread(run_engine, this, priority, 0, CREATE_SUSPENDED);
  if (engine_thread_ == nullptr) {
    g_play_running = 0;
    return;
  }
  engine_thread_->m_bAutoDelete = FALSE;
  engine_thread_->ResumeThread();
}

// Whatever way the engine ends (its file played, stopped, or refused before
// it began), the player is idle afterwards: the play button works again.
UINT Cplayerdialog::run_engine(LPVOID dialog) {
  auto* self = static_cast<Cplayerdialog*>(dialog);
  const UINT result = self->engine_proc_(self->engine_owner_);
  g_play_running = 0;
  return result;
}

void Cplayerdialog::play_item(int index) {
  file_combo.SetCurSel(index);
  if (playing()) {
    // A choice during playback only returns the MPEG engine to all pictures.
    if (g_zarvpsvideo.module != nullptr) g_zarvpsvideo.mpeg_setplaymode(0);
    g_play_mode = 0;
    return;
  }
  if (joining_ || index < 0 || index >= g_file_count) return;
  copy_path(g_play_path, g_file_table[index].path);
  g_play_index = index;
  start_by_type_code(g_file_table[index].type);
}

void Cplayerdialog::play_cmdline_file() {
  if (g_cmdline_file != 1 || playing() || joining_) return;
  if (probe_media_file(g_cmdline_path, &g_cmdline_rec) < 0) {
    on_exit();
    return;
  }
  copy_path(g_play_path, g_cmdline_path);
  g_play_index = 0;
  if (std::strlen(g_play_path) > 5) start_by_type_code(g_cmdline_rec.type);
}

void Cplayerdialog::start_by_type_code(int type_code) {
  // The thread of the last file goes first: the stream probe library and
  // the sound queue are one per process.
  join_engine();
  const player_engine engine = engine_for_type_code(type_code);
  if (engine == player_engine::audio_cd) g_cd_track = type_code - 10000;
  if (engine == player_engine::stream_probe)
    start_by_stream_probe();
  else
    start_engine(engine);
}

void Cplayerdialog::start_by_stream_probe() {
  g_zarvsplitter.mux_init();
  if (g_zarvsplitter.open_stream(g_play_path) < 0) {
    AfxMessageBox("打开多媒体文件出错");
    return;
  }
  const int kind = g_zarvsplitter.mux_get_main_stream();
  if (kind < 0) {
    AfxMessageBox("不确定文件类型错");
    return;
  }
  const player_engine engine = engine_for_stream(kind, g_zarvsplitter.mux_get_audio_mode());
  if (engine == player_engine::midi) {
    play_midi_file(g_play_path);
    g_play_running = midi_player != nullptr && midi_player->playing ? 1 : 0;
    return;
  }
  if (engine == player_engine::mp3 || engine == player_engine::mpeg) g_play_mode = start_play_mode_;
  start_play_mode_ = 0;
  start_engine(engine);
}

void Cplayerdialog::play_midi_file(const char* path) {
  if (g_play_running == 1) return;
  end_midi();
  g_midi_data.clear();
  if (FILE* file = std::fopen(path, "rb")) {
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length > 0) {
      g_midi_data.resize(std::size_t(length));
      if (std::fread(g_midi_data.data(), 1, g_midi_data.size(), file) != g_midi_data.size()) g_midi_data.clear();
    }
    std::fclose(file);
  }
  g_play_length = unsigned(g_midi_data.size());
  g_play_seconds = int(midi_song_seconds(g_midi_data.data(), int(g_midi_data.size())));
  midi_player = new Cplayermidi(this);
  seek_slider.SendMessage(TBM_SETRANGEMAX, TRUE, LPARAM(double(g_midi_data.size()) * 3.2));
  seek_slider.SendMessage(TBM_SETRANGEMIN, TRUE, 0);
  if (!midi_player->open(g_midi_data.data(), int(g_midi_data.size()), this)) {
    // A song that cannot be read (or no synthesiser) is said so; the
    // player stays idle rather than seeming to play.
    end_midi();
    player_status_format("文件%s:打开多媒体文件出错", g_play_path);
    return;
  }
  if (!midi_player->playing) {
    midi_player->play(FALSE);
    set_midi_volume();
  }
  player_status_format("文件%s播放", g_play_path);
}

void Cplayerdialog::set_midi_volume() {
  if (midi_player == nullptr || !midi_player->playing) return;
  const DWORD sliders = DWORD(WORD(left_volume.GetPos())) | DWORD(WORD(right_volume.GetPos())) << 16;
  midi_player->set_volume(Cplayermidi::slider_percent(sliders));
}

void Cplayerdialog::end_midi() {
  delete midi_player;
  midi_player = nullptr;
}

void Cplayerdialog::on_play() {
  if (playing()) return;
  if (g_cmdline_file == 1)
    SendMessage(WM_PLAYERCMD, PLAYER_CMD_PLAY_CMDLINE, 0);
  else
    SendMessage(WM_PLAYERCMD, PLAYER_CMD_PLAY, file_combo.GetCurSel());
}

void Cplayerdialog::on_pause() {
  // A toggle while playing; cleared while nothing plays.
  g_play_paused = g_play_running == 1 && g_play_paused == 0 ? 1 : 0;
  if (midi_player != nullptr && midi_player->playing) {
    if (midi_player->paused) {
      g_play_paused = 0;
      midi_player->resume();
    } else {
      g_play_paused = 1;
      midi_player->pause();
    }
  }
  // The sound stops with the picture, not after what the queue still holds.
  pcm_queue_pause(g_play_paused == 1);
}

void Cplayerdialog::on_stop() {
  g_play_running = 0;
  // A stop while paused also ends the pause, so that the next file starts playing.
  g_play_paused = 0;
  pcm_queue_pause(false);
  if (midi_player != nullptr && midi_player->playing) {
    end_midi();
    g_play_running = 0;
    player_status_format("文件%s播放结束，请选择其它功能", g_play_path);
  }
  seek_slider.SetPos(0);
}

void Cplayerdialog::show_position(int seconds) { led_display.set_text(led_time_text(seconds)); }

LRESULT Cplayerdialog::on_position_changed(WPARAM position, LPARAM) {
  // A song timed by its tempo map: the thumb follows its time instead of
  // the bytes the stream has taken, which run ahead of what is heard.
  if (midi_player != nullptr && g_play_seconds > 0) {
    show_midi_position();
    return 0;
  }
  seek_slider.SetPos(int(position));
  return 0;
}

// The MIDI stream closed: the song has ended. A notice of a player that
// plays (one left over from the stop of an earlier song) is not for it.
LRESULT Cplayerdialog::on_played_off(WPARAM, LPARAM) {
  if (midi_player == nullptr || midi_player->playing) return 0;
  Sleep(500);
  end_midi();
  g_play_running = 0;
  player_status_format("文件%s播放结束，请选择其它功能", g_play_path);
  seek_slider.SetPos(0);
  return 0;
}
