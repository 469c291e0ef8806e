#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (fuzz/, with clang, in build-fuzz) and runs them, all at
# once, each on a work copy of its checked-in seeds (fuzz/corpus/<target>).
#
#   tools/fuzz.sh --ci               every target at once, done within 2 minutes
#                                    with the build
#   tools/fuzz.sh --long             every target for 10 minutes
#   tools/fuzz.sh --seconds N [T...] the named targets (default all) for N seconds
#   tools/fuzz.sh --seeds            writes the made seeds in fuzz/corpus anew (the
#                                    inputs kept there that once found a fault stay)
#
# A finding (a crash, a sanitizer report, a hang, a leak, memory beyond the limits)
# fails the run: its input is kept in build-fuzz/findings/<target>/ and the log in
# build-fuzz/logs/<target>.log. Replay one with: build-fuzz/bin/<target> <input>.
# FUZZ_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD:-build-fuzz}
targets_all=(store_fuzz pages_fuzz glance_fuzz history_fuzz sidewindows_fuzz details_fuzz card_fuzz chart_fuzz pp_fuzz)

usage() { sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

seconds=
mode=run
targets=()
case "${1:-}" in
  --ci) seconds=ci ;;
  --long) seconds=600 ;;
  --seconds)
    [[ "${2:-}" =~ ^[0-9]+$ ]] || usage
    seconds=$2
    shift
    ;;
  --seeds) mode=seeds ;;
  *) usage ;;
esac
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${targets_all[@]}")

started=$(date +%s)
build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
# Quiet unless the build fails; then its output is what the reader needs.
if ! { CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja && cmake --build "$build"; } >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "fuzz.sh: the fuzz targets did not build (clang, libfuzzer-14-dev, libclang-rt-14-dev, libpugixml-dev and libarchive-dev are needed: tools/install-deps.sh ci)" >&2
  exit 1
fi
# What the build left of the two minutes, with ten seconds for starting and ending.
if [ "$seconds" = ci ]; then
  seconds=$((110 - ($(date +%s) - started)))
  [ "$seconds" -ge 20 ] || seconds=20
fi

if [ "$mode" = seeds ]; then
  tiny=$(mktemp -d)
  trap 'rm -rf "$tiny" "$build_log"' EXIT
  "$build/bin/sampledb" --scale tiny --seed 1 --today 2026-12-01 "$tiny/sampledb-tiny" >/dev/null
  "$build/bin/fuzz_seeds" fuzz/corpus "$tiny/sampledb-tiny"
  du -sh fuzz/corpus
  exit 0
fi

mkdir -p "$build/logs"
pids=()
for t in "${targets[@]}"; do
  [ -x "$build/bin/$t" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
  work="$build/corpus/$t"
  findings="$build/findings/$t/"
  mkdir -p "$work" "$findings"
  # The chart reader also starts from the test charts, and its dictionary holds the
  # charts' element names.
  seeds=("$root/fuzz/corpus/$t")
  options=()
  [ "$t" = chart_fuzz ] && seeds+=("$root/tests/chartimport/charts")
  [ -f "$root/fuzz/$t.dict" ] && options+=(-dict="$root/fuzz/$t.dict")
  # A hang is an input that runs 10 s; memory is capped per input and in all.
  "$build/bin/$t" "$work" "${seeds[@]}" "${options[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -artifact_prefix="$findings" -print_final_stats=1 >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  # The database folder of a run that crashed.
  rm -rf /dev/shm/turfbook-fuzz-"${pids[$i]}"-* "${TMPDIR:-/tmp}"/turfbook-fuzz-"${pids[$i]}"-*
  if [ "$status" -eq 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || true)
    echo "$t: ${seconds} s, ${runs:-?} inputs, no findings"
  else
    failed=1
    echo "$t: FOUND A FAULT (log: $build/logs/$t.log, input: $build/findings/$t/)"
    grep -E 'ERROR|SUMMARY|Test unit written' "$build/logs/$t.log" | head -5
  fi
done
exit $failed
