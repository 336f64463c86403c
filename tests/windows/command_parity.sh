#!/bin/sh
# The Windows command against the Linux one. The same inputs and options are rendered by
# solvane.exe under Wine, named by Windows paths (drive letter, backslashes), and by the Linux
# build's solvane; decoded, each pair of outputs must hold exactly the same samples, as both run
# the same engine code on the same values.
#   command_parity.sh EMULATOR SOLVANE_EXE SOLVANE_AEX LINUX_SOLVANE PARITY_TOOL WORK_DIR
# ImageMagick's convert writes the PNG, TIFF and sequence inputs; the OpenEXR library (through
# the Linux build's cli_parity_tool) the float file.
set -eu
emulator=$1 exe=$2 aex=$3 linux=$4 tool=$5 work=$6
for program in "$linux" "$tool"; do
  [ -x "$program" ] || {
    echo "FAIL: $program is missing: build the Linux command first (make windows-test does)"
    exit 1
  }
done
rm -rf "$work"
mkdir -p "$work/in" "$work/linux" "$work/windows" "$work/plugin"
failures=0

# Z:\ is Wine's drive for the root of the Linux file system.
# shellcheck disable=SC1003 # tr reads '\\' as one backslash
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# render NAME INPUT OUTPUT [OPTION ...]: both commands, outputs in linux/ and windows/;
# solvane.exe also gets --plugin "$plugin" when that is set.
plugin=
render() {
  name=$1 input=$2 output=$3
  shift 3
  printf '== %s: render %s %s %s\n' "$name" "$input" "$output" "$*"
  "$linux" render "$work/in/$input" "$work/linux/$output" "$@" ||
    fail "$name: the Linux command failed"
  [ -z "$plugin" ] || set -- "$@" --plugin "$plugin"
  "$emulator" "$exe" render "$(windows_path "$work/in/$input")" \
    "$(windows_path "$work/windows/$output")" "$@" || fail "$name: solvane.exe failed"
}

same() {
  "$tool" compare "$work/linux/$1" "$work/windows/$1" || fail "$1 differs from the Linux output"
}

# ring RAMP OUTPUT [OPTION ...]: a ring of alpha over a colour ramp, soft edges inside and out.
ring() {
  ramp=$1 output=$2
  shift 2
  convert -size 64x48 "gradient:$ramp" \( -size 64x48 radial-gradient:white-black \
    -level 20%,60% -fill black -draw 'circle 32,24 32,17' \) -alpha off \
    -compose copy_opacity -composite "$@" "$output"
}
ring '#c87828-#2040f0' "PNG32:$work/in/ring.png"
ring '#ff8000-#0080ff' "TIFF:$work/in/ring16.tif" -depth 16
"$tool" exr "$work/in/ring.exr"
# A disc moving by 6 pixels a frame.
for frame in 1 2 3 4; do
  convert -size 48x32 xc:none -fill '#3080c0' -draw "circle $((8 + 6 * frame)),16 $((8 + 6 * frame)),5" \
    "PNG32:$work/in/disc_000$frame.png"
done

render png ring.png ring.png --in-out both --inside-threshold 40 --outside-threshold 30
same ring.png
render tiff16 ring16.tif ring16.tif --interpolation sphere --blur-mode gaussian --blur-size 3
same ring16.tif
# The module named by --plugin, a copy away from the command's folder.
cp "$aex" "$work/plugin/"
plugin=$(windows_path "$work/plugin/$(basename "$aex")")
render exr ring.exr ring.exr --interpolation power --power 2.5 --render-mode layer
plugin=
same ring.exr

# A sequence over part of the frames, into outputs already there from an earlier render with
# other settings: each must be replaced.
"$emulator" "$exe" render "$(windows_path "$work/in/disc_####.png")" \
  "$(windows_path "$work/windows/disc_####.png")" --frames 2-4 ||
  fail "sequence: the first solvane.exe render failed"
render sequence 'disc_####.png' 'disc_####.png' --frames 2-4 --jobs 2 --in-out outside --invert \
  --outside-threshold 12 --interpolation constant
for frame in 2 3 4; do same "disc_000$frame.png"; done
for side in linux windows; do
  [ ! -e "$work/$side/disc_0001.png" ] || fail "sequence: $side wrote frame 1, outside --frames"
done
leftovers=$(find "$work/windows" -name '*.tmp')
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"

# The comparison itself must be able to fail: an input against its own rendering.
if "$tool" compare "$work/in/ring.png" "$work/windows/ring.png" 2>/dev/null; then
  fail "the comparison found no difference between an input and its rendering"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
rm -rf "$work"
echo "solvane.exe matches the Linux command on every case"
