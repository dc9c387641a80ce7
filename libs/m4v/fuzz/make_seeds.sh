#!/bin/sh
# Seed streams of the MPEG-4 decoder fuzz target, made at test time: 96x64
# pictures, one with each quantiser, 4MV and AC prediction, video packets.
set -e
out=$1
mkdir -p "$out"
enc() {
  name=$1
  shift
  ffmpeg -v error -y -f lavfi -i testsrc2=size=96x64:rate=25 -frames:v 4 -c:v mpeg4 -bf 0 -g 3 "$@" -f m4v "$out/$name"
}
enc h263.m4v -threads 1 -qscale:v 5
enc mpeg_quant.m4v -threads 1 -qscale:v 3 -mpeg_quant 1 -flags +mv4+aic
enc packets.m4v -threads 4 -qscale:v 8 -flags +mv4
