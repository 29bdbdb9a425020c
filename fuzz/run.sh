#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fuzz/run.sh BUILD SECONDS — runs every fuzz target of BUILD for SECONDS each, all at once,
# on the committed seeds in fuzz/corpus/<target>/. New inputs go to BUILD/fuzz-corpus/, so
# that the committed corpus only changes by hand; a crashing input is kept in
# BUILD/fuzz-artifacts/ and the run fails.
set -uo pipefail

build=$(cd "${1:?usage: fuzz/run.sh BUILD SECONDS}" && pwd)
seconds=${2:?usage: fuzz/run.sh BUILD SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
targets=(dos_paths short_names script_reader loaders picture_import ttf_writer psf_file gimp_palette)

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
pids=()
for t in "${targets[@]}"; do
  exe="$build/fuzz/${t}_fuzz"
  [ -x "$exe" ] || { echo "fuzz: $exe is missing; build the target runica-fuzzers first" >&2; exit 1; }
  mkdir -p "$build/fuzz-corpus/$t"
  # Each target makes its tree of files in TMPDIR and removes it at exit; after a crash the
  # next run clears what was left.
  rm -rf "$build/fuzz-tmp/$t" && mkdir -p "$build/fuzz-tmp/$t"
  # Paths are absolute: some targets change their current directory into a tree of their own.
  TMPDIR="$build/fuzz-tmp/$t" \
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$t-" \
      "$build/fuzz-corpus/$t" "$here/corpus/$t" >"$build/fuzz-logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$t.log" | grep -o '[0-9]*$')
    echo "fuzz: $t passed, ${runs:-?} inputs in ${seconds} s"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz: $t FAILED; its log, $build/fuzz-logs/$t.log, ends:" >&2
    tail -n 40 "$build/fuzz-logs/$t.log" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
