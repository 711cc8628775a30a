#!/bin/sh
# A bounded fuzz run of the resource reader, seeded with the corpus.
# Usage: run_fuzz.sh FUZZER CORPUS_DIR WORK_DIR SECONDS
# New inputs the fuzzer finds go to WORK_DIR, never into the source tree;
# a crash leaves its input in WORK_DIR and fails the test.
set -u
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/found"
cd "$work" || exit 1
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/" found "$corpus/good" "$corpus/broken" >fuzz.log 2>&1
status=$?
tail -n 25 fuzz.log
exit $status
