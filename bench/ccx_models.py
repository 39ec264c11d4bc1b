#!/usr/bin/env python3
"""Writes one benchmark model as a strakon input (<name>.dat) and as a
CalculiX input deck (ccx_<name>.inp) in a directory; prints the node number
whose displacement the two are compared at.

Usage: ccx_models.py KIND SIZE DIRECTORY NAME [SOLVER]

SOLVER, when given, is strakon's solver keyword (SkyLine, SparseKelt,
Sparse, Automatic); else strakon chooses.

  roof   SIZE  cylindrical shell roof (R = 25 m, 80 degrees, 50 m long,
               t = 0.1 m) of 2 SIZE x 2 SIZE four-noded shells, held at its
               curved ends (one end in all translations, the other across),
               under a unit downward pressure (strakon: global, ccx: normal
               to the shell): (2 SIZE + 1)^2 nodes.
  modal  SIZE  the same roof of three-noded shells (each cell cut in two:
               only those carry a distributed mass in strakon), its 10
               lowest natural modes with the consistent mass.
  plate  SIZE  simply supported square plate (a = 1, t = 0.1, E = 1e6,
               nu = 0.3) of SIZE x SIZE four-noded shells under a unit
               pressure, as plates (three equations a node).
"""
import math
import sys

E, NU, T, DENSITY = 2.0e10, 0.2, 0.1, 2500.0


def roof(m):
    """Nodes and quadrilaterals of the roof, m x m cells."""
    radius, half, length = 25.0, math.radians(40.0), 50.0
    node = lambda i, j: j * (m + 1) + i + 1
    pts = []
    for j in range(m + 1):
        phi = -half + 2.0 * half * j / m
        for i in range(m + 1):
            pts.append((node(i, j), length * i / m, radius * math.sin(phi), radius * math.cos(phi)))
    els = [(j * m + i + 1, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1))
           for j in range(m) for i in range(m)]
    held = {node(0, j): "111000" for j in range(m + 1)}
    held.update({node(m, j): "011000" for j in range(m + 1)})
    return pts, els, held, node(m // 2, m // 2)


def plate(m):
    h = 1.0 / m
    node = lambda i, j: j * (m + 1) + i + 1
    pts = [(node(i, j), i * h, j * h, 0.0) for j in range(m + 1) for i in range(m + 1)]
    els = [(j * m + i + 1, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1))
           for j in range(m) for i in range(m)]
    held = {}
    for j in range(m + 1):
        for i in range(m + 1):
            x, y = i in (0, m), j in (0, m)
            if x or y:
                held[node(i, j)] = "001" + ("1" if x else "0") + ("1" if y else "0") + "0"
    return pts, els, held, node(m // 2, m // 2)


def triangles(els):
    """Each quadrilateral cut along its first diagonal."""
    return [t for e in els for t in ((2 * e[0] - 1, e[1], e[2], e[3]), (2 * e[0], e[1], e[3], e[4]))]


def write_strakon(f, kind, pts, els, held, centre, solver):
    if kind == "plate":
        f.write("problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n")
    elif kind == "roof":
        f.write("problem type: 3d\nanalysis_type Static\nWriteAsciiResults\n")
    else:
        f.write("problem type: 3d\nanalysis_type Dynamic\ndynamics_analysis_type Modal_Analysis\n"
                "number_of_modes 10\ndeltat 0.001\ntotal_time 0.01\nmatrix_storage Consistent\n"
                "damping_type Modal_Damping\ndamping_ratio 0.02\nresult_compression 1_step/5_DeltaT\n"
                "intial_conditions None\nWriteAsciiResults\n")
    if solver:
        f.write("Solver %s\n" % solver)
    shape = "Triangle Nnode = 3" if kind == "modal" else "Quadrilateral Nnode = 4"
    f.write("mesh\nMESH dimension = 3 ElemType %s\nCoordinates\n" % shape)
    f.write("".join("%d %.12g %.12g %.12g\n" % p for p in pts) + "end coordinates\nElements\n")
    f.write("".join(" ".join(map(str, e)) + " 1\n" for e in els) + "end elements\n")
    if kind == "plate":
        f.write("materials\n1 E=1e6 nu=0.3 t=0.1\nend\n")
    else:
        f.write("materials\n1 E=%g nu=%g t=%g Weight=%g\nend\n" % (E, NU, T, DENSITY * 9.81))
    f.write("constraints\n" + "".join("%d %s 0 0 0 0 0 0\n" % (n, flags) for n, flags in sorted(held.items())))
    f.write("end\n")
    if kind != "modal":
        f.write("static_load\nglobal_pressure_loads\n" + "".join("%d 0 0 -1\n" % e[0] for e in els) + "end\nend\n")


def write_ccx(f, kind, pts, els, held, centre):
    f.write("*NODE\n" + "".join("%d,%.12g,%.12g,%.12g\n" % p for p in pts))
    shape = "S3" if kind == "modal" else "S4"
    f.write("*ELEMENT,TYPE=%s,ELSET=EALL\n" % shape + "".join(",".join(map(str, e)) + "\n" for e in els))
    if kind == "plate":
        f.write("*MATERIAL,NAME=M\n*ELASTIC\n1e6,0.3\n*SHELL SECTION,ELSET=EALL,MATERIAL=M\n0.1\n")
    else:
        f.write("*MATERIAL,NAME=M\n*ELASTIC\n%g,%g\n*DENSITY\n%g\n" % (E, NU, DENSITY))
        f.write("*SHELL SECTION,ELSET=EALL,MATERIAL=M\n%g\n" % T)
    f.write("*BOUNDARY\n")
    for n, flags in sorted(held.items()):
        for k, c in enumerate(flags):
            if c == "1":
                f.write("%d,%d,%d\n" % (n, k + 1, k + 1))
    f.write("*NSET,NSET=CENTRE\n%d\n*STEP\n" % centre)
    if kind == "modal":
        f.write("*FREQUENCY\n10\n*END STEP\n")
        return
    f.write("*STATIC\n*DLOAD\nEALL,P,1.0\n*NODE PRINT,NSET=CENTRE\nU\n*END STEP\n")


def main():
    kind, size, directory, name = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    solver = sys.argv[5] if len(sys.argv) > 5 else ""
    pts, els, held, centre = plate(size) if kind == "plate" else roof(2 * size)
    if kind == "modal":
        els = triangles(els)
    with open("%s/%s.dat" % (directory, name), "w") as f:
        write_strakon(f, kind, pts, els, held, centre, solver)
    with open("%s/ccx_%s.inp" % (directory, name), "w") as f:
        write_ccx(f, kind, pts, els, held, centre)
    print(centre)


if __name__ == "__main__":
    main()
