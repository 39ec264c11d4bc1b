#!/usr/bin/env python3
"""Writes a data file of the steady wave train behind a circular cylinder
under a free surface, on gmsh triangles.

The channel is x in [-4, 12], y in [-4, 0], the still water line y = 0 a
transpiration free surface "Top" (its last 3.5 m a damping zone), the
cylinder of radius a = 0.2 centred at depth f = 1 below it (x = 0), a slip
wall ("InvisWall"). Uniform inflow U = 1.566 m/s at x = -4 (F = U / sqrt(g f)
= 0.5), the bottom a slip wall, pressure 0 at the outlet; water with
nu = 1e-4 m2/s, Backward_Euler, dt 0.05 s.

Linear deep-water theory (Lamb, Hydrodynamics, art. 247; Havelock 1926):
behind the body a sinusoid of wavelength 2 pi U^2 / g = 1.5708 m and
amplitude A = 4 pi a^2 k exp(-k f) = 0.0368 m (k = g / U^2), none ahead; the
wave resistance rho g A^2 / 4 = 3.33 N/m.

Usage (needs gmsh on the PATH):
    python3 wavecylinder.py [surface_spacing] [steps] [lid] [fluid options] > wavecylinder.dat
The surface spacing defaults to 0.08 m (lambda / 20); 0.05 is lambda / 31.
"lid" writes the same mesh with a rigid lid (a slip wall) in place of the
free surface: the wave resistance is the cylinder's force less the lid's.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import data_file, element_set, fluid_set, gmsh_mesh, numbered, CYLINDER_IN_RECTANGLE  # noqa: E402

X0, X1, DEPTH = -4.0, 12.0, 4.0
CX, CY, RADIUS = 0.0, -1.0, 0.2
SPEED, NU, DAMPING = 1.566, 1e-4, 3.5

GEOMETRY = """
h = {size};
Point(1) = {{{x0}, -{depth}, 0, 0.4}}; Point(2) = {{{x1}, -{depth}, 0, 0.4}};
Point(3) = {{{x1}, 0, 0, h}}; Point(4) = {{{x0}, 0, 0, h}};
""" + CYLINDER_IN_RECTANGLE + """Transfinite Curve{{3}} = {cells} + 1;
Field[1] = Distance; Field[1].CurvesList = {{3}}; Field[1].NumPointsPerCurve = 400;
Field[2] = Threshold; Field[2].InField = 1; Field[2].SizeMin = h; Field[2].SizeMax = 0.4;
Field[2].DistMin = 0.3; Field[2].DistMax = 2.5;
Field[3] = Distance; Field[3].CurvesList = {{5, 6, 7, 8}}; Field[3].NumPointsPerCurve = 100;
Field[4] = Threshold; Field[4].InField = 3; Field[4].SizeMin = 0.03; Field[4].SizeMax = 0.4;
Field[4].DistMin = 0; Field[4].DistMax = 1.5;
Field[5] = Min; Field[5].FieldsList = {{2, 4}};
Background Field = 5;
Mesh.MeshSizeExtendFromBoundary = 0; Mesh.MeshSizeFromPoints = 0; Mesh.Algorithm = 6;
Physical Curve("Inlet") = {{4}}; Physical Curve("Outlet") = {{2}}; Physical Curve("Bottom") = {{1}};
Physical Curve("Top") = {{3}}; Physical Curve("Cylinder") = {{5, 6, 7, 8}};
Physical Surface("Fluid") = {{1}};
"""


def mesh(size):
    return gmsh_mesh(GEOMETRY.format(size=size, cells=round((X1 - X0) / size), x0=X0, x1=X1, depth=DEPTH, cx=CX,
                                     cy=CY, r=RADIUS), "wavecylinder")


def boundary(lines, lid):
    """Inflow U, slip bottom (v = 0; the lid too), pressure 0 at the outlet."""
    nodes_of = {name: sorted({n for s in segments for n in s}) for name, segments in lines.items()}
    inlet = set(nodes_of["Inlet"])
    slip = set(nodes_of["Bottom"]) | (set(nodes_of["Top"]) if lid else set())
    out = [f"Node {n} Velc {SPEED} 0 0;" for n in nodes_of["Inlet"]]
    out += [f"Node {n} Velc {SPEED} 0 0 Fix 0 1 0;" for n in sorted(slip - inlet)]
    out += [f"Node {n} Pres 0;" for n in nodes_of["Outlet"] if n not in slip]
    return out


def main():
    size = float(sys.argv[1]) if len(sys.argv) > 1 else 0.08
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 600
    lid = len(sys.argv) > 3 and sys.argv[3] == "lid"
    extra = " ".join(sys.argv[4 if lid else 3:])
    points, triangles, lines = mesh(size)
    first = len(triangles) + 1
    cylinder = numbered(lines["Cylinder"], first)
    # The surface segments turned so that the water lies on their right.
    top = numbered([(b, a) for a, b in lines["Top"]], first + len(cylinder))
    properties = ['Function Density "1000" [Kg/m3];', f'Function Viscosity "{1000 * NU:g}" [Kg/m.s];']
    sets = (fluid_set(1, "Water", properties, numbered(triangles))
            + element_set("2 Type Body Name Cylinder InvisWall Sharp_Angle 0.5 [rad] ElmType Linear NNode 2", [],
                          cylinder))
    if not lid:
        sets += element_set(f"3 Type FreeS Name Top Integration_Scheme Backward_Euler Charact_Length 1 [m] "
                          f"Damping_Length {DAMPING} Damping_Factor 1 ElmType Linear NNode 2", [], top)
    print(data_file(f'Number_of_Steps {steps} Time_Increment "0.05" [s] OutPut_Step 50 Max_Iterations 3',
                    "Gravity 0 -9.81 0 [m/s2] Pres_Origin 0 0 0 [m]",
                    ["Nodes CoordinateUnits [m];"] + [f"{k} {x:.9g} {y:.9g} 0" for k, (x, y) in enumerate(points, 1)],
                    f"Solve_NavierStokes {'' if lid else 'Solve_Transpiration '}Integration_Scheme Backward_Euler {extra}".strip(),
                    [f'Function VelocityX "{SPEED}" [m/s];'], sets, boundary(lines, lid)))


main()
