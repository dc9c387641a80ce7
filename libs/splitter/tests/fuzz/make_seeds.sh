#!/bin/sh
# Writes the fuzz seeds of the stream probe and the AVI reader into $1:
# short files of each kind the probe knows, made by ffmpeg.
out="$1"
mkdir -p "$out"
command -v ffmpeg >/dev/null 2>&1 || exit 0
v="-f lavfi -i testsrc=size=64x48:rate=25"
a="-f lavfi -i sine=sample_rate=22050"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff $v $a -t 0.3 -c:v mpeg2video -c:a mp2 -f mpegts "$out/seed.ts"
ff $v $a -t 0.3 -c:v mpeg2video -c:a ac3 -f vob "$out/seed.vob"
ff $v -t 0.3 -c:v mpeg1video -f mpeg1video "$out/seed.m1v"
ff $a -t 0.3 -c:a mp2 -f mp2 "$out/seed.mp2"
ff $a -t 0.3 -c:a ac3 -f ac3 "$out/seed.ac3"
ff $v $a -t 0.3 -c:v mpeg4 -c:a libmp3lame -f avi "$out/seed.avi"
ff $a -t 0.1 -c:a pcm_s16le -f wav "$out/seed.wav"
# A MIDI file of one empty track.
printf 'MThd\000\000\000\006\000\000\000\001\000\140MTrk\000\000\000\004\000\377\057\000' >"$out/seed.mid"
exit 0
