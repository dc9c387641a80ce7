#!/bin/sh
# Writes the seeds of the player's engine fuzz target into $1: a short file
# of each kind the player's engines play, made by ffmpeg, small pictures.
out="$1"
mkdir -p "$out"
command -v ffmpeg >/dev/null 2>&1 || exit 0
v="-f lavfi -i testsrc=size=64x48:rate=10"
a="-f lavfi -i sine=sample_rate=22050"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff $v $a -t 0.3 -c:v flv -c:a libmp3lame -b:a 32k -f flv "$out/seed.flv"
ff $v $a -t 0.3 -c:v flashsv -c:a adpcm_swf -f flv "$out/screen.flv"
ff $v $a -t 0.3 -c:v flv -c:a libmp3lame -b:a 32k -f swf "$out/seed.swf"
ff $v -f lavfi -i sine=sample_rate=22050 -t 1.1 -c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ac 1 \
  -block_size 2205 -strict -1 -f amv "$out/seed.amv"
ff $v $a -t 0.3 -c:v mpeg4 -c:a aac -b:a 32k -f mp4 "$out/seed.mp4"
ff $v -f lavfi -i sine=sample_rate=8000 -t 0.3 -s 128x96 -c:v h263 -ac 1 -c:a libopencore_amrnb -f 3gp "$out/seed.3gp" ||
  ff $v -t 0.3 -s 128x96 -c:v h263 -f 3gp "$out/seed.3gp"
ff $v $a -t 0.3 -c:v mpeg4 -c:a libmp3lame -b:a 32k -f avi "$out/seed.avi"
ff $v $a -t 0.3 -c:v mpeg1video -c:a mp2 -f mpeg "$out/seed.mpg"
ff $a -t 0.3 -c:a libmp3lame -b:a 32k -f mp3 "$out/seed.mp3"
ff $a -t 0.1 -c:a adpcm_ima_wav -f wav "$out/seed.wav"
exit 0
