#!/bin/sh
# The manual page as man-db shows it: man and groff set it without a warning, lexgrog (with which
# mandb indexes pages for whatis and apropos) reads its NAME line, it has the sections a reader
# looks for, and it names every command and every option that the command's --help texts list,
# and every file extension render --help names. With PAGE, that file is read (the build tree's
# page); without, `man solvane` must find the installed one.
#   tests/docgen/man_page_test.sh SOLVANE [PAGE]
set -eu
solvane=$1
page=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "man_page_test: FAIL: $*" >&2
  exit 1
}

# The page as a reader sees it at 80 columns, with groff's warnings on stderr.
if [ -n "$page" ]; then
  set -- -l "$page"
else
  page=$(man -w solvane) || fail "man finds no page for solvane"
  set -- solvane
fi
LC_ALL=C.UTF-8 MANWIDTH=80 MANROFFSEQ='' man --warnings -E UTF-8 "$@" >"$work/page" \
  2>"$work/warnings" || fail "man $*: $(cat "$work/warnings")"
[ ! -s "$work/warnings" ] || fail "man $* warned: $(cat "$work/warnings")"
[ -s "$work/page" ] || fail "man $* showed nothing"

whatis=$(lexgrog "$page") || fail "lexgrog cannot read the NAME line of $page"
case $whatis in
*'"solvane - '*) ;;
*) fail "the NAME line reads '$whatis'" ;;
esac

for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS 'PARAMETER OPTIONS' 'FILE FORMATS' \
  SEQUENCES 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
  grep -qx "$section" "$work/page" || fail "the page has no $section section"
done

# Whole words only: --in must not pass for --in-out.
shown() {
  grep -Eq -- "(^|[^a-z0-9-])$1([^a-z0-9-]|\$)" "$work/page"
}

"$solvane" --help >"$work/help"
commands=$(sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p' "$work/help")
[ -n "$commands" ] || fail "solvane --help lists no commands"
for command in $commands; do
  shown "$command" || fail "the page does not name the command $command"
  "$solvane" "$command" --help >>"$work/help"
done
options=$(grep -o -- '--[a-z][a-z0-9-]*' "$work/help" | sort -u)
for option in $options; do
  shown "$option" || fail "the page does not name $option, which --help lists"
done
extensions=$("$solvane" render --help | grep -o '[.][a-z][a-z]*[,)]' | tr -d ',)' | sort -u)
[ -n "$extensions" ] || fail "render --help names no file extension"
for extension in $extensions; do
  shown "[.]${extension#.}" || fail "the page does not name $extension files"
done
echo "man_page_test: $(echo "$options" | wc -l) options, $(echo "$commands" | wc -w) commands" \
  "and $(echo "$extensions" | wc -w) extensions on the page"
