#!/usr/bin/env bash
# Runs one benchmark program of two builds in turn, several rounds, and prints each
# benchmark's median time in both and the ratio new/old: before and after measured in one
# run on one machine under the same load.
#
#   bench/compare_builds.sh OLD_BUILD NEW_BUILD PROGRAM [ROUNDS] [benchmark options...]
#   bench/compare_builds.sh /tmp/old/build-rel build-rel bench_render 5 --benchmark_filter=Frame
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '2,7p' "$0" >&2
  exit 2
fi
old=$1 new=$2 program=$3
rounds=${4:-5}
shift $(( $# < 4 ? $# : 4 ))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for build in "$old" "$new"; do
  [ -x "$build/bin/$program" ] || { echo "compare_builds: no $build/bin/$program" >&2; exit 2; }
done
for round in $(seq "$rounds"); do
  for side in old new; do
    build=$old
    [ $side = new ] && build=$new
    "$build/bin/$program" --benchmark_format=json --benchmark_out_format=json \
      --benchmark_out="$out/$side-$round.json" "$@" >/dev/null
  done
done
python3 - "$out" "$rounds" <<'EOF'
import json, statistics, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
times = {"old": {}, "new": {}}
order = []
for side in times:
    for r in range(1, rounds + 1):
        for b in json.load(open(f"{folder}/{side}-{r}.json"))["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration":
                continue
            name = b["name"]
            if name not in order:
                order.append(name)
            times[side].setdefault(name, []).append((b["real_time"], b["time_unit"]))
print(f"{'benchmark':60} {'old':>12} {'new':>12} {'new/old':>8}")
for name in order:
    if name not in times["old"] or name not in times["new"]:
        continue
    old = statistics.median(t for t, _ in times["old"][name])
    new = statistics.median(t for t, _ in times["new"][name])
    unit = times["new"][name][0][1]
    print(f"{name:60} {old:10.2f}{unit:>2} {new:10.2f}{unit:>2} {new / old:8.3f}")
EOF
