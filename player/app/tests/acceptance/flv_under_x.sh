#!/bin/sh
# zarvviewer under a real X server, as a user starts it: with an FLV (made
# by ffmpeg) on its command line it shows moving pictures in its video
# window, its sound reaches the sound device, and it ends cleanly when its
# main window is closed with Escape. Two screenshots of the screen a second
# apart are kept among the run's artefacts; their video areas must differ.
# The sound device is SDL's file writer: what it receives must be the tone.
#
#   flv_under_x.sh <program folder> <artefact folder> <work folder>
#
# Exit code 77 (a skip for CTest) when the X server or a tool is missing.
set -u
bin=$1
artefacts=$2
work=$3

for tool in xvfb-run xdotool import convert compare ffmpeg; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (see scripts/packages.txt)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work" "$artefacts"
flv="$work/移动 画面.flv"
ffmpeg -nostdin -loglevel error -y \
  -f lavfi -i testsrc=size=320x240:rate=25:duration=30 \
  -f lavfi -i sine=frequency=440:sample_rate=22050:duration=30 \
  -c:v flv -b:v 600k -c:a libmp3lame -ar 22050 -ac 1 "$flv" || { echo "ffmpeg could not make the FLV"; exit 1; }

cat > "$work/session.sh" <<'SESSION'
# Runs inside the X server: $1 program folder, $2 artefact folder, $3 work folder, $4 the FLV.
bin=$1; artefacts=$2; work=$3; flv=$4
unset QT_QPA_PLATFORM
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
"$bin/zarvviewer" "$flv" > "$work/zarvviewer.log" 2>&1 &
pid=$!
fail() { echo "$1"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }

# The video window is titled with the file it plays.
video=""
for i in $(seq 1 100); do
  video=$(xdotool search --name "TarnoQuvel播放" 2>/dev/null | head -1)
  [ -n "$video" ] && break
  kill -0 "$pid" 2>/dev/null || fail "zarvviewer ended before it showed a picture"
  sleep 0.2
done
[ -n "$video" ] || fail "no video window appeared"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$video")"
import -window root "$artefacts/zarvviewer_flv_1.png"
sleep 1
import -window root "$artefacts/zarvviewer_flv_2.png"

# Inside the video window's frame: what the pictures cover.
area="$((WIDTH - 16))x$((HEIGHT - 40))+$((X + 8))+$((Y + 30))"
convert "$artefacts/zarvviewer_flv_1.png" -crop "$area" +repage "$work/video_1.png"
convert "$artefacts/zarvviewer_flv_2.png" -crop "$area" +repage "$work/video_2.png"
changed=$(compare -metric AE "$work/video_1.png" "$work/video_2.png" null: 2>&1 | awk '{ print int($1) }')
echo "pixels changed in the video area within a second: $changed"
[ "$changed" -gt 200 ] 2>/dev/null || fail "the pictures did not move"

# The sound so far: 16-bit samples, the loudest of the 440 Hz tone that
# ffmpeg made at an eighth of full scale (silence would be 0).
loudest=$(od -An -v -t d2 -w2 "$work/sound.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
echo "loudest sample the sound device received: $loudest"
[ "$loudest" -gt 2000 ] 2>/dev/null || fail "no sound reached the sound device"

# Closing: Escape over the main window, as its exit button does.
main=$(xdotool search --name "^Quvel多媒体播放器" 2>/dev/null | head -1)
[ -n "$main" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove "$((X + 30))" "$((Y + HEIGHT - 12))"
xdotool key Escape
for i in $(seq 1 75); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "zarvviewer did not end within 15 seconds of being closed"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { cat "$work/zarvviewer.log"; echo "zarvviewer ended with $status"; exit 1; }
echo "zarvviewer played the FLV and ended cleanly"
SESSION

# In the sanitiser build: what fontconfig and SDL keep until exit is theirs.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/outside_leaks.supp"
xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/session.sh" "$bin" "$artefacts" "$work" "$flv"
