#!/bin/sh
# A sequence rendered in chunks by GNU parallel (Debian's parallel): frames FIRST-LAST in chunks
# of CHUNK frames, one chunk at a time on each machine, each on all its cores. JOBLOG records
# every chunk's exit status; the exit status is the number of chunks that failed.
#
#   parallel-chunks.sh JOBLOG INPUT OUTPUT FIRST-LAST CHUNK [render options]
#
# e.g. frames 0 to 999 in chunks of 50 on the machines listed in nodes.txt (user@host a line;
# each has solvane installed and sees the shots' storage), given in GNU parallel's own $PARALLEL
# as its other options are (--retries 2 tries a failed chunk again):
#   PARALLEL='--sshloginfile nodes.txt' parallel-chunks.sh sh010.log \
#     /mnt/shots/sh010/in.####.exr /mnt/shots/sh010/out.####.exr 0-999 50 --in-out both
# Without --sshloginfile the chunks run on this machine. The same line with
# PARALLEL=--resume-failed renders only the chunks that failed or never ran, replacing their
# frames whole; it needs the same JOBLOG, frames and chunk size.
set -eu
if [ $# -lt 5 ]; then
  echo "usage: parallel-chunks.sh JOBLOG INPUT OUTPUT FIRST-LAST CHUNK [render options]" >&2
  exit 2
fi
joblog=$1 input=$2 output=$3 first=${4%-*} last=${4#*-} chunk=$5
shift 5
seq "$first" "$chunk" "$last" |
  awk -v chunk="$chunk" -v last="$last" \
    '{ end = $1 + chunk - 1; if (end > last) end = last; print $1 "-" end }' |
  parallel --jobs 1 --joblog "$joblog" --quote solvane render "$input" "$output" --frames {} "$@"
