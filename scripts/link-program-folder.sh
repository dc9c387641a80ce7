#!/bin/sh
# Makes FOLDER a program folder of its own for PROGRAM: a hard link to the
# program (a copy across file systems) beside symbolic links to everything
# else of its folder, so what the program writes beside itself (its
# settings file, index and picture folders, caches) stays in FOLDER and the
# build's program folder keeps only what the build put there. A symbolic
# link to the program would not do: it finds its folder through
# /proc/self/exe, which leads back to the build's.
#
#   link-program-folder.sh PROGRAM FOLDER
#
# FOLDER is emptied first. What a run writes is not linked: the settings
# files, the file cache and the dat and picture folders.
set -eu
program=$1
folder=$2
from=$(cd "$(dirname "$program")" && pwd)
name=$(basename "$program")
rm -rf "$folder"
mkdir -p "$folder"
for entry in "$from"/*; do
  case $(basename "$entry") in
    "$name" | *.ini | mpgfileinfo.dat | picture | dat) ;;
    *) ln -s "$entry" "$folder/" ;;
  esac
done
ln "$program" "$folder/$name" 2>/dev/null || cp "$program" "$folder/$name"
