#!/bin/bash
# The README's two farm recipes, examples/slurm-array.sh and examples/parallel-chunks.sh, run as
# users run them: the first on a one-node Slurm cluster started on this machine
# (scripts/local-slurm), the second with GNU parallel. The sequence is 24 frames that
# ImageMagick draws, 3840x2160 and 320x180, 8 and 16-bit; every frame the recipes write must be
# byte for byte the one a single local `solvane render --frames 0-23` writes, and an output
# folder must hold nothing but whole frames.
#   farm_test.sh BUILD_DIR        (as root: slurmd runs the jobs)
set -euo pipefail
shopt -s extglob
if [ "$(id -u)" -ne 0 ]; then
  echo "farm test: needs root, as slurmd runs jobs as their users" >&2
  exit 1
fi
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
examples=$source_dir/examples
export PATH="$build/bin:$PATH"
options=(--in-out both --inside-threshold 64 --outside-threshold 64)
frames=24 chunk=4 chunks=6

work=$(mktemp -d)
chmod 0755 "$work" # munged, which runs as munge, reaches its folder inside
export SLURM_CONF=$work/cluster/slurm.conf PARALLEL_HOME=$work/parallel-home
# Processes whose command line or folder lies in the scratch folder: the daemons (their options
# name it) and whatever a job left running there.
leftovers() {
  local proc command
  for proc in /proc/[0-9]*; do
    command=$(tr '\0' ' ' 2>/dev/null <"$proc/cmdline") || continue
    if [[ "$command" == *"$work/"* || "$(readlink "$proc/cwd" 2>/dev/null)/" == "$work/"* ]]; then
      echo "${proc#/proc/} $command"
    fi
  done
}
finish() {
  status=$?
  cd /
  "$source_dir/scripts/local-slurm" down "$work/cluster" || status=1
  left=$(leftovers)
  if [ -n "$left" ]; then
    echo "FAIL: still running after the cluster went down:"$'\n'"$left" >&2
    status=1
  fi
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
    echo "farm test: passed in ${SECONDS}s"
  else
    echo "farm test: failed; its files are in $work" >&2
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls the command after SECONDS until it succeeds; fails naming WHAT when time runs out.
wait_until() { # seconds what command...
  local limit=$1 what=$2
  local deadline=$((SECONDS + limit))
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what: not within ${limit}s"
    sleep 0.1
  done
}

frame_name() { printf 'out.%04d.png' "$1"; }

# Each output in DIR is the reference's frame, DIR holds nothing else, and the frames listed
# after it are missing (none when the sequence must be complete).
check_outputs() { # dir [missing frame...]
  local dir=$1 frame expected=()
  shift
  for ((frame = 0; frame < frames; frame++)); do
    if [[ " $* " == *" $frame "* ]]; then continue; fi
    expected+=("$(frame_name "$frame")")
    [ -e "$dir/${expected[-1]}" ] || fail "$dir/${expected[-1]} is missing"
    cmp -s "ref/${expected[-1]}" "$dir/${expected[-1]}" ||
      fail "$dir/${expected[-1]} is not the reference's frame"
  done
  [ "$(find "$dir" -mindepth 1 -printf '%f\n' | sort)" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "$dir holds other files than the frames expected:"$'\n'"$(ls -A "$dir")"
}

# Each task of a job array as "TASK STATE EXIT_CODE", by task number; Slurm keeps finished jobs
# (MinJobAge), so this works without accounting.
task_states() { # job
  scontrol show job -o "$1" |
    sed -E 's/.*ArrayTaskId=([0-9]+) .*JobState=([A-Z]+) .*ExitCode=([0-9:]+).*/\1 \2 \3/' |
    sort -n
}

expect_tasks() { # job description expected-lines
  local got
  got=$(task_states "$1")
  [ "$got" = "$3" ] || fail "$2: tasks ended as"$'\n'"$got"$'\n'"expected"$'\n'"$3"
}

# Every task COMPLETED with 0:0, except those given as "TASK STATE EXIT_CODE" arguments.
tasks_except() {
  local task
  for ((task = 0; task < chunks; task++)); do
    printf '%s\n' "$@" | grep "^$task " || echo "$task COMPLETED 0:0"
  done
}

# Submits the recipe as a job array over INPUT and OUTPUT; prints the job's id.
submit() { # sbatch options... -- input output
  local sbatch_options=()
  while [ "$1" != -- ]; do
    sbatch_options+=("$1")
    shift
  done
  sbatch --parsable "${sbatch_options[@]}" --output="$work/logs/%A_%a.out" \
    "$examples/slurm-array.sh" "$2" "$3" "0-$((frames - 1))" "$chunk" "${options[@]}"
}

# Waits until no task of the job is pending or running. (sbatch --wait would do, but it polls
# after 2, 8 and then every 32 seconds.)
job_done() { [ -z "$(squeue -h -j "$1")" ]; }
wait_for_job() { wait_until 600 "job $1 done" job_done "$1"; }

array() { # sbatch options... -- input output: submits, waits and prints the job's id
  local job
  job=$(submit "$@")
  wait_for_job "$job"
  echo "$job"
}

# ImageMagick draws the inputs: a disc and a bar whose places move with the frame number, over
# transparency. Frames 2, 10, 11 and 21 are 3840x2160, the others 320x180; odd frames 16-bit.
draw_inputs() {
  local frame width height scale depth
  mkdir -p in
  for ((frame = 0; frame < frames; frame++)); do
    case $frame in
      2 | 10 | 11 | 21) width=3840 height=2160 scale=12 ;;
      *) width=320 height=180 scale=1 ;;
    esac
    if ((frame % 2)); then depth=PNG64; else depth=PNG32; fi
    local x=$(((100 + 5 * frame) * scale)) y=$((90 * scale)) r=$(((30 + frame) * scale))
    convert -size "${width}x${height}" xc:none -fill "rgb($((frame * 10)),160,90)" \
      -draw "circle $x,$y $x,$((y + r))" \
      -draw "rectangle $((20 * scale)),$(((10 + frame * 5) * scale)) $((60 * scale)),$((170 * scale))" \
      "$depth:in/in.$(printf %04d "$frame").png"
  done
}

mkdir -p logs ref
draw_inputs
solvane render in/in.####.png ref/out.####.png --frames "0-$((frames - 1))" "${options[@]}"
"$source_dir/scripts/local-slurm" up "$work/cluster"

echo "== Slurm: the sequence as a job array in chunks of $chunk"
mkdir array
job=$(array --array="0-$((chunks - 1))" -- in/in.####.png array/out.####.png)
expect_tasks "$job" "the job array" "$(tasks_except)"
check_outputs array

echo "== Slurm: one task cancelled while it writes a frame, then submitted again"
# Task 2 renders frames 8 to 11: two small frames, then the two large ones, whose files take
# long enough to write that the test can stop the task in the middle of one.
mkdir stopped
job=$(submit --array="0-$((chunks - 1))" -- in/in.####.png stopped/out.####.png)
writing() { compgen -G "stopped/.out.00@(08|09|10|11).png.*.tmp" >/dev/null; }
# A frame of task 2 being written after another was: the moment to stop it.
caught_writing() {
  local written
  written=$(compgen -G "stopped/out.00@(08|09|10|11).png" | wc -l)
  [ "$written" -lt 4 ] || fail "task 2 wrote all its frames before the test caught it writing"
  [ "$written" -gt 0 ] && writing
}
stopped() { # pids: every one stopped (state T)
  local pid
  for pid; do [ "$(awk '{ print $3 }' "/proc/$pid/stat")" = T ] || return 1; done
}
gone() { # pids
  local pid
  for pid; do ! kill -0 "$pid" 2>/dev/null || return 1; done
}
deadline=$((SECONDS + 600))
while :; do
  wait_until $((deadline - SECONDS)) "task 2 writing a frame after another" caught_writing
  task_job=$(scontrol show job -o "${job}_2" | sed -E 's/^JobId=([0-9]+) .*/\1/')
  pids=$(scontrol listpids "$task_job" | awk 'NR > 1 { print $1 }')
  if [ -z "$pids" ]; then
    sleep 0.1
    continue
  fi
  # shellcheck disable=SC2086
  {
    kill -STOP $pids
    wait_until 30 "task 2 stopped" stopped $pids
  }
  # A frame still half-written with the task held: cancel it now. scancel sends SIGCONT and at
  # once SIGTERM, which reaches the command in the middle of that frame.
  if writing; then break; fi
  # shellcheck disable=SC2086
  kill -CONT $pids
done
scancel "${job}_2"
# shellcheck disable=SC2086
wait_until 60 "task 2 ended" gone $pids
wait_for_job "$job"
expect_tasks "$job" "cancelled task 2" "$(tasks_except "2 CANCELLED 0:15")"
missing=()
for frame in 8 9 10 11; do [ -e "stopped/$(frame_name "$frame")" ] || missing+=("$frame"); done
[ "${#missing[@]}" -gt 0 ] || fail "task 2 finished all its frames before it was cancelled"
check_outputs stopped "${missing[@]}"
# Rendering the chunk again replaces the frames it had written: each is a new file.
replaced=$(stat -c %i "stopped/$(frame_name 8)")
job=$(array --array=2 -- in/in.####.png stopped/out.####.png)
expect_tasks "$job" "task 2 again" "2 COMPLETED 0:0"
check_outputs stopped
[ "$(stat -c %i "stopped/$(frame_name 8)")" != "$replaced" ] ||
  fail "rendering task 2 again kept frame 8 instead of replacing it"

echo "== Slurm: a damaged input frame fails its task alone; the task rerun after the repair"
# Frame 13 cut short: task 3 (frames 12 to 15) renders its other frames and ends with the
# command's status for a failed frame, 1.
mkdir damaged_in damaged
cp in/* damaged_in/
head -c 1000 in/in.0013.png >damaged_in/in.0013.png
job=$(array --array="0-$((chunks - 1))" -- damaged_in/in.####.png damaged/out.####.png)
expect_tasks "$job" "damaged frame 13" "$(tasks_except "3 FAILED 1:0")"
check_outputs damaged 13
failed=$(task_states "$job" | awk '$2 != "COMPLETED" { print $1 }' | paste -sd,)
cp in/in.0013.png damaged_in/
job=$(array --array="$failed" -- damaged_in/in.####.png damaged/out.####.png)
expect_tasks "$job" "task 3 after the repair" "3 COMPLETED 0:0"
check_outputs damaged

echo "== GNU parallel: the damaged frame fails its chunk; --resume-failed renders only that chunk"
mkdir parallel
head -c 1000 in/in.0013.png >damaged_in/in.0013.png
parallel_chunks() {
  "$examples/parallel-chunks.sh" chunks.log damaged_in/in.####.png parallel/out.####.png \
    "0-$((frames - 1))" "$chunk" "${options[@]}"
}
# The joblog as "SEQUENCE EXIT_STATUS FRAMES", one line per chunk run, in the order they ran.
joblog() {
  awk -F '\t' 'NR > 1 { match($9, /--frames [0-9]+-[0-9]+/)
                         print $1, $7, substr($9, RSTART + 9, RLENGTH - 9) }' chunks.log
}
status=0
parallel_chunks || status=$?
[ "$status" -eq 1 ] || fail "GNU parallel returned $status, not its count of failed chunks, 1"
first_run=$(joblog | sort -n)
expected_run="1 0 0-3
2 0 4-7
3 0 8-11
4 1 12-15
5 0 16-19
6 0 20-23"
[ "$first_run" = "$expected_run" ] || fail "the joblog after the first run:"$'\n'"$first_run"
check_outputs parallel 13
cp in/in.0013.png damaged_in/
PARALLEL=--resume-failed parallel_chunks
rerun=$(joblog | tail -n +7)
[ "$rerun" = "4 0 12-15" ] ||
  fail "--resume-failed did not run chunk 12-15 alone; the joblog:"$'\n'"$(joblog)"
check_outputs parallel
