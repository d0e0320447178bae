#!/usr/bin/env bash
# The difficulty table: every player model (washer --player) plays every level of the level
# list, in the list's order, with ten seeds each, headless at full speed as parallel processes
# (JOBS, one per core by default). Each run gives a player TRIES attempts (10 by default) at
# one level file; docs/difficulty.md gets, per level and model, how many of the ten win it and
# their median tries to the first win, how many win on the first try, and the attempts that
# did not end (given up after two minutes). A report, not a gate.
#   BUILD=build JOBS=8 scripts/difficulty.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
tries=${TRIES:-10}
seeds=${SEEDS:-10}
out=${OUT:-docs/difficulty.md}
if [[ ! -x "$build/bin/washer" ]]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" --target washer >/dev/null
washer=$(realpath "$build/bin/washer")

# The models as the refusal of an unknown one lists them.
models=$({ "$washer" --headless --autoplay 1 --player '?' 2>&1 || true; } |
  sed -n 's/.*the models are //p' | tr -d ',')
levels=$(python3 - <<'PY'
import json
scene = json.load(open("assets/scenes/Game.json"))
def find(node):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "levelPrefabs":
                return value
            found = find(value)
            if found:
                return found
    elif isinstance(node, list):
        for item in node:
            found = find(item)
            if found:
                return found
    return None
print(" ".join(name.split("/")[-1] for name in find(scene)))
PY
)
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT

play() {  # model level seed
  local dir="$runs/$1-$2-$3"
  mkdir -p "$dir"
  "$washer" --headless --autoplay "$tries" --player "$1" --seed "$3" --mute --reset-progress \
    --level "assets/levels/$2.json" --data-dir "$dir/data" >"$dir/out.txt" 2>&1 || true
  grep -E '^autoplay: .* won [0-9]+ times in' "$dir/out.txt" | tail -1 >"$dir/line" || true
  rm -rf "$dir/data"
}
export -f play
export washer runs tries
SECONDS=0
for model in $models; do
  for level in $levels; do
    for seed in $(seq 1 "$seeds"); do echo "$model $level $seed"; done
  done
done | xargs -P "$jobs" -L 1 bash -c 'play "$@"' _
echo "difficulty: $(ls "$runs" | wc -l) runs in ${SECONDS} s"

python3 - "$runs" "$out" "$tries" "$seeds" "$models" "$levels" <<'PY'
import os, re, statistics, sys
runs, out, tries, seeds = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
models, levels = sys.argv[5].split(), sys.argv[6].split()
line = re.compile(r"won (\d+) times in (\d+) attempts \((?:first on try (\d+)|never won)\); (\d+) given up")
rows = {}
broken = []
for model in models:
    for level in levels:
        firsts, unended, played = [], 0, 0
        for seed in range(1, seeds + 1):
            path = os.path.join(runs, f"{model}-{level}-{seed}", "line")
            text = open(path).read() if os.path.exists(path) else ""
            found = line.search(text)
            if not found:
                broken.append(f"{model} {level} seed {seed}")
                continue
            played += int(found.group(2))
            unended += int(found.group(4))
            if found.group(3):
                firsts.append(int(found.group(3)))
        rows[model, level] = (firsts, unended, played)

def cell(model, level):
    firsts, _, _ = rows[model, level]
    if not firsts:
        return f"0/{seeds}"
    return f"{len(firsts)}/{seeds} · {statistics.median(firsts):g}"

with open(out, "w") as doc:
    doc.write("# Difficulty\n\n")
    doc.write("Written by `scripts/difficulty.sh`; do not edit. Every player model "
              f"(`washer --headless --autoplay {tries} --player MODEL --seed S --level FILE`) "
              f"plays each level of the list {seeds} times, seeds 1 to {seeds}, with up to "
              f"{tries} tries each.\n\n")
    doc.write("Models: `perfect` looks ahead through the physics; `eager`, `steady` and "
              "`hesitant` tap a rhythm with pauses of 0.4–0.9 s, 0.85–1.15 s and 0.6–1.2 s; "
              "`reactive` taps 180–300 ms after it sees the machine land or a saw or spikes "
              "within 2.5 units ahead (again in the air while one is still ahead), and misses "
              "about one in eight.\n\n")
    doc.write(f"## Players who win, out of {seeds} · their median tries to the first win\n\n")
    doc.write("| # | level | " + " | ".join(models) + " |\n")
    doc.write("|---|---|" + "---|" * len(models) + "\n")
    for number, level in enumerate(levels, 1):
        doc.write(f"| {number} | {level} | " + " | ".join(cell(m, level) for m in models) + " |\n")
    doc.write(f"\n## Players who win on the first try, out of {seeds}\n\n")
    doc.write("| # | level | " + " | ".join(models) + " |\n")
    doc.write("|---|---|" + "---|" * len(models) + "\n")
    for number, level in enumerate(levels, 1):
        doc.write(f"| {number} | {level} | " +
                  " | ".join(str(rows[m, level][0].count(1)) for m in models) + " |\n")
    doc.write("\n## Attempts that did not end (given up after two minutes)\n\n")
    doc.write("| # | level | " + " | ".join(models) + " |\n")
    doc.write("|---|---|" + "---|" * len(models) + "\n")
    for number, level in enumerate(levels, 1):
        doc.write(f"| {number} | {level} | " +
                  " | ".join(str(rows[m, level][1]) for m in models) + " |\n")
    doc.write("| | all, of the attempts played | " + " | ".join(
        f"{sum(rows[m, l][1] for l in levels)} of {sum(rows[m, l][2] for l in levels)}"
        for m in models) + " |\n")
    if broken:
        doc.write("\n## Runs that gave no result\n\n")
        for run in broken:
            doc.write(f"- {run}\n")
print(f"difficulty: wrote {out}" + (f"; {len(broken)} runs gave no result" if broken else ""))
PY
