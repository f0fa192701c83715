#!/usr/bin/env bash
# Records the state dump and the log of every authored level script (and of the front end) at a few
# frame counts, headless with seed 1, so two builds can be compared bit for bit:
#
#   bench/state_dumps.sh build/game/game /tmp/dumps-before     # on the old build
#   bench/state_dumps.sh build/game/game /tmp/dumps-after      # on the new build
#   diff -r /tmp/dumps-before /tmp/dumps-after && echo identical
#
# With a third argument (a folder recorded earlier) it compares at once and fails on any difference.
# A change to the engine's frame (start queue, update lists, handles) must leave every file identical.
set -euo pipefail
game=${1:?usage: state_dumps.sh GAME_EXE OUT_DIR [COMPARE_WITH_DIR]}
out=${2:?usage: state_dumps.sh GAME_EXE OUT_DIR [COMPARE_WITH_DIR]}
against=${3:-}
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

run() {  # name, frames, extra arguments...
    local name=$1 frames=$2
    shift 2
    rm -rf "$data"/*
    "$game" --headless --seed 1 --frames "$frames" --data-dir "$data" --state-out "$out/$name.f$frames.json" "$@" \
        2>"$out/$name.f$frames.log" || echo "exit $?" >>"$out/$name.f$frames.log"
    # The wall clock (the first-touch date, a remote fetch time) is the one thing that differs between runs.
    sed -E -i 's/[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}:[0-9]{2}/<wall clock>/g' "$out/$name.f$frames.json" "$out/$name.f$frames.log"
}

for script in "$root"/tests/levels/*/Level*.input.json; do
    hero=$(basename "$(dirname "$script")")
    n=$(basename "$script" .input.json)
    n=${n#Level}
    for frames in 30 120 400 1500; do
        run "$hero-$n" "$frames" --level "$hero:$n" --input "$script"
    done
done
# The front end: the loading screen, then the home screen.
for frames in 60 300 900; do run home "$frames"; done

if [[ -n "$against" ]]; then
    diff -r "$against" "$out"
    echo "state dumps identical: $(ls "$out" | wc -l) files"
fi
