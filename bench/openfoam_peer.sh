#!/usr/bin/env bash
# fluvane beside OpenFOAM (Debian package openfoam) on the same flows:
#  1. the lid-driven cavity at Re 100 from rest, Courant number 0.5, on
#     n x n nodes of linear triangles (examples/fluvane/cavity/cavity.py n)
#     against icoFoam on (n - 1)^2 cells (PISO, two correctors, PCG/DIC
#     pressure 1e-6, symmetric Gauss-Seidel velocity 1e-5): milliseconds per
#     step, serial, and, where mpirun runs, icoFoam decomposed over 8
#     processes against fluvane on 8 threads;
#  2. the body in a channel (examples/fluvane/bodychannel, when present) to a
#     steady state against simpleFoam on the same triangles extruded one layer;
#  3. the same channel at Re 100 (vortex shedding) at the equal time step
#     0.001 s against pimpleFoam (PISO, two correctors, backward, GAMG):
#     milliseconds per step on 1 and PARALLEL threads and processes.
# Times are wall clock (CLOCK=cpu: user and system CPU time of the run and
# its processes, steadier on a loaded machine), medians of REPEATS runs
# (default 3). The time of one step is (T(steps) - T(1)) / (steps - 1), so
# reading and start-up cancel.
# RUNS picks the parts (default "serial parallel body shedding"): "serial"
# the cavity on one thread and one process, "parallel" on PARALLEL threads
# (default 8) and processes, "body" the body in a channel on 1 and PARALLEL
# threads, "shedding" the channel at Re 100 (SHEDDING_STEPS steps, default
# 100, from fluvane's start field and pimpleFoam's rest).
# fluvane's threads sleep when idle unless OMP_WAIT_POLICY is set.
# Usage: [RUNS=...] openfoam_peer.sh <fluvane program> [sizes...]   (default 41 81 161 321)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v icoFoam >/dev/null || ! command -v blockMesh >/dev/null; then
  echo "peer absent: skipped"
  exit 0
fi
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: openfoam_peer.sh <fluvane program> [sizes...]" >&2
  exit 1
fi
FLUVANE="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(41 81 161 321)
REPEATS=${REPEATS:-3}
PARALLEL=${PARALLEL:-8}
RUNS=" ${RUNS:-serial parallel body shedding} "
runs() { [[ "$RUNS" == *" $1 "* ]]; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# Debian's OpenFOAM finds its etc folder through WM_PROJECT_DIR.
if [ -z "${WM_PROJECT_DIR:-}" ] && [ -d /usr/share/openfoam/etc ]; then
  export WM_PROJECT_DIR=/usr/share/openfoam
fi
MPIRUN=""
if { runs parallel || runs shedding; } && command -v mpirun >/dev/null && command -v decomposePar >/dev/null; then
  MPIRUN="mpirun --allow-run-as-root --oversubscribe -np $PARALLEL"
fi

per_step() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { print (b - a) * 1000 / (s - 1) }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { date +%s.%N; }
# Steps per size: about the same work at every size.
steps_for() { case "$1" in 41) echo 60 ;; 81) echo 30 ;; 161) echo 12 ;; *) echo 6 ;; esac; }

# time of a command in its folder, seconds
timed() {
  local dir="$1"; shift
  if [ "${CLOCK:-wall}" = cpu ]; then
    (cd "$dir" && /usr/bin/time -f '%U %S' -o time.txt "$@" >run.log 2>&1)
    awk '{ print $1 + $2 }' "$dir/time.txt"
    return
  fi
  local t0 t1
  t0=$(seconds)
  (cd "$dir" && "$@" >run.log 2>&1)
  t1=$(seconds)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

# ---------------------------------------------------------------- fluvane
# fluvane_step <n> <steps> <threads>: ms per step, one run
fluvane_step() {
  local n="$1" steps="$2" threads="$3" dir="$WORK/fluvane-$1"
  mkdir -p "$dir"
  if [ ! -f "$dir/base.dat" ]; then
    python3 "$ROOT/examples/fluvane/cavity/cavity.py" "$n" >"$dir/base.dat"
    local dt
    dt=$(awk -v n="$n" 'BEGIN { printf "%.10g", 0.5 / (n - 1) }')
    for s in 1 "$steps"; do
      sed -e "s/Number_of_Steps 300 Time_Increment \"0.1\"/Number_of_Steps $s Time_Increment \"$dt\"/" \
        -e "s/OutPut_Step 300/OutPut_Step $s/" "$dir/base.dat" >"$dir/c$s.dat"
    done
  fi
  local one many
  one=$(OMP_NUM_THREADS=$threads timed "$dir" "$FLUVANE" -2D -name c1.dat -no_timetable)
  many=$(OMP_NUM_THREADS=$threads timed "$dir" "$FLUVANE" -2D -name "c$steps.dat" -no_timetable)
  per_step "$one" "$many" "$steps"
}

# ---------------------------------------------------------------- icoFoam
header() { printf 'FoamFile { version 2.0; format ascii; class %s; object %s; }\n' "$1" "$2"; }

# transient_control <dir> <application> <dt> <steps>: system/controlDict
transient_control() {
  {
    header dictionary controlDict
    cat <<END
application $2; startFrom startTime; startTime 0; stopAt endTime;
endTime $(awk -v d="$3" -v s="$4" 'BEGIN { printf "%.10g", d * s }'); deltaT $3;
writeControl timeStep; writeInterval 100000; purgeWrite 0; writeFormat ascii; writePrecision 6;
writeCompression off; timeFormat general; timePrecision 8; runTimeModifiable false;
END
  } >"$1/system/controlDict"
}

# ico_case <dir> <cells> <steps>
ico_case() {
  local dir="$1" cells="$2" steps="$3" dt
  dt=$(awk -v c="$cells" 'BEGIN { printf "%.10g", 0.5 / c }')
  mkdir -p "$dir/system" "$dir/constant" "$dir/0"
  {
    header dictionary blockMeshDict
    cat <<END
convertToMeters 1;
vertices ((0 0 0) (1 0 0) (1 1 0) (0 1 0) (0 0 0.01) (1 0 0.01) (1 1 0.01) (0 1 0.01));
blocks (hex (0 1 2 3 4 5 6 7) ($cells $cells 1) simpleGrading (1 1 1));
boundary (
  lid { type wall; faces ((3 7 6 2)); }
  walls { type wall; faces ((0 4 7 3) (2 6 5 1) (1 5 4 0)); }
  frontAndBack { type empty; faces ((0 3 2 1) (4 5 6 7)); }
);
END
  } >"$dir/system/blockMeshDict"
  transient_control "$dir" icoFoam "$dt" "$steps"
  {
    header dictionary fvSchemes
    cat <<'END'
ddtSchemes { default Euler; } gradSchemes { default Gauss linear; grad(p) Gauss linear; }
divSchemes { default none; div(phi,U) Gauss linear; } laplacianSchemes { default Gauss linear orthogonal; }
interpolationSchemes { default linear; } snGradSchemes { default orthogonal; }
END
  } >"$dir/system/fvSchemes"
  {
    header dictionary fvSolution
    cat <<'END'
solvers { p { solver PCG; preconditioner DIC; tolerance 1e-06; relTol 0.05; }
  pFinal { $p; relTol 0; } U { solver smoothSolver; smoother symGaussSeidel; tolerance 1e-05; relTol 0; } }
PISO { nCorrectors 2; nNonOrthogonalCorrectors 0; pRefCell 0; pRefValue 0; }
END
  } >"$dir/system/fvSolution"
  {
    header dictionary decomposeParDict
    # Blocks of the square, a x b = PARALLEL with a the largest divisor up
    # to its square root (Debian's OpenFOAM has no scotch decomposition).
    local a=1 k
    for ((k = 1; k * k <= PARALLEL; k++)); do ((PARALLEL % k == 0)) && a=$k; done
    echo "numberOfSubdomains $PARALLEL; method simple; simpleCoeffs { n ($((PARALLEL / a)) $a 1); }"
  } >"$dir/system/decomposeParDict"
  {
    header dictionary transportProperties
    echo "nu [0 2 -1 0 0 0 0] 0.01;"
  } >"$dir/constant/transportProperties"
  {
    header volVectorField U
    cat <<'END'
dimensions [0 1 -1 0 0 0 0]; internalField uniform (0 0 0);
boundaryField { lid { type fixedValue; value uniform (1 0 0); } walls { type noSlip; } frontAndBack { type empty; } }
END
  } >"$dir/0/U"
  {
    header volScalarField p
    cat <<'END'
dimensions [0 2 -2 0 0 0 0]; internalField uniform 0;
boundaryField { lid { type zeroGradient; } walls { type zeroGradient; } frontAndBack { type empty; } }
END
  } >"$dir/0/p"
  (cd "$dir" && blockMesh >blockMesh.log 2>&1)
}

# foam_run <dir> <parallel 0/1> <application>: wall time of one run from
# its start fields, seconds
foam_run() {
  rm -rf "$1"/processor*/[1-9]* "$1"/processor*/0.*[0-9] "$1"/[1-9]* "$1"/0.*[0-9]
  if [ "$2" = 0 ]; then
    timed "$1" "$3"
  else
    timed "$1" $MPIRUN "$3" -parallel
  fi
}
ico_run() { foam_run "$1" "$2" icoFoam; }

# ico_step <n> <steps> <parallel 0/1>: ms per step, one run of each length
ico_step() {
  local n="$1" steps="$2" parallel="$3" one many
  for s in 1 "$steps"; do
    local dir="$WORK/ico-$n-$parallel-$s"
    if [ ! -d "$dir" ]; then
      ico_case "$dir" $((n - 1)) "$s"
      if [ "$parallel" = 1 ] && ! (cd "$dir" && decomposePar -force >decompose.log 2>&1); then
        echo "decomposePar failed: $dir/decompose.log" >&2
        exit 1
      fi
    fi
  done
  one=$(ico_run "$WORK/ico-$n-$parallel-1" "$parallel")
  many=$(ico_run "$WORK/ico-$n-$parallel-$steps" "$parallel")
  per_step "$one" "$many" "$steps"
}

repeat() {
  for _ in $(seq "$REPEATS"); do "$@"; done | median
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cavity_table() {
  echo "Lid-driven cavity, Re 100, Courant number 0.5 from rest; ms per step, medians of $REPEATS"
  printf '%6s %8s' n nodes
  runs serial && printf ' %12s %12s %7s' fluvane icoFoam ratio
  runs parallel && printf ' %14s' "fluvane ${PARALLEL}t"
  runs parallel && [ -n "$MPIRUN" ] && printf ' %14s %7s' "icoFoam ${PARALLEL}p" ratio
  printf '\n'
  local n steps ours peer
  for n in "${SIZES[@]}"; do
    steps=$(steps_for "$n")
    printf '%6d %8d' "$n" $((n * n))
    if runs serial; then
      ours=$(repeat fluvane_step "$n" "$steps" 1)
      peer=$(repeat ico_step "$n" "$steps" 0)
      printf ' %12.1f %12.1f %7s' "$ours" "$peer" "$(ratio "$ours" "$peer")"
    fi
    if runs parallel; then
      ours=$(repeat fluvane_step "$n" "$steps" "$PARALLEL")
      printf ' %14.1f' "$ours"
    fi
    if runs parallel && [ -n "$MPIRUN" ]; then
      peer=$(repeat ico_step "$n" "$steps" 1)
      printf ' %14.1f %7s' "$peer" "$(ratio "$ours" "$peer")"
    fi
    printf '\n'
  done
  if runs parallel && [ -z "$MPIRUN" ]; then
    echo "mpirun absent: decomposed runs skipped"
  fi
}
if runs serial || runs parallel; then
  cavity_table
fi

# ---------------------------------------------------------------- body in a channel
# fluvane on the steady body in a channel (level 2, about 18k nodes): the step
# from which the drag (the first force column of ".for") stays within 0.1 %
# of its last value, found by one full run, and the time of runs that stop at
# that step (the early steps cost more than the late ones, so a share of the
# full run's time would not be the time to reach it).
BODY="$ROOT/examples/fluvane/bodychannel/bodychannel.py"
runs body || runs shedding || exit 0
if [ ! -f "$BODY" ] || ! command -v gmsh >/dev/null; then
  echo "body in a channel: example or gmsh absent: skipped"
  exit 0
fi
# body_run <threads> [steps]: seconds of one run of the example, or of one
# that stops after the given number of steps (in its own folder).
body_run() {
  local threads="$1" dir="$WORK/body-$1${2:+-$2}"
  mkdir -p "$dir"
  if [ ! -f "$dir/body.dat" ]; then
    [ -f "$WORK/body.dat" ] || python3 "$BODY" 2 >"$WORK/body.dat"
    if [ -n "${2:-}" ]; then
      sed -E "s/Number_of_Steps [0-9]+/Number_of_Steps $2/; s/OutPut_Step [0-9]+/OutPut_Step $2/" \
        "$WORK/body.dat" >"$dir/body.dat"
    else
      cp "$WORK/body.dat" "$dir/body.dat"
    fi
  fi
  OMP_NUM_THREADS=$threads timed "$dir" "$FLUVANE" -2D -name body.dat -no_timetable
}
body_steady_step() {
  awk -F'\t' 'NF > 2 { d[++k] = $3 } END {
    for (i = k; i > 0 && (d[i] - d[k]) ^ 2 <= (1e-3 * d[k]) ^ 2; --i) s = i
    print s, k }' "$WORK/body-$1/body.dat.for"
}
# laminar_properties <dir>: the channel's fluid (nu 0.001), laminar
laminar_properties() {
  {
    header dictionary transportProperties
    echo "transportModel Newtonian; nu [0 2 -1 0 0 0 0] 0.001;"
  } >"$1/constant/transportProperties"
  {
    header dictionary turbulenceProperties
    echo "simulationType laminar;"
  } >"$1/constant/turbulenceProperties"
}
# simpleFoam on the same triangles extruded one layer (bench/foamprism.py):
# SIMPLE, GAMG pressure, to the iteration from which the drag coefficient
# stays within 0.1 % of its last value.
simple_case() {
  local dir="$1"
  python3 "$ROOT/bench/foamprism.py" "$2" "$dir" 0.3
  mkdir -p "$dir/system" "$dir/constant"
  {
    header dictionary controlDict
    cat <<'END'
application simpleFoam; startFrom startTime; startTime 0; stopAt endTime; endTime 2000; deltaT 1;
writeControl timeStep; writeInterval 100000; purgeWrite 0; writeFormat ascii; writePrecision 8;
writeCompression off; timeFormat general; timePrecision 6; runTimeModifiable false;
functions { drag { type forceCoeffs; libs ("libforces.so"); patches (body); rho rhoInf; rhoInf 1;
  CofR (0.2 0.2 0); liftDir (0 1 0); dragDir (1 0 0); pitchAxis (0 0 1); magUInf 0.2; lRef 0.1;
  Aref 0.001; writeControl timeStep; writeInterval 1; } }
END
  } >"$dir/system/controlDict"
  {
    header dictionary fvSchemes
    cat <<'END'
ddtSchemes { default steadyState; } gradSchemes { default Gauss linear; }
divSchemes { default none; div(phi,U) bounded Gauss linearUpwind grad(U);
  div((nuEff*dev2(T(grad(U))))) Gauss linear; }
laplacianSchemes { default Gauss linear corrected; } interpolationSchemes { default linear; }
snGradSchemes { default corrected; }
END
  } >"$dir/system/fvSchemes"
  {
    header dictionary fvSolution
    cat <<'END'
solvers { p { solver GAMG; smoother GaussSeidel; tolerance 1e-8; relTol 0.05; }
  U { solver smoothSolver; smoother symGaussSeidel; tolerance 1e-9; relTol 0.1; } }
SIMPLE { nNonOrthogonalCorrectors 0; consistent yes; residualControl { p 1e-7; U 1e-8; } }
relaxationFactors { equations { U 0.9; } }
END
  } >"$dir/system/fvSolution"
  laminar_properties "$dir"
}
# simple_run <case> [iterations]: seconds of one run, to the end or to the
# given iteration.
simple_run() {
  rm -rf "$1"/[1-9]* "$1/postProcessing"
  sed -i -E "s/endTime [0-9]+;/endTime ${2:-2000};/" "$1/system/controlDict"
  timed "$1" simpleFoam
}
# The iteration from which Cd stays within 0.1 % of its last value, and the last.
simple_steady_step() {
  awk '/^# *Time/ { for (i = 1; i <= NF; ++i) if ($i == "Cd") c = i - 1 } !/^#/ { d[++k] = $c } END {
    for (i = k; i > 0 && (d[i] - d[k]) ^ 2 <= (1e-3 * d[k]) ^ 2; --i) s = i
    print s, k }' "$(find "$1/postProcessing" -name 'coefficient.dat' -o -name 'forceCoeffs.dat' | head -1)"
}

shedding_table() {
  # fluvane: the periodic case at dt 0.001 s, 1 step and SHEDDING_STEPS.
  local steps=${SHEDDING_STEPS:-100} s dir
  for s in 1 "$steps"; do
    dir="$WORK/shed-$s"
    mkdir -p "$dir"
    [ -f "$WORK/shed.dat" ] || python3 "$BODY" 2 periodic >"$WORK/shed.dat"
    sed -E "s/Number_of_Steps [0-9]+ Time_Increment \"[0-9.]+\"/Number_of_Steps $s Time_Increment \"0.001\"/;
      s/OutPut_Step [0-9]+/OutPut_Step $s/" "$WORK/shed.dat" >"$dir/shed.dat"
  done
  shed_step() {
    local one many
    one=$(OMP_NUM_THREADS=$1 timed "$WORK/shed-1" "$FLUVANE" -2D -name shed.dat -no_timetable)
    many=$(OMP_NUM_THREADS=$1 timed "$WORK/shed-$steps" "$FLUVANE" -2D -name shed.dat -no_timetable)
    per_step "$one" "$many" "$steps"
  }
  # pimpleFoam on the same triangles extruded one layer, 1 step and SHEDDING_STEPS.
  for s in 1 "$steps"; do
    pimple_case "$WORK/pimple-$s" "$s"
  done
  pimple_step() {
    local one many
    one=$(pimple_run "$WORK/pimple-1" "$1")
    many=$(pimple_run "$WORK/pimple-$steps" "$1")
    per_step "$one" "$many" "$steps"
  }
  echo
  echo "Channel at Re 100 (level 2), dt 0.001 s, $steps steps; ms per step, medians of $REPEATS"
  printf '%-10s %12s %12s %7s\n' run fluvane pimpleFoam ratio
  local ours peer
  ours=$(repeat shed_step 1)
  peer=$(repeat pimple_step 0)
  printf '%-10s %12.1f %12.1f %7s\n' "1" "$ours" "$peer" "$(ratio "$ours" "$peer")"
  ours=$(repeat shed_step "$PARALLEL")
  if [ -n "$MPIRUN" ]; then
    peer=$(repeat pimple_step 1)
    printf '%-10s %12.1f %12.1f %7s\n' "$PARALLEL" "$ours" "$peer" "$(ratio "$ours" "$peer")"
  else
    printf '%-10s %12.1f %12s\n' "$PARALLEL" "$ours" "-"
  fi
}
# pimple_case <dir> <steps>: PISO (one outer, two pressure correctors),
# backward in time, GAMG pressure; decomposed for PARALLEL processes.
pimple_case() {
  local dir="$1"
  [ -d "$dir/constant/polyMesh" ] && return
  python3 "$ROOT/bench/foamprism.py" "$WORK/shed.dat" "$dir" 1.5
  mkdir -p "$dir/system" "$dir/constant"
  transient_control "$dir" pimpleFoam 0.001 "$2"
  {
    header dictionary fvSchemes
    cat <<'END'
ddtSchemes { default backward; } gradSchemes { default Gauss linear; }
divSchemes { default none; div(phi,U) Gauss linear; div((nuEff*dev2(T(grad(U))))) Gauss linear; }
laplacianSchemes { default Gauss linear corrected; } interpolationSchemes { default linear; }
snGradSchemes { default corrected; }
END
  } >"$dir/system/fvSchemes"
  {
    header dictionary fvSolution
    cat <<'END'
solvers { p { solver GAMG; smoother GaussSeidel; tolerance 1e-6; relTol 0.01; }
  pFinal { $p; relTol 0; } "(U|UFinal)" { solver smoothSolver; smoother symGaussSeidel; tolerance 1e-6; relTol 0; } }
PIMPLE { nOuterCorrectors 1; nCorrectors 2; nNonOrthogonalCorrectors 0; }
END
  } >"$dir/system/fvSolution"
  {
    header dictionary decomposeParDict
    echo "numberOfSubdomains $PARALLEL; method simple; simpleCoeffs { n ($PARALLEL 1 1); }"
  } >"$dir/system/decomposeParDict"
  laminar_properties "$dir"
  if [ -n "$MPIRUN" ] && ! (cd "$dir" && decomposePar -force >decompose.log 2>&1); then
    echo "decomposePar failed: $dir/decompose.log" >&2
    exit 1
  fi
}
pimple_run() { foam_run "$1" "$2" pimpleFoam; }
if runs shedding; then
  if command -v pimpleFoam >/dev/null; then
    shedding_table
  else
    echo "pimpleFoam absent: the channel at Re 100 skipped"
  fi
fi
runs body || exit 0

echo
echo "Body in a channel (Re 20, level 2), to a steady drag (within 0.1 % of the last);"
echo "the full run once, the runs to the steady step: medians of $REPEATS"
printf '%-14s %10s %12s %12s %16s\n' run steps "steady at" "s per run" "s to steady"
for threads in 1 "$PARALLEL"; do
  total=$(body_run "$threads")
  read -r steady steps < <(body_steady_step "$threads")
  printf '%-14s %10d %12d %12.1f %16.1f\n' "fluvane ${threads}t" "$steps" "$steady" "$total" \
    "$(repeat body_run "$threads" "$steady")"
done
if command -v simpleFoam >/dev/null; then
  simple_case "$WORK/simple" "$WORK/body.dat"
  total=$(simple_run "$WORK/simple")
  read -r steady steps < <(simple_steady_step "$WORK/simple")
  printf '%-14s %10d %12d %12.1f %16.1f\n' "simpleFoam" "$steps" "$steady" "$total" \
    "$(repeat simple_run "$WORK/simple" "$steady")"
fi
