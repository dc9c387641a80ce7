#!/bin/sh
# Seeds for the ADPCM block fuzzer: one block of each kind that ffmpeg can
# encode, behind the byte that selects the decoder (index into the fuzzer's
# mode list; bit 4 chooses two channels).
set -e
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
src="-f lavfi -i aevalsrc=exprs=0.6*sin(2*PI*440*t)|0.4*sin(2*PI*900*t):s=22050:d=0.2"
seed() {  # name selector codec format
  ffmpeg -hide_banner -loglevel error -nostdin -y $src -c:a "$3" -f "$4" "$tmp/$1" 
  printf "\\$(printf %03o "$2")" > "$out/$1.seed"
  dd if="$tmp/$1" bs=1 skip=100 count=1100 2>/dev/null >> "$out/$1.seed"
}
seed ms 17 adpcm_ms wav          # mode 2, stereo
seed ima 18 adpcm_ima_wav wav    # mode 17, stereo
seed yamaha 3 adpcm_yamaha wav   # mode 32, mono
seed dk4 20 adpcm_ima_wav wav    # mode 97
seed dk3 5 adpcm_ima_wav wav     # mode 98
seed creative 22 adpcm_ms wav    # mode 512
seed amv 7 adpcm_ima_wav wav     # IMA blocks
seed flash 24 adpcm_swf flv      # Flash ADPCM, stereo
