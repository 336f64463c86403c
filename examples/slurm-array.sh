#!/bin/sh
# A sequence rendered by a Slurm job array: task N renders frames FIRST + N * CHUNK to
# FIRST + N * CHUNK + CHUNK - 1 of FIRST-LAST (the last chunk may be shorter) with as many jobs
# as the cores Slurm gave it. Inputs and outputs lie on storage every node sees, and solvane is
# on the nodes' PATH.
#
#   sbatch --array=0-$(((LAST - FIRST) / CHUNK)) slurm-array.sh INPUT OUTPUT FIRST-LAST CHUNK \
#     [render options]
#
# e.g. frames 0 to 999 in 20 chunks of 50:
#   sbatch --array=0-19 slurm-array.sh /mnt/shots/sh010/in.####.exr \
#     /mnt/shots/sh010/out.####.exr 0-999 50 --in-out both --inside-threshold 64
# A task that failed or was cancelled is rendered again by the same line with its number alone
# (--array=7, or a list: --array=3,7); its frames are replaced whole. The cores of each task
# below suit 2-core nodes: sbatch --cpus-per-task=N sets others.
#SBATCH --job-name=solvane
#SBATCH --cpus-per-task=2
set -eu
if [ $# -lt 4 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=0-N slurm-array.sh INPUT OUTPUT FIRST-LAST CHUNK [render options]" >&2
  exit 2
fi
input=$1 output=$2 first=${3%-*} last=${3#*-} chunk=$4
shift 4
start=$((first + SLURM_ARRAY_TASK_ID * chunk))
end=$((start + chunk - 1))
if [ "$end" -gt "$last" ]; then end=$last; fi
if [ "$start" -gt "$last" ]; then
  echo "slurm-array.sh: task $SLURM_ARRAY_TASK_ID lies past frame $last" \
    "(--array=0-$(((last - first) / chunk)))" >&2
  exit 2
fi
exec solvane render "$input" "$output" --frames "$start-$end" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@"
