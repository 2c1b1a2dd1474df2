#!/usr/bin/env bash
# Writes what a zorvek binary does with every model and formula the repository
# holds (examples, benchmark models, fuzz seeds, test data) into one folder, so
# that two builds can be compared with `diff -r` when code is restructured.
# Usage: tools/behaviour_snapshot.sh ZORVEK_BINARY OUT_DIR
set -uo pipefail
bin=$(realpath "$1")
out=$2
cd "$(dirname "$0")/.."
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

models=$({ ls examples/*.MOD bench/models/*.MOD tests/fuzz/model_file/* 2>/dev/null;
           find tests/data -name '*.MOD' | sort; } | grep -vxFf <(grep -v '^#' tools/stiff_models))
for m in $models; do
  name=$(echo "$m" | tr '/' '_')
  {
    echo "== check"; "$bin" check "$m" 2>&1; echo "exit $?"
    for flags in "" "--no-range-check" "--absolute-error" "--classic-integration --classic-end-time"; do
      echo "== run $flags"
      # shellcheck disable=SC2086
      "$bin" run "$m" --seed 7 --max-runs 20 $flags 2>"$tmp/err"; echo "exit $?"
      grep -v '^Duration' "$tmp/err"
    done
    echo "== report"; "$bin" report "$m" "$tmp/r.DOC" 2>&1; echo "exit $?"
    [ -f "$tmp/r.DOC" ] && cat "$tmp/r.DOC" && rm -f "$tmp/r.DOC"
    for fmt in excel ascii mdf; do
      echo "== $fmt"; "$bin" run "$m" --seed 7 --max-runs 20 --format "$fmt" 2>/dev/null; echo "exit $?"
    done
  } >"$out/$name.txt" 2>&1
done

for f in tests/fuzz/formula/* tests/fuzz/equation/*; do
  name=$(echo "$f" | tr '/' '_')
  text=$(head -c 300 "$f")
  {
    echo "== formula"; "$bin" formula "$text" 2>&1; echo "exit $?"
    echo "== eval"; "$bin" eval "$text" x=1.5 y=-2 a=0.3 2>&1; echo "exit $?"
  } >"$out/$name.txt" 2>&1
done
echo "snapshot of $(ls "$out" | wc -l) inputs in $out"
