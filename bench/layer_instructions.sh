#!/usr/bin/env bash
# The physics layer's own instructions per 600 steps of physics_bench's peer scene (the real frame
# through our layer, less what Bullet itself runs: the steps and the probe's ray), counted by
# callgrind, so two builds compare exactly whatever the machine's load:
#
#   bench/layer_instructions.sh build/bench/physics_bench
#
# Needs valgrind (apt-get install valgrind). Takes about a minute.
set -euo pipefail
bench=${1:?usage: layer_instructions.sh PHYSICS_BENCH_EXE}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --benchmark_filter='BM_OurLayer$' \
    --benchmark_min_time=0.001 >/dev/null 2>&1
callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | awk '
    function n(s) { gsub(",", "", s); return s + 0 }
    /:engine::App::Frame\(double\)/ && !frame { frame = n($1) }
    /:btDiscreteDynamicsWorld::stepSimulation\(/ && !step { step = n($1) }
    /:btCollisionWorld::rayTest\(/ && !ray { ray = n($1) }
    END {
        if (!frame || !step) { print "no frame or step found in the profile"; exit 1 }
        printf "frames %.1f M, Bullet steps %.1f M, rays %.1f M: the layer %.1f M instructions per 600 steps\n",
               frame / 1e6, step / 1e6, ray / 1e6, (frame - step - ray) / 1e6
    }'
