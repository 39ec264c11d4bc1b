#!/usr/bin/env python3
"""Writes turbchannel.dat: developed turbulent flow in a half channel beside a wall law.

The half channel 0 <= x <= 40, 0 <= y <= 1 (h = 1), bulk velocity U_b = 1 and
nu = 5e-5 (bulk Reynolds number 2 h U_b / nu = 40,000, Re_tau about 1,000),
81 x 21 nodes in triangles: the first row at y = 0.05, y+ about 50. The wall
y = 0 is a body set with the "YplusWall" law at y+ = 50 and "GiveWallLawForces";
the top y = 1 is a symmetry line (v fixed at 0); the inlet prescribes the
1/7-power profile u = (8/7) y^(1/7) with k = 0.005 and eddy length 0.07; the
outlet has p = 0. Backward Euler, dt 0.5, 400 steps (the fields stop
changing after about 120). The developed part x = 20 .. 30 is to be compared
with Dean's (1978) correlation C_f = 0.073 Re_m^-0.25 = 0.00516 and with the
log law u+ = ln(y+) / 0.41 + 5.2 (`channelcheck.py` reads the results).
Usage:
    python3 turbchannel.py [model [nx ny [steps [extra options]]]] > turbchannel.dat
model is a turbulence switch of the fluid definition (Solve_K_Epsilon by
default); extra options are appended to the fluid definition (for example
"Turbulence_Smoothing 2").
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, element_set, fluid_set, numbered  # noqa: E402

LENGTH, H, NU = 40.0, 1.0, 5e-5


def main():
    model = sys.argv[1] if len(sys.argv) > 1 else "Solve_K_Epsilon"
    nx, ny = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (81, 21)
    steps = int(sys.argv[4]) if len(sys.argv) > 4 else 400
    extra = " " + " ".join(sys.argv[5:]) if len(sys.argv) > 5 else ""
    grid = Grid(nx - 1, ny - 1)
    node = grid.node
    elements, e = grid.triangles()
    wall = numbered([(node(i, 0), node(i + 1, 0)) for i in range(nx - 1)], e)
    boundary = []
    for j in range(ny):
        u = 8.0 / 7.0 * (j / (ny - 1)) ** (1.0 / 7.0)
        boundary.append(f"Node {node(0, j)} Velc {u:.9f} 0 0 Turb 1;")
    boundary += [f"Node {node(i, ny - 1)} Velc 0 0 0 Fix 0 1 0;" for i in range(1, nx)]
    boundary += [f"Node {node(nx - 1, j)} Pres 0;" for j in range(1, ny)]
    properties = ['Function Density "1" [Kg/m3];', f'Function Viscosity "{NU}" [Kg/m.s];']
    print(data_file(f'Number_of_Steps {steps} Time_Increment "0.5" [s] OutPut_Step {steps} Max_Iterations 1'
                    ' GiveWallLawForces',
                    f"Gravity 0 0 0 [m/s2] Pres_Origin {LENGTH} {H} 0 [m]",
                    grid.nodes(lambda i: f"{LENGTH * i / (nx - 1):.6f}", lambda j: f"{H * j / (ny - 1):.6f}"),
                    f"Solve_NavierStokes {model} Integration_Scheme Backward_Euler{extra}",
                    ['Function VelocityX "1" [m/s];', 'Function EddyKineticEnergy "0.005" [m2/s2];',
                     'Function EddyLength "0.07" [m];'],
                    fluid_set(1, "Water", properties, elements)
                    + element_set("2 Type Body Name Wall YplusWall Yplus 50 ElmType Linear NNode 2", [], wall),
                    boundary))


main()
