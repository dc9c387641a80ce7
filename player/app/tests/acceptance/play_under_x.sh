#!/bin/sh
# zarvviewer under a real X server, as a user starts it: with a file made
# by ffmpeg on its command line it shows moving pictures in its video
# window, its sound reaches the sound device, and it ends cleanly when its
# main window is closed with Escape. Two screenshots of the screen a second
# apart are kept among the run's artefacts; their video areas must differ.
# The sound device is SDL's file writer: what it receives must be the tone.
# With the FLV, the grab hot key Alt+B works while another program has the
# keyboard: it leaves a BMP of the picture in the player's picture folder,
# and the product page is opened (a stand-in for the desktop's opener
# notes it) when the player ends.
#
#   play_under_x.sh <program folder> <artefact folder> <work folder> <kind>
#
# kind: flv (H.263 and MP3, shown by the player's own video window), mpeg
# (an MPEG-2 program stream with MPEG audio, shown by zarvpsvideo's window),
# mpeg_vbr (the same as ffmpeg makes it by default: the variable-rate
# marker in its header, mono MP2 sound) or avi (MPEG-4 and MP3, shown by
# zarvm4v's window). In every kind the main window's time display counts.
# Exit code 77 (a skip for CTest) when the X server or a tool is missing.
set -u
bin=$1
artefacts=$2
work=$3
kind=$4

for tool in xvfb-run xdotool import convert compare identify xev ffmpeg od; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (see scripts/packages.txt)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work" "$artefacts"
# The player runs from a program folder of its own: its picture folder and
# file cache stay in the work folder.
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/../../../../scripts/link-program-folder.sh" "$bin/zarvviewer" "$work/program" || exit 1
bin=$work/program
pictures="-f lavfi -i testsrc=size=320x240:rate=25:duration=30"
case $kind in
  flv)
    media="$work/移动 画面.flv"
    codecs="-c:v flv -b:v 600k -c:a libmp3lame -ar 22050 -ac 1"
    sound="-f lavfi -i sine=frequency=440:sample_rate=22050:duration=30"
    # The player's video window is titled with the file it plays.
    video_title="TarnoQuvel播放"
    ;;
  mpeg)
    media="$work/移动 画面.mpg"
    codecs="-c:v mpeg2video -b:v 1500k -c:a mp2 -b:a 192k -ac 2 -f vob"
    sound="-f lavfi -i sine=frequency=440:sample_rate=48000:duration=30"
    # zarvpsvideo's window bears the file's path, cut to the 79 bytes its
    # class name holds: its start is what a deep build folder leaves of it.
    video_title=$(printf '%s' "$media" | cut -b1-40)
    ;;
  mpeg_vbr)
    # Mono MP2 at ffmpeg's own choice of rate for it (384 kbit/s).
    media="$work/移动 画面.mpg"
    codecs="-c:v mpeg2video -c:a mp2 -ac 1 -f mpeg"
    sound="-f lavfi -i sine=frequency=440:sample_rate=48000:duration=30"
    video_title=$(printf '%s' "$media" | cut -b1-40)
    ;;
  avi)
    media="$work/移动 画面.avi"
    codecs="-c:v mpeg4 -vtag XVID -b:v 800k -c:a libmp3lame -ar 44100 -ac 2 -f avi"
    sound="-f lavfi -i sine=frequency=440:sample_rate=44100:duration=30"
    # zarvm4v's window is titled with the file's path.
    video_title=$(printf '%s' "$media" | cut -b1-40)
    ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
# shellcheck disable=SC2086 # the option lists are split on purpose
ffmpeg -nostdin -loglevel error -y $pictures $sound $codecs "$media" || { echo "ffmpeg could not make the file"; exit 1; }

cat > "$work/session.sh" <<'SESSION'
# Runs inside the X server: $1 program folder, $2 artefact folder, $3 work
# folder, $4 the file, $5 the video window's title, $6 the screenshots' kind.
bin=$1; artefacts=$2; work=$3; media=$4; video_title=$5; kind=$6
unset QT_QPA_PLATFORM
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
# What the player opens with the desktop is noted, not opened.
mkdir -p "$work/desktop"
printf '#!/bin/sh\necho "$1" >> "%s/opened.txt"\n' "$work" > "$work/desktop/xdg-open"
chmod +x "$work/desktop/xdg-open"
export PATH="$work/desktop:$PATH"
"$bin/zarvviewer" "$media" > "$work/zarvviewer.log" 2>&1 &
pid=$!
fail() { echo "$1"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }

# A sanitizer build on a busy machine may take many seconds to show it.
video=""
for i in $(seq 1 300); do
  video=$(xdotool search --name "$video_title" 2>/dev/null | head -1)
  [ -n "$video" ] && break
  kill -0 "$pid" 2>/dev/null || fail "zarvviewer ended before it showed a picture"
  sleep 0.2
done
[ -n "$video" ] || fail "no video window appeared"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$video")"
import -window root "$artefacts/zarvviewer_${kind}_1.png"
sleep 1
import -window root "$artefacts/zarvviewer_${kind}_2.png"

# The pixels of an area (WxH+X+Y) that differ between the two screenshots.
changed_in() {
  convert "$artefacts/zarvviewer_${kind}_1.png" -crop "$1" +repage "$work/$2_1.png"
  convert "$artefacts/zarvviewer_${kind}_2.png" -crop "$1" +repage "$work/$2_2.png"
  compare -metric AE "$work/$2_1.png" "$work/$2_2.png" null: 2>&1 | awk '{ print int($1) }'
}

# Inside the video window's frame: what the pictures cover.
changed=$(changed_in "$((WIDTH - 16))x$((HEIGHT - 40))+$((X + 8))+$((Y + 30))" video)
echo "pixels changed in the video area within a second: $changed"
[ "$changed" -gt 200 ] 2>/dev/null || fail "the pictures did not move"

# The sound so far: 16-bit samples, the loudest of the 440 Hz tone that
# ffmpeg made at an eighth of full scale (silence would be 0).
loudest=$(od -An -v -t d2 -w2 "$work/sound.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
echo "loudest sample the sound device received: $loudest"
[ "$loudest" -gt 2000 ] 2>/dev/null || fail "no sound reached the sound device"

main=$(xdotool search --name "^Quvel多媒体播放器" 2>/dev/null | head -1)
[ -n "$main" ] || fail "no main window"

# The main window a second apart: its time display (and status line) moved on.
eval "$(xdotool getwindowgeometry --shell "$main")"
counted=$(changed_in "${WIDTH}x${HEIGHT}+${X}+${Y}" main)
echo "pixels changed in the main window within a second: $counted"
[ "$counted" -gt 20 ] 2>/dev/null || fail "the time display did not count"

# The grab key, pressed while another program (xev) has the keyboard.
if [ "$kind" = flv ]; then
  pictures="$bin/picture"
  ls "$pictures" 2>/dev/null | grep '\.bmp$' > "$work/bmp_before.txt"
  xev -geometry 200x100+700+500 > /dev/null 2>&1 &
  other=$!
  target=""
  for i in $(seq 1 100); do
    target=$(xdotool search --onlyvisible --name "^Event Tester$" 2>/dev/null | head -1)
    [ -n "$target" ] && break
    sleep 0.2
  done
  [ -n "$target" ] || { kill "$other"; fail "the other program's window did not appear"; }
  xdotool windowfocus --sync "$target"
  [ "$(xdotool getwindowfocus)" = "$target" ] || { kill "$other"; fail "the other program did not get the keyboard"; }
  xdotool key alt+b
  grab=""
  for i in $(seq 1 100); do
    grab=$(ls "$pictures" 2>/dev/null | grep '^[0-9]\{8\}-[0-9]\{6\}\.bmp$' | grep -vxF -f "$work/bmp_before.txt" | head -1)
    [ -n "$grab" ] && break
    sleep 0.2
  done
  # The screen as the grab was made, the other program's window (xev, white)
  # beside the player's.
  import -window root "$artefacts/zarvviewer_hot_key_grab_screen.png"
  kill "$other"; wait "$other" 2>/dev/null
  [ -n "$grab" ] || fail "Alt+B in another program left no grab in $pictures"
  cp "$pictures/$grab" "$artefacts/zarvviewer_hot_key_grab.bmp"
  rm -f "$pictures/$grab"
  size=$(identify -format '%w %h' "$artefacts/zarvviewer_hot_key_grab.bmp" 2>/dev/null)
  [ "$size" = "320 240" ] || fail "the grab is not a 320 x 240 picture: '$size'"
  echo "Alt+B in another program saved the picture as $grab"
  xdotool windowfocus --sync "$main"
fi

# Closing: Escape over the main window, as its exit button does.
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
if [ "$kind" = flv ]; then
  grep -q '^http' "$work/opened.txt" 2>/dev/null || { echo "the product page was not opened at exit after the grab"; exit 1; }
fi
echo "zarvviewer played the file and ended cleanly"
SESSION

# In the sanitiser build: what fontconfig and SDL keep until exit is theirs.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/outside_leaks.supp"
xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/session.sh" "$bin" "$artefacts" "$work" "$media" "$video_title" "$kind"
