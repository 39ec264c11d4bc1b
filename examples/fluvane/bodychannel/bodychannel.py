#!/usr/bin/env python3
"""Writes a data file of the flow past a circular cylinder in a channel, the
2D benchmark of Schaefer & Turek (1996), on gmsh triangles.

The channel is [0, 2.2] x [0, 0.41], the cylinder of diameter D = 0.1 is
centred at (0.2, 0.2); density 1, viscosity 1e-3. The inlet prescribes
u = 4 Um y (H - y) / H^2, the walls and the cylinder have no slip, the outlet
has p = 0. The cylinder is the body set "Cylinder" (None_Wall), whose force
the run writes to ".for". With the mean inflow speed Ubar = 2 Um / 3 the force
coefficients are c = 2 F / (rho Ubar^2 D).

- steady (default): Um = 0.3, Re = Ubar D / nu = 20, Backward_Euler, 150
  steps of 0.2 s. Reference values c_D = 5.57953523384, c_L = 0.010618948146
  (John 2004, the benchmark's fine-grid values).
- periodic: Um = 1.5, Re = 100, Crank_Nicolson, dt 0.005; vortex shedding with
  c_D,max in [3.22, 3.24], c_L,max in [0.99, 1.01] and the Strouhal number
  in [0.295, 0.305] (Schaefer & Turek 1996).

Level k (0 to 3) halves the element size k times: 1212, 4544, 17780 and
69866 nodes with gmsh 4.8 (level 0 is the bundled bodychannel.dat). Needs
gmsh on the PATH. Usage:
    python3 bodychannel.py [level] [steady|periodic] > bodychannel.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import data_file, element_set, fluid_set, gmsh_mesh, numbered, CYLINDER_IN_RECTANGLE  # noqa: E402

LENGTH, HEIGHT = 2.2, 0.41
CX, CY, RADIUS = 0.2, 0.2, 0.05
CASES = {
    "steady": {"um": 0.3, "general": 'Number_of_Steps 150 Time_Increment "0.2" [s] OutPut_Step 150 Max_Iterations 2',
               "scheme": "Backward_Euler", "tolerance": "VelConvergenceNorm 1e-4 PreConvergenceNorm 1e-4"},
    "periodic": {"um": 1.5,
                 "general": 'Number_of_Steps 2000 Time_Increment "0.005" [s] OutPut_Step 2000 Max_Iterations 3',
                 "scheme": "Crank_Nicolson", "tolerance": "VelConvergenceNorm 1e-4 PreConvergenceNorm 1e-4"},
}

GEOMETRY = """
h = {size};
Point(1) = {{0, 0, 0, h}}; Point(2) = {{{length}, 0, 0, h}};
Point(3) = {{{length}, {height}, 0, h}}; Point(4) = {{0, {height}, 0, h}};
""" + CYLINDER_IN_RECTANGLE + """Field[1] = Distance; Field[1].CurvesList = {{5, 6, 7, 8}}; Field[1].NumPointsPerCurve = 200;
Field[2] = Threshold; Field[2].InField = 1; Field[2].SizeMin = h / 4; Field[2].SizeMax = h;
Field[2].DistMin = 0; Field[2].DistMax = 0.3;
Background Field = 2;
Mesh.MeshSizeExtendFromBoundary = 0; Mesh.MeshSizeFromPoints = 0; Mesh.Algorithm = 6;
Physical Curve("Inlet") = {{4}}; Physical Curve("Outlet") = {{2}};
Physical Curve("Walls") = {{1, 3}}; Physical Curve("Cylinder") = {{5, 6, 7, 8}};
Physical Surface("Fluid") = {{1}};
"""


def mesh(level):
    """Nodes, triangles and named lines of the gmsh mesh at the level."""
    return gmsh_mesh(GEOMETRY.format(size=0.04 / 2 ** level, length=LENGTH, height=HEIGHT, cx=CX, cy=CY, r=RADIUS),
                     "bodychannel")


def boundary(points, lines, um):
    """Inflow profile, no slip on walls and cylinder, p = 0 at the outlet."""
    nodes_of = {name: sorted({n for s in segments for n in s}) for name, segments in lines.items()}
    still = set(nodes_of["Walls"]) | set(nodes_of["Cylinder"])
    out = []
    for n in nodes_of["Inlet"]:
        y = points[n - 1][1]
        out.append(f"Node {n} Velc {4 * um * y * (HEIGHT - y) / HEIGHT ** 2:.9g} 0 0;")
    out += [f"Node {n} Velc 0 0 0;" for n in sorted(still - set(nodes_of["Inlet"]))]
    out += [f"Node {n} Pres 0;" for n in nodes_of["Outlet"] if n not in still]
    return out


def main():
    level = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    case = CASES[sys.argv[2] if len(sys.argv) > 2 else "steady"]
    points, triangles, lines = mesh(level)
    um = case["um"]
    properties = ['Function Density "1" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];']
    body = numbered(lines["Cylinder"], len(triangles) + 1)
    print(data_file(case["general"], "Gravity 0 0 0 [m/s2] Pres_Origin 2.2 0.41 0 [m]",
                    ["Nodes CoordinateUnits [m];"] + [f"{k} {x:.9g} {y:.9g} 0" for k, (x, y) in enumerate(points, 1)],
                    f"Solve_NavierStokes Integration_Scheme {case['scheme']}",
                    [f'Function VelocityX "{4 * um / HEIGHT ** 2:.9g}*y*({HEIGHT}-y)" [m/s];'],
                    fluid_set(1, "Fluid", properties, numbered(triangles))
                    + element_set("2 Type Body Name Cylinder None_Wall Sharp_Angle 0.5 [rad] ElmType Linear NNode 2",
                                  [], body),
                    boundary(points, lines, um), tolerance=case["tolerance"]))


main()
