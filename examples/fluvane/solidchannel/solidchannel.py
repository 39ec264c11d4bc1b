#!/usr/bin/env python3
"""Writes solidchannel.dat: the Poiseuille channel of channel.py split at
x = 2 into a fluid set upstream and a solid set downstream that solves
velocity, pressure and temperature with the fluid's density 1 and viscosity 0.1.

The two domains exchange no velocity, so each half carries the developed
flow's conditions at the cut: the fluid half the pressure 12 nu U / H^2 x 2
= 2.4 of the outlet 2 further on, the solid half the inflow profile
u = 6 y (1 - y). Developed flow has no convection, so both halves reach the
all-fluid channel's velocity and pressure. The solid's temperature, held at
0 at the cut and 100 at the outlet, conducts to 50 (x - 2). Usage:
    python3 solidchannel.py > solidchannel.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import BOUNDARY_UNITS, Grid, data_file, element_set, fluid_set  # noqa: E402

NX, NY, H = 40, 10, 0.1
CUT = NX // 2
GRID = Grid(NX, NY)
node = GRID.node
FLOW = ['Function Density "1" [Kg/m3];', 'Function Viscosity "0.1" [Kg/m.s];']
HEAT = ['Function SolidDensity "1" [Kg/m3];', 'Function SpecificHeat "1" [J/Kg.Gt];',
        'Function ConductivityXX "1" [W/m.Gt];', 'Function ConductivityXY "0" [W/m.Gt];',
        'Function ConductivityYY "1" [W/m.Gt];']
SCHEME = "Solve_NavierStokes Integration_Scheme Backward_Euler"
PROFILE = 'Function VelocityX "6*y*(1-y)" [m/s];'


def profile(i):
    return [f"Node {node(i, j)} Velc {6 * j * H * (1 - j * H):.6g} 0 0;" for j in range(NY + 1)]


def walls(i_from, i_to):
    return [f"Node {node(i, j)} Velc 0 0 0;" for i in range(i_from, i_to + 1) for j in (0, NY)]


def pressure(i, value):
    return [f"Node {node(i, j)} Pres {value};" for j in range(1, NY)]


def solid_block(elements):
    temperatures = [f"Node {node(i, j)} Temp {0 if i == CUT else 100};" for i in (CUT, NX) for j in range(NY + 1)]
    return [f"SolidDefinition {SCHEME} Solve_Temperature;",
            "InitialDataFunctions;", PROFILE, 'Function Temperature "0" [Gt];', "EndInitialDataFunctions;",
            "ElmSets;", *element_set("2 Type Solid Name Outlet ElmType Triangle NNode 3", FLOW + HEAT, elements),
            "EndElmSets;",
            "Boundary;", BOUNDARY_UNITS, *profile(CUT), *walls(CUT + 1, NX), *pressure(NX, 0), *temperatures,
            "EndBoundary;"]


def main():
    upstream, e = GRID.triangles(0, CUT, 1)
    downstream, _ = GRID.triangles(CUT, NX, e)
    print(data_file('Number_of_Steps 60 Time_Increment "0.5" [s] OutPut_Step 60 Max_Iterations 3',
                    "Gravity 0 -9.81 0 [m/s2] Pres_Origin 2 1 0 [m]",
                    GRID.nodes(lambda k: f"{k * H:.1f}"),
                    SCHEME, [PROFILE],
                    fluid_set(1, "Inlet", FLOW, upstream),
                    profile(0) + walls(1, CUT) + pressure(CUT, 2.4),
                    solid=solid_block(downstream)))


main()
