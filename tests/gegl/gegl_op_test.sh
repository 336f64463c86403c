#!/bin/sh
# solvane:gradation through Debian's own gegl command, against the solvane command: gegl loads the
# operation from GEGL_PATH (which names the build's lib/gegl-0.4 and GEGL's own plug-in folder,
# whose loaders and savers gegl needs), reads the files its own way, asks for regions and
# renders in tiles and threads. Every input is written by ImageMagick or oiiotool.
#   gegl_op_test.sh CASE SOLVANE PARITY_TOOL OPERATION FAILING_MODULE WORK_DIR BUILD_DIR
#                   GEGL_INSTALL_DIR
# CASE is one of:
#   info      gegl --exists and gegl --info: the twelve properties with the ranges, choices and
#             defaults the module registers (as `solvane params` and --help show them)
#   renders   the table of renders: 8 and 16-bit RGBA PNG, RGB PNG, grey PNG, float and half
#             OpenEXR, every popup choice at least once; the same samples as `solvane render`
#   large     a 3840x2160 frame in small tiles on one thread and in large tiles on many: the same
#             samples as the command's
#   previews  GEGL's reduced levels (1/2, 1/4) render as the command's --downsample of the
#             layer GEGL reduces
#   failures  the effect module missing beside the operation, a module whose renders fail, and
#             an input with no extent: a warning naming the cause, transparent output, no crash
#   installs  cmake --install into a prefix (the operation in GEGL_INSTALL_DIR below it), and
#             the two files copied into GEGL's user folder as the README says: each finds its
#             module and renders as the command does
set -eu
case=$1 solvane=$2 tool=$3 operation=$4 failing=$5 work=$6/$1 build=$7 gegl_dir=$8
rm -rf "$work"
mkdir -p "$work"
cd "$work"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The operation's stderr, minus what gegl says of itself on every run (a buffer it leaks at
# exit, and a check of its tile cache that fails at exit), with our operation or without.
own_messages() {
  grep -v -e 'GeglBuffers leaked' -e 'gegl_tile_cache_destroy' -e '^$' "$1" || true
}

# gegl_render NAME INPUT OUTPUT [PROPERTY=VALUE ...]: INPUT through solvane:gradation into
# OUTPUT; a message of the operation fails the case.
gegl_render() {
  run=$1 from=$2 to=$3
  shift 3
  gegl "$from" -o "$to" -- solvane:gradation "$@" 2>"$to.log" ||
    fail "$run: gegl failed: $(cat "$to.log")"
  [ -z "$(own_messages "$to.log")" ] || fail "$run: gegl said: $(own_messages "$to.log")"
}

# The command's options for the operation's properties: in-out=both gives --in-out both,
# invert=true --invert, gradation-color=#FFD000 --gradation-color FFD000.
options_of() {
  for setting in "$@"; do
    name=${setting%%=*} value=${setting#*=}
    case $value in
      true) printf ' --%s' "$name" ;;
      '#'*) printf ' --%s %s' "$name" "${value#\#}" ;;
      *) printf ' --%s %s' "$name" "$value" ;;
    esac
  done
}

# same NAME EXPECTED ACTUAL: the same samples (an 8-bit EXPECTED against gegl's 16-bit PNG
# after dividing by 257).
same() {
  "$tool" compare "$2" "$3" || fail "$1: gegl's output differs from the command's"
}

# ring SIZE OUTPUT [CONVERT OPTION ...]: a colour ramp under a ring of soft alpha, so that the
# gradation has inside and outside edges and soft values between them.
ring() {
  size=$1 output=$2
  shift 2
  convert -size "$size" 'gradient:#c87828-#2040f0' \( -size "$size" radial-gradient:white-black \
    -level 20%,60% -fill black -draw 'circle 48,32 48,22' \) -alpha off \
    -compose copy_opacity -composite "$@" "$output"
}

case_info() {
  gegl --exists solvane:gradation || fail "gegl --exists does not find solvane:gradation"
  gegl --info solvane:gradation >info.txt 2>info.log || fail "gegl --info failed"
  # gegl wraps long lines with an indent: one line per key or property again.
  awk '/^ / { sub(/^ +/, " "); line = line $0; next } { if (NR > 1) print line; line = $0 }
       END { print line }' info.txt >info.lines
  "$solvane" params >params.txt
  "$solvane" render --help >help.txt
  properties=$(sed -n '/^Properties:/,$p' info.lines | grep -c '^[a-z]') || true
  rows=$(grep -c '^[0-9]' params.txt) || true
  if [ "$properties" != "$rows" ] || [ "$rows" != 12 ]; then
    fail "gegl --info lists $properties properties; the module registers $rows"
  fi
  grep -q "^description  *$("$solvane" about | head -n 1)" info.lines ||
    fail "the description is not the About text"
  # Each registered parameter: its property, named like the option, with the range the module
  # registered, or its choice words and names.
  grep '^[0-9]' params.txt | while read -r line; do
    option=$(echo "$line" | awk '{ print $NF }')
    property=$(grep "^${option#--} " info.lines) || {
      echo "FAIL: gegl --info has no property ${option#--}"
      continue
    }
    range=$(echo "$line" | grep -o '[0-9.]*\.\.[0-9.]* (slider [0-9.]*\.\.[0-9.]*)') || range=
    case "$property" in
      *"$range"*) ;;
      *) echo "FAIL: ${option#--}: gegl --info does not give the range $range: $property" ;;
    esac
    words=$(sed -n "s/^  $option \([a-z|]*\)|N\$/\1/p" help.txt | tr '|' ' ')
    sed -n "/ $option\$/{n;s/^ *choices: //p}" params.txt | grep -o '"[^"]*"' >names.txt || true
    number=0
    for word in $words; do
      number=$((number + 1))
      choice="$word ($(sed -n "${number}p" names.txt))"
      case "$property" in
        *"$choice"*) ;;
        *) echo "FAIL: ${option#--}: gegl --info lacks the choice $choice: $property" ;;
      esac
    done
  done >info.failures
  [ ! -s info.failures ] || {
    cat info.failures
    failures=$((failures + $(wc -l <info.failures)))
  }
}

case_renders() {
  ring 96x64 PNG32:ring8.png
  ring 96x64 PNG64:ring16.png -depth 16
  # Opaque: the command gives it full alpha, the whole frame is inside the shape.
  convert -size 96x64 'gradient:#ff8000-#0080ff' PNG24:rgb.png
  ring 96x64 PNG32:grey.png -colorspace Gray
  oiiotool ring16.png -d float -o float.exr
  oiiotool ring16.png -d half -o half.exr
  # INPUT PROPERTY=VALUE ...: every popup's every choice at least once, each depth.
  while read -r input settings; do
    name=$(echo "${input%.*} $settings" | tr -d '#' | tr ' =' '_.' | sed 's/_$//')
    output=$name.${input##*.}
    # shellcheck disable=SC2086 # settings are words
    gegl_render "$name" "$input" "gegl_$output" $settings
    # shellcheck disable=SC2046,SC2086
    "$solvane" render "$input" "solvane_$output" $(options_of $settings) ||
      fail "$name: the command failed"
    expected=solvane_$output
    # gegl holds the half file's layer in half floats: the command's float output rounded so.
    if [ "$input" = half.exr ]; then
      oiiotool "$expected" -d half -o "half_$output"
      expected=half_$output
    fi
    same "$name" "$expected" "gegl_$output"
  done <<'TABLE'
ring8.png
ring8.png in-out=outside outside-threshold=20 interpolation=constant render-mode=layer
ring8.png in-out=both inside-threshold=9 outside-threshold=14 invert=true use-bg-color=true bg-color=#203040
ring16.png in-out=both inside-threshold=12 outside-threshold=20 interpolation=sphere blur-mode=gaussian blur-size=5 gradation-color=#FFD000
ring16.png interpolation=power power=2.5 blur-mode=box blur-size=7 use-bg-color=true
rgb.png in-out=both render-mode=layer use-bg-color=true bg-color=#102030
grey.png in-out=outside outside-threshold=30 interpolation=sphere
float.exr in-out=both interpolation=power power=0.35 render-mode=layer blur-mode=gaussian blur-size=4
half.exr in-out=outside outside-threshold=25 invert=true blur-mode=box blur-size=3
TABLE
  # The comparison itself must be able to fail: an input against its own rendering.
  if "$tool" compare ring8.png gegl_ring8.png 2>/dev/null; then
    fail "the comparison found no difference between an input and its rendering"
  fi
}

case_large() {
  convert -size 3840x2160 'gradient:#203040-#f0c080' \( -size 3840x2160 xc:black -fill white \
    -draw 'circle 1200,1000 1200,300' -draw 'rectangle 2400,400 3500,1800' \
    -fill black -draw 'circle 2950,1100 2950,800' -blur 0x6 \) -alpha off \
    -compose copy_opacity -composite PNG32:large.png
  settings="in-out=both inside-threshold=300 outside-threshold=200 blur-mode=gaussian blur-size=150"
  # shellcheck disable=SC2046,SC2086
  "$solvane" render large.png solvane.png $(options_of $settings)
  # Many small tiles on one thread, then large ones, not square, on many threads.
  # shellcheck disable=SC2086
  GEGL_THREADS=1 GEGL_TILE_SIZE=64x64 gegl_render "small tiles" large.png small.png $settings
  # shellcheck disable=SC2086
  GEGL_THREADS=8 GEGL_TILE_SIZE=512x256 gegl_render "large tiles" large.png large_out.png $settings
  same "small tiles, one thread" solvane.png small.png
  same "large tiles, eight threads" solvane.png large_out.png
}

case_previews() {
  convert -size 256x192 xc:none -fill '#3080c0' -draw 'circle 128,96 128,30' \
    -fill '#c04020' -draw 'rectangle 20,20 60,170' PNG32:shapes.png
  settings="in-out=both inside-threshold=20 outside-threshold=30 blur-mode=box blur-size=9"
  for reduction in 2 4; do
    scale=$(awk -v r="$reduction" 'BEGIN { print 1 / r }')
    # GEGL reduces the layer itself: its reduced input, as 8-bit samples, is the command's layer.
    GEGL_MIPMAP_RENDERING=1 gegl shapes.png -s "$scale" -o "reduced_$reduction.png" 2>/dev/null
    convert "reduced_$reduction.png" -depth 8 "PNG32:layer_$reduction.png"
    # shellcheck disable=SC2086
    GEGL_MIPMAP_RENDERING=1 gegl shapes.png -s "$scale" -o "gegl_$reduction.png" \
      -- solvane:gradation $settings 2>/dev/null
    # shellcheck disable=SC2046,SC2086
    "$solvane" render "layer_$reduction.png" "solvane_$reduction.png" --downsample "$reduction" \
      $(options_of $settings)
    same "1/$reduction preview" "solvane_$reduction.png" "gegl_$reduction.png"
  done
}

# transparent NAME FILE: every sample of FILE is 0.
transparent() {
  [ "$(identify -format '%[fx:maxima]' "$2")" = 0 ] || fail "$1: the output is not transparent"
}

# stranded NAME [MODULE]: the operation copied into NAME/lib/gegl-0.4, MODULE (if given) beside
# it as the effect module; prints the GEGL_PATH that loads that copy.
stranded() {
  mkdir -p "$1/lib/gegl-0.4"
  cp "$operation" "$1/lib/gegl-0.4/"
  if [ $# -gt 1 ]; then
    mkdir -p "$1/lib/solvane"
    cp "$2" "$1/lib/solvane/Solvane.so"
  fi
  echo "$work/$1/lib/gegl-0.4:$(pkg-config --variable=pluginsdir gegl-0.4)"
}

case_failures() {
  ring 96x64 PNG32:ring.png
  path=$(stranded missing)
  GEGL_PATH=$path gegl --exists solvane:gradation || fail "missing module: the operation is gone"
  GEGL_PATH=$path gegl ring.png -o missing.png -- solvane:gradation 2>missing.log ||
    fail "missing module: gegl failed"
  grep -q "solvane:gradation: no effect module at $work/missing/lib/.*/Solvane.so; the output is transparent" \
    missing.log || fail "missing module: no warning naming it: $(cat missing.log)"
  transparent "missing module" missing.png

  path=$(stranded failing "$failing")
  GEGL_PATH=$path gegl ring.png -o failing.png -- solvane:gradation 2>failing.log ||
    fail "failing render: gegl failed"
  grep -q 'solvane:gradation: the render failed with plug-in error 4; the output is transparent' \
    failing.log || fail "failing render: no warning naming it: $(cat failing.log)"
  transparent "failing render" failing.png

  # No extent: nothing to render, and nothing said by the operation (gegl itself notes that it
  # processes an empty rectangle and writes no file).
  gegl -o empty.png -- gegl:rectangle width=0 height=0 solvane:gradation 2>empty.log ||
    fail "no extent: gegl failed"
  ! grep -q solvane empty.log || fail "no extent: the operation said: $(cat empty.log)"
}

case_installs() {
  ring 96x64 PNG32:ring.png
  "$solvane" render ring.png solvane.png --in-out both
  cmake --install "$build" --prefix "$work/prefix" >install.log
  GEGL_PATH="$work/prefix/$gegl_dir:$(pkg-config --variable=pluginsdir gegl-0.4)" \
    gegl_render "installed" ring.png installed.png \
    in-out=both
  same "installed" solvane.png installed.png
  # GEGL's user folder, with no GEGL_PATH: gegl looks in its own folder and in there.
  user=$work/data/gegl-0.4
  mkdir -p "$user/plug-ins" "$user/solvane"
  cp "$operation" "$user/plug-ins/"
  cp "$(dirname "$operation")/../solvane/Solvane.so" "$user/solvane/"
  (
    unset GEGL_PATH
    XDG_DATA_HOME=$work/data gegl_render "user folder" ring.png user.png in-out=both
  )
  same "user folder" solvane.png user.png
}

"case_$case"
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "gegl $case: passed"
