// Windows multimedia: waveOut PCM output (over SDL2's audio) and named
// events with timed waits. Headers and blocks are the caller's memory: the
// layer only queues them and hands them back through the callback.
#pragma once

#include "platform/kernel.h"

#include <atomic>
#include <cstdint>
#include <string>

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;
using MMRESULT = UINT;

#define WAVE_FORMAT_PCM 1
#define WAVE_MAPPER (static_cast<UINT>(-1))

#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_NODRIVER 6u
#define MMSYSERR_NOMEM 7u
#define MMSYSERR_NOTSUPPORTED 8u
#define MMSYSERR_INVALFLAG 10u
#define MMSYSERR_INVALPARAM 11u
#define WAVERR_BADFORMAT 32u
#define WAVERR_STILLPLAYING 33u
#define WAVERR_UNPREPARED 34u

#define WOM_OPEN 0x3BBu
#define WOM_CLOSE 0x3BCu
#define WOM_DONE 0x3BDu

#define CALLBACK_TYPEMASK 0x00070000u
#define CALLBACK_NULL 0x00000000u
#define CALLBACK_FUNCTION 0x00030000u
#define CALLBACK_EVENT 0x00050000u
#define WAVE_FORMAT_QUERY 0x0001u

#define WHDR_DONE 0x00000001u
#define WHDR_PREPARED 0x00000002u
#define WHDR_BEGINLOOP 0x00000004u
#define WHDR_ENDLOOP 0x00000008u
#define WHDR_INQUEUE 0x00000010u

#define WAVECAPS_VOLUME 0x0004u
#define WAVECAPS_LRVOLUME 0x0008u
#define MAXPNAMELEN 32

// The 18-byte format record, passed by value in the system's interfaces.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

// The device's thread changes dwFlags (WHDR_INQUEUE, WHDR_DONE) while the
// owner may be polling them: read them through this, never plainly.
inline DWORD waveout_header_flags(const WAVEHDR* header) {
  return std::atomic_ref<const DWORD>(header->dwFlags).load(std::memory_order_acquire);
}

struct WAVEOUTCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  char szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};

// dwParam1 of WOM_DONE is the WAVEHDR* that has been played.
using LPWAVEOUTPROC = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size);
// `callback` is an LPWAVEOUTPROC with CALLBACK_FUNCTION, an event HANDLE with
// CALLBACK_EVENT (set on open, on every finished block and on close).
// Callbacks run on a thread of the device's own, in the order of the blocks.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT device_id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Stops playing and hands every queued block back (WHDR_DONE, WOM_DONE).
MMRESULT waveOutReset(HWAVEOUT device);
// Stops the sound at once (within the backend's period, about 10 ms); the
// queued blocks stay queued until waveOutRestart.
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// What the device has played (heard, not taken from the queue) since the
// open or the last waveOutReset; TIME_BYTES, TIME_SAMPLES or TIME_MS, any
// other kind answered in bytes. MMTIME is declared below.
struct MMTIME;
MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size);
// Blocks still queued are handed back first, as by waveOutReset.
MMRESULT waveOutClose(HWAVEOUT device);
// Volume word: low 16 bits left, high 16 bits right, 0xFFFF full.
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

// ---- events ----------------------------------------------------------------
// Events with the same name are one event within the process.
HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// ---- MIDI stream output ----------------------------------------------------------
// A stream plays the caller's queued blocks of stream events at the stream's
// tempo and time division through a General MIDI synthesiser, its sound going
// to the same place as waveOut's. Opening fails with MMSYSERR_NODRIVER when no
// SoundFont is installed. The callback runs on the stream's own thread.
struct HMIDISTRM__;
using HMIDISTRM = HMIDISTRM__*;
using LPHMIDISTRM = HMIDISTRM*;
struct HMIDIOUT__;
using HMIDIOUT = HMIDIOUT__*;

#define MIDI_MAPPER (static_cast<UINT>(-1))
#define MIDIERR_UNPREPARED 64u
#define MIDIERR_STILLPLAYING 65u
#define MIDIERR_NODEVICE 68u

#define MOM_OPEN 0x3C7u
#define MOM_CLOSE 0x3C8u
#define MOM_DONE 0x3C9u
#define MOM_POSITIONCB 0x3CAu

#define MHDR_DONE 0x00000001u
#define MHDR_PREPARED 0x00000002u
#define MHDR_INQUEUE 0x00000004u
#define MHDR_ISSTRM 0x00000008u

#define MEVT_F_SHORT 0x00000000u
#define MEVT_F_LONG 0x80000000u
#define MEVT_F_CALLBACK 0x40000000u
#define MEVT_SHORTMSG 0x00u
#define MEVT_TEMPO 0x01u
#define MEVT_NOP 0x02u
#define MEVT_LONGMSG 0x80u
#define MEVT_EVENTTYPE(x) (static_cast<BYTE>(((x) >> 24) & 0xFF))
#define MEVT_EVENTPARM(x) (static_cast<DWORD>((x) & 0x00FFFFFFu))

#define MIDIPROP_SET 0x80000000u
#define MIDIPROP_GET 0x40000000u
#define MIDIPROP_TIMEDIV 0x00000001u
#define MIDIPROP_TEMPO 0x00000002u

#define TIME_MS 0x0001u
#define TIME_SAMPLES 0x0002u
#define TIME_BYTES 0x0004u
#define TIME_TICKS 0x0020u

struct MIDIHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  MIDIHDR* lpNext;
  DWORD_PTR reserved;
  DWORD dwOffset;  // of the event a MOM_POSITIONCB reports
  DWORD_PTR dwReserved[8];
};
using LPMIDIHDR = MIDIHDR*;

// The stream's thread changes dwFlags while the owner may read them.
inline DWORD midi_header_flags(const MIDIHDR* header) {
  return std::atomic_ref<const DWORD>(header->dwFlags).load(std::memory_order_acquire);
}

// A stream event: 12 bytes for short events; a long event's parameters
// (MEVT_EVENTPARM bytes, padded to 4) follow dwEvent.
struct MIDIEVENT {
  DWORD dwDeltaTime;
  DWORD dwStreamID;
  DWORD dwEvent;
  DWORD dwParms[1];
};

struct MIDIPROPTIMEDIV {
  DWORD cbStruct;
  DWORD dwTimeDiv;
};
struct MIDIPROPTEMPO {
  DWORD cbStruct;
  DWORD dwTempo;
};

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    DWORD ticks;
  } u;
};
using LPMMTIME = MMTIME*;

// dwParam1 of MOM_DONE and MOM_POSITIONCB is the MIDIHDR*.
using LPMIDICALLBACK = void (*)(HMIDISTRM stream, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                DWORD_PTR param2);

// The stream starts paused; midiStreamRestart plays it.
MMRESULT midiStreamOpen(LPHMIDISTRM stream, UINT* device_id, DWORD count, DWORD_PTR callback, DWORD_PTR instance,
                        DWORD flags);
MMRESULT midiStreamOut(HMIDISTRM stream, LPMIDIHDR header, UINT size);
MMRESULT midiStreamRestart(HMIDISTRM stream);
MMRESULT midiStreamPause(HMIDISTRM stream);
// Silences every note, hands every queued block back (MOM_DONE) and sets
// the position to 0; the stream stays stopped until it is restarted.
MMRESULT midiStreamStop(HMIDISTRM stream);
MMRESULT midiStreamClose(HMIDISTRM stream);
MMRESULT midiStreamProperty(HMIDISTRM stream, LPBYTE property, DWORD flags);
MMRESULT midiStreamPosition(HMIDISTRM stream, LPMMTIME time, UINT size);
// A stream handle serves as its output handle for these.
MMRESULT midiOutPrepareHeader(HMIDIOUT out, LPMIDIHDR header, UINT size);
MMRESULT midiOutUnprepareHeader(HMIDIOUT out, LPMIDIHDR header, UINT size);
MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message);
MMRESULT midiOutReset(HMIDIOUT out);

// ---- the test sink -----------------------------------------------------------
// With the sink on, every device opened afterwards plays into memory instead
// of the sound card, at real-time pace times `speed`, and keeps every byte
// that was played; waveOutGetNumDevs then reports one device.
namespace waveout_test {
void use_recording_sink(bool on, double speed = 1.0);
std::string played();  // the bytes played since the sink was switched on
}  // namespace waveout_test
