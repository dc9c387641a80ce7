#!/bin/sh
# Writes the fuzz seeds of the MTV and AMV readers into $1: a short AMV file
# made by ffmpeg and a small MTV file laid out by hand. The AMV file lasts
# 1.5 s: its header counts whole seconds, and a file of less than one is
# refused before its stream data is read.
out="$1"
mkdir -p "$out"
python3 - "$out/seed.mtv" <<'PY'
import struct, sys
w, h, per_frame, frames = 32, 16, 2, 3
pic = w * h * 2
head = bytearray(512)
head[0:3] = b"AMV"
head[7:11] = struct.pack("<I", frames)
head[43:46] = b"MP3"
head[46:48] = struct.pack("<H", 80)
head[48:52] = bytes([5, 5, 5, 16])
head[52:58] = struct.pack("<HHH", w, h, pic)
head[62:64] = struct.pack("<H", per_frame)
body = bytearray()
for k in range(frames):
    for b in range(per_frame):
        body += bytes(12) + (bytes([0xFF, 0xFB, 0x90, 0x44]) + bytes(range(1, 200)) * 3)[:500]
    body += bytes((i % 250) + 1 for i in range(pic))
data = head + body
data[3:7] = struct.pack("<I", len(data))
open(sys.argv[1], "wb").write(data)
PY
command -v ffmpeg >/dev/null 2>&1 || exit 0
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=32x32:rate=10 \
  -f lavfi -i sine=sample_rate=22050 -t 1.5 -c:v amv -pix_fmt yuvj420p -c:a adpcm_ima_amv -ac 1 \
  -block_size 2205 -strict -1 -f amv "$out/seed.amv"
exit 0
