#!/usr/bin/env bash
# Builds the fuzz preset and runs every target for a while (ZRV_FUZZ_SECONDS, default 60) on a
# working copy of its seed corpus in build/fuzz/corpus/. A crash, a sanitizer report, a leak or
# an input that runs longer than 10 s fails the run; the input that did it is kept in
# build/fuzz/findings/ and can be replayed with: build/fuzz/fuzz/fuzz_<target> <file>.
# Each target's executions per second are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${ZRV_FUZZ_SECONDS:-60}"

scripts/build.sh fuzz

targets=(match setup key_script data_files lockstep relay relay_http)
declare -A extra=(
  [data_files]="-max_len=70000"  # a title.raw past its 64,000 bytes
)
failed=()
summary=()
for target in "${targets[@]}"; do
  corpus="$root/build/fuzz/corpus/$target"
  findings="$root/build/fuzz/findings/$target"
  log="$root/build/fuzz/findings/$target.log"
  mkdir -p "$corpus" "$findings"
  for seed in "$root/fuzz/corpus/$target/"*; do
    [ -e "$corpus/$(basename "$seed")" ] || cp "$seed" "$corpus/"
  done
  echo "fuzz_$target: ${seconds} s"
  status=0
  # shellcheck disable=SC2086
  "$root/build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$findings/" ${extra[$target]:-} "$corpus" >"$log" 2>&1 || status=$?
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "fuzz_$target FAILED (status $status); the end of $log:"
    tail -n 60 "$log"
  fi
  summary+=("$(printf '%-12s %8s exec/s %10s runs  %s' "$target" "${rate:-?}" "${runs:-?}" \
      "$([ "$status" -eq 0 ] && echo ok || echo FAILED)")")
done

echo "fuzzing, ${seconds} s a target:"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build/fuzz/findings/)"
  exit 1
fi
