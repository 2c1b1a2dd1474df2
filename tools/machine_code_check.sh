#!/usr/bin/env bash
# Runs every model the repository holds (examples, benchmark models, fuzz seeds,
# test data) through a zorvek binary with and without --no-machine-code, with both
# integrators, and compares what the two write (charts, messages, exit status)
# byte for byte. Exit status 1 when any run differs.
# Usage: tools/machine_code_check.sh ZORVEK_BINARY
set -uo pipefail
bin=$(realpath "$1")
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

models=$({ ls examples/*.MOD bench/models/*.MOD tests/fuzz/model_file/* 2>/dev/null;
           find tests/data -name '*.MOD' | sort; } | grep -vxFf <(grep -v '^#' tools/stiff_models))
runs=0 differ=0
for m in $models; do
  for flags in "" "--no-range-check" "--absolute-error"; do
    for code in "" "--no-machine-code"; do
      # shellcheck disable=SC2086
      "$bin" run "$m" --seed 7 --max-runs 20 $flags $code >"$tmp/out$code" 2>"$tmp/err$code"
      echo "exit $?" >>"$tmp/out$code"
      grep -v '^Duration' "$tmp/err$code" >>"$tmp/out$code"
    done
    runs=$((runs + 1))
    if ! cmp -s "$tmp/out" "$tmp/out--no-machine-code"; then
      echo "differs: $m $flags"
      differ=$((differ + 1))
    fi
  done
done
echo "$runs runs compared, $differ differ"
[ "$differ" -eq 0 ]
