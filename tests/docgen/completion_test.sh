#!/bin/bash
# The bash completion of solvane as a user meets it: in a fresh interactive bash whose ~/.bashrc
# is the one Debian gives new users (it loads bash-completion), bash-completion's loader must
# find solvane's completion the first time solvane is completed, and each line of the table
# below must complete to exactly the listed candidates. With COMPLETION, that file is offered
# to the loader from the user's completion folder (the build tree's file); without, the loader
# must find the installed one.
#   tests/docgen/completion_test.sh [COMPLETION]
set -eu
completion=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "completion_test: FAIL: $*" >&2
  exit 1
}

home=$work/home
mkdir -p "$home" "$work/files/frames"
cp /etc/skel/.bashrc "$home/"
if [ -n "$completion" ]; then
  mkdir -p "$home/.local/share/bash-completion/completions"
  cp "$completion" "$home/.local/share/bash-completion/completions/solvane"
fi
# Image files in both cases of extension, a file of another kind, a folder.
touch "$work/files/logo.png" "$work/files/Shot.TIF" "$work/files/plate.exr" \
  "$work/files/notes.txt" "$work/files/module.so"

# Each case: the line typed so far, then the candidates in C order, "|" between them.
cat >"$work/cases" <<'CASES'
solvane |--help --version about params render
solvane p|params
solvane render --in|--in-out --inside-threshold --interpolation --invert
solvane render a.png b.png --in-out |both inside outside
solvane render --in-out=o|outside
solvane params --blur-mode |box gaussian none
solvane params --render-mode l|layer
solvane render --depth |16 32 8
solvane render --jobs |
solvane params --j|--json
solvane about |--help --plugin
solvane render |Shot.TIF frames logo.png plate.exr
solvane render logo.png p|plate.exr
solvane render --plugin |Shot.TIF frames logo.png module.so notes.txt plate.exr
CASES

# Completes a line as bash does: the words split at blanks and at '=' (one of bash's word
# breaks), the cursor at the end, and the completion function found through solvane's compspec
# or, before there is one, through the default compspec, bash-completion's loader, which
# answers 124 once it has loaded solvane's.
cat >"$work/driver" <<'DRIVER'
complete_line() {
  local line=$1 spaced function
  spaced=${line//=/ = }
  read -ra COMP_WORDS <<<"$spaced"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  if ! complete -p solvane >/dev/null 2>&1; then
    function=$(complete -p -D) && function=${function#*-F } && function=${function%% *}
    "$function" solvane "$cur" "$prev" && { echo "the default compspec loaded nothing"; return; }
  fi
  function=$(complete -p solvane) || { echo "no compspec for solvane"; return; }
  function=${function#*-F } && function=${function%% *}
  # The loader's stand-in when it finds no completion file: file names for everything.
  [[ $function == _minimal ]] && { echo "bash-completion found no completion for solvane"; return; }
  "$function" solvane "$cur" "$prev"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
  echo
}
while IFS='|' read -r line expected; do
  printf '%s|%s\n' "$line" "$(complete_line "$line")"
done <"$CASES"
DRIVER

cd "$work/files"
# shellcheck disable=SC2016 # the inner bash expands $DRIVER
env -i HOME="$home" PATH=/usr/bin:/bin TERM=dumb CASES="$work/cases" DRIVER="$work/driver" \
  bash -i -c '. "$DRIVER"' >"$work/got" 2>"$work/stderr" ||
  fail "bash ended with status $?: $(cat "$work/stderr")"
# An interactive bash without a terminal says so; anything else on stderr is a fault.
if grep -v -e 'cannot set terminal process group' -e 'no job control in this shell' \
  "$work/stderr"; then
  fail "bash wrote the errors above"
fi
if ! diff -u "$work/cases" "$work/got"; then
  fail "completions differ from the expected ones (- expected, + got)"
fi
echo "completion_test: $(wc -l <"$work/cases") lines complete as expected"
