#!/usr/bin/env bash
# A smoke run of the real editor in a real X server: starts zarvcutter under
# xvfb-run, keeps a screenshot of the screen (checked to show the main
# window: many colours, and the skin's UI colour over a large area), closes
# it with Alt+F4 as a user would and checks that it ends cleanly.
#
#   smoke-editor.sh PROGRAM ARTEFACT_FOLDER WORK_FOLDER
#
# The program runs from WORK_FOLDER, a program folder of its own
# (scripts/link-program-folder.sh): what it writes beside itself stays there.
# Exit status 0 on success, 77 (skipped) when xvfb-run, xdotool, ImageMagick's
# import or python3 with PIL is missing, anything else on failure.
set -euo pipefail

program=${1:?the zarvcutter program}
artefacts=${2:?the artefact folder}
work=${3:?the folder to run the program from}

for tool in xvfb-run xdotool import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "smoke run skipped: $tool is missing (scripts/packages.txt lists it)"
    exit 77
  fi
done
# The system's Python has Debian's PIL (python3-pil); another one on PATH may not.
python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import PIL' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "smoke run skipped: no python3 with PIL (python3-pil)"
  exit 77
fi

if [ -z "${ZARV_SMOKE_INSIDE:-}" ]; then
  mkdir -p "$artefacts"
  export ZARV_SMOKE_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$artefacts" "$work"
fi

# ---- inside the X server ----------------------------------------------------------
# A user of its own: the shortcuts of every start go to this folder.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
unset QT_QPA_PLATFORM
export SDL_AUDIODRIVER=dummy
# In a sanitizer build: what the desktop's own libraries keep at exit
# (fontconfig's caches, D-Bus's connection) is not the program's leak.
printf 'leak:libfontconfig.so\nleak:libdbus-1.so\n' > "$home/lsan.supp"
export LSAN_OPTIONS="suppressions=$home/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

sh "$(dirname "$0")/link-program-folder.sh" "$program" "$work"
"$work/$(basename "$program")" &
pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name "QuvelFLV编辑器 2.20" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "zarvcutter ended before its window showed"
    wait "$pid" || true
    exit 1
  fi
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "no main window within 10 seconds"
  kill "$pid" 2>/dev/null || true
  exit 1
fi
# The first paints: the screen is looked at until it shows the main window
# (a sanitizer build on a busy machine takes seconds), for 60 s at most.
shot=$artefacts/smoke_main_window.png
check_shot() {
  "$python" - "$shot" <<'EOF'
import sys
from PIL import Image

picture = Image.open(sys.argv[1]).convert("RGB")
colours = picture.getcolors(maxcolors=1 << 24)
distinct = len(colours)
# The editor's UI colour (COLORREF 0x5C5C08: red 8, green 92, blue 92) fills
# the skinned panels and the output area.
ui = sum(count for count, rgb in colours if rgb == (8, 92, 92))
print(f"screenshot: {distinct} colours, {ui} pixels in the UI colour")
if distinct < 64:
    sys.exit("the screen is nearly blank: the main window did not paint")
if ui < 20000:
    sys.exit("the skin's UI colour is missing: this is not the main window")
EOF
}
for _ in $(seq 1 120); do
  import -window root "$shot"
  check_shot >/dev/null 2>&1 && break
  sleep 0.5
done
check_shot || { kill "$pid" 2>/dev/null || true; exit 1; }

# Alt+F4 to the focused main window: the exit runs (no unsaved work: no question).
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --clearmodifiers alt+F4
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "zarvcutter did not end within 10 seconds of Alt+F4"
  kill "$pid" 2>/dev/null || true
  exit 1
fi
status=0
wait "$pid" || status=$?
echo "zarvcutter ended with status $status"
exit "$status"
