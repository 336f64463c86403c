#!/bin/sh
# The README shows each recipe of examples/ whole: the fenced block after the line that links
# the file must be the file, line for line, so that what users copy is what make farm-test runs.
#   readme_quotes_test.sh SOURCE_DIR
set -eu
cd "$1"
status=0
for recipe in examples/*; do
  quoted=$(awk -v link="]($recipe)" '
    index($0, link) { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' README.md)
  if [ -z "$quoted" ]; then
    echo "FAIL: README.md does not quote $recipe in a fenced block after a link to it"
    status=1
  elif ! printf '%s\n' "$quoted" | diff -u "$recipe" - >&2; then
    echo "FAIL: README.md's copy of $recipe differs from the file (diff above: - file, + README)"
    status=1
  fi
done
exit "$status"
