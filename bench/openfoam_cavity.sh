#!/usr/bin/env bash
# The peer beside fluvane's cavity step: icoFoam (Debian package openfoam) on
# its own 200 x 200 x 1 lid-driven cavity at Re 100 (nu 0.01, lid speed 1,
# dt 0.005), 20 steps, its time per step printed beside fluvane's
# BM_CavityStep from the flow benchmark given as the first argument.
# Usage: openfoam_cavity.sh <flow_bench program>
set -euo pipefail
if ! command -v icoFoam >/dev/null || ! command -v blockMesh >/dev/null; then
  echo "peer absent: skipped"
  exit 0
fi
CASE="$(mktemp -d)"
trap 'rm -rf "$CASE"' EXIT
mkdir -p "$CASE/system" "$CASE/constant" "$CASE/0"
header() {
  printf 'FoamFile { version 2.0; format ascii; class %s; object %s; }\n' "$1" "$2"
}
{
  header dictionary blockMeshDict
  cat <<'END'
convertToMeters 1;
vertices ((0 0 0) (1 0 0) (1 1 0) (0 1 0) (0 0 0.005) (1 0 0.005) (1 1 0.005) (0 1 0.005));
blocks (hex (0 1 2 3 4 5 6 7) (200 200 1) simpleGrading (1 1 1));
boundary (
  lid { type wall; faces ((3 7 6 2)); }
  walls { type wall; faces ((0 4 7 3) (2 6 5 1) (1 5 4 0)); }
  frontAndBack { type empty; faces ((0 3 2 1) (4 5 6 7)); }
);
END
} >"$CASE/system/blockMeshDict"
{
  header dictionary controlDict
  cat <<'END'
application icoFoam; startFrom startTime; startTime 0; stopAt endTime; endTime 0.1; deltaT 0.005;
writeControl timeStep; writeInterval 1000; purgeWrite 0; writeFormat ascii; writePrecision 6;
writeCompression off; timeFormat general; timePrecision 6; runTimeModifiable false;
END
} >"$CASE/system/controlDict"
{
  header dictionary fvSchemes
  cat <<'END'
ddtSchemes { default Euler; } gradSchemes { default Gauss linear; grad(p) Gauss linear; }
divSchemes { default none; div(phi,U) Gauss linear; } laplacianSchemes { default Gauss linear orthogonal; }
interpolationSchemes { default linear; } snGradSchemes { default orthogonal; }
END
} >"$CASE/system/fvSchemes"
{
  header dictionary fvSolution
  cat <<'END'
solvers { p { solver PCG; preconditioner DIC; tolerance 1e-06; relTol 0.05; }
  pFinal { $p; relTol 0; } U { solver smoothSolver; smoother symGaussSeidel; tolerance 1e-05; relTol 0; } }
PISO { nCorrectors 2; nNonOrthogonalCorrectors 0; pRefCell 0; pRefValue 0; }
END
} >"$CASE/system/fvSolution"
{
  header dictionary transportProperties
  echo "nu [0 2 -1 0 0 0 0] 0.01;"
} >"$CASE/constant/transportProperties"
{
  header volVectorField U
  cat <<'END'
dimensions [0 1 -1 0 0 0 0]; internalField uniform (0 0 0);
boundaryField { lid { type fixedValue; value uniform (1 0 0); } walls { type noSlip; } frontAndBack { type empty; } }
END
} >"$CASE/0/U"
{
  header volScalarField p
  cat <<'END'
dimensions [0 2 -2 0 0 0 0]; internalField uniform 0;
boundaryField { lid { type zeroGradient; } walls { type zeroGradient; } frontAndBack { type empty; } }
END
} >"$CASE/0/p"
(cd "$CASE" && blockMesh >blockMesh.log 2>&1 && icoFoam >icoFoam.log 2>&1)
peer=$(awk '/^ExecutionTime/ { t = $3 } END { printf "%.1f", t / 20 * 1000 }' "$CASE/icoFoam.log")
ours="n/a"
if [ $# -ge 1 ] && [ -x "$1" ]; then
  ours=$("$1" --benchmark_filter=BM_CavityStep --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_CavityStep/ { printf "%.1f", $3 }')
fi
echo "cavity Re 100, 200 x 200, dt 0.005: fluvane ${ours} ms per step, icoFoam ${peer} ms per step"
