#!/bin/sh
# Seed streams of the MPEG audio fuzz target, made at test time.
set -e
out=$1
mkdir -p "$out"
sox -R -n -r 44100 -c 2 "$out/in44.wav" synth 0.12 sine 440 sine 3000 square 5 gain -6
sox -R -n -r 22050 -c 1 "$out/in22.wav" synth 0.12 sine 300 gain -6
lame --quiet -b 128 -m j "$out/in44.wav" "$out/l3_joint.mp3"
lame --quiet -V 2 "$out/in44.wav" "$out/l3_vbr.mp3"
lame --quiet -b 32 -m m "$out/in22.wav" "$out/l3_mpeg2.mp3"
twolame --quiet -b 192 "$out/in44.wav" "$out/l2.mp2"
rm -f "$out"/*.wav
