#!/bin/sh
# Seed streams of the demultiplexer fuzz target, made at test time: short
# and small, so that thousands of mutations run in seconds.
set -e
out=$1
mkdir -p "$out"
v="-f lavfi -i testsrc=size=32x32:rate=25:duration=0.2"
a="-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.2"
ff="ffmpeg -nostdin -hide_banner -loglevel error -y"
$ff $v $a -c:v mpeg1video -g 3 -bf 1 -c:a mp2 -b:a 64k -f mpeg "$out/ps_mp2.mpg"
$ff $v $a -c:v mpeg2video -g 3 -bf 1 -c:a ac3 -b:a 96k -ar 48000 -f vob "$out/vob_ac3.vob"
$ff $v $a -c:v mpeg2video -g 3 -bf 1 -c:a mp2 -b:a 64k -f mpegts "$out/ts_mp2.ts"
$ff $a -c:a mp2 -b:a 64k -f mp2 "$out/es.mp2"
