#!/usr/bin/env python3
"""The validation report's generated models: each written into its own run
directory with the reference value it is checked against (scripts/refcases.py
imports the references from here).

    refmodels.py write ROOT    writes ROOT/CASE/CASE.dat (and the other input
                               files of a case) and prints one line per case:
                               CASE PROGRAM ARGUMENTS..., the run that
                               scripts/validate.sh makes in ROOT/CASE
    refmodels.py compare RUN DIR   the inputs of strakon -d in DIR: the
                               cantilever's results of RUN and closed.res,
                               the closed form of a 10 % larger tip load

The models repeat those of the end-to-end tests (tests/strakon_le1_test.cpp,
strakon_shell_test.cpp, strakon_solid_test.cpp, strakon_tools_test.cpp,
strakon/analysis/analysis_test.cpp) with the same references:

  le1        NAFEMS LE1 elliptic membrane, 16 x 16 eight-noded plane-stress
             quadrilaterals (sigma yy at D = 92.7 MPa; NAFEMS 1990)
  lame       thick cylinder under internal pressure, plane strain, 8 x 8
             eight-noded quadrilaterals (Lame; Timoshenko & Goodier 1951)
  dkt        simply supported square plate of 16 x 16 cells of 3-noded DKT
             triangles (Navier's series; Timoshenko & Woinowsky-Krieger 1959)
  patch8     the distorted patch of seven 8-noded hexahedra (MacNeal &
             Harder 1985): constant stresses 2000 and 400
  patch4     the same patch cut into 42 four-noded tetrahedra
  hex27beam  the solid cantilever of 10 x 2 x 2 27-noded hexahedra
             (Timoshenko's beam, as examples/strakon/hexbeam)
  pdelta     a column under an axial and a lateral load with P-Delta (the
             beam-column H / (P k) (tan kL - kL); Timoshenko & Gere 1961)
  thermal    hexahedra held at both ends, a uniform thermal strain:
             sigma x = -E alpha dT
  projection strakon -t: linear forces on a fluid wall of two triangles,
             carried to a structural mesh inside it (exact: -f)
  hex8beam, tet4beam  solid cantilevers of 8-noded hexahedra and 4-noded
             tetrahedra, also written as CalculiX decks (peer check)
  bodychannel3d  the cylinder in a channel (Schaefer & Turek 1996, Re 20)
             extruded into one layer of tetrahedra between two symmetry
             planes: the flow of the two-dimensional benchmark in 3D
"""
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "examples", "strakon"))
sys.path.insert(0, os.path.join(ROOT, "examples", "fluvane"))
import benchmarks  # noqa: E402
from fluvanemesh import data_file, element_set, fluid_set, numbered  # noqa: E402

STATIC = ["analysis_type Static", "WriteAsciiResults"]


def num(v):
    return f"{v:.12g}"


def mesh_block(kind, nnode, points, elements):
    """A strakon mesh block: points {number: (x, y, z)}, elements [[nodes]]."""
    lines = ["mesh", f"MESH dimension = 3 ElemType {kind} Nnode = {nnode}", "Coordinates"]
    lines += [f"{k} {num(p[0])} {num(p[1])} {num(p[2])}" for k, p in sorted(points.items())]
    lines += ["end coordinates", "Elements"]
    lines += [f"{e} " + " ".join(map(str, v)) + " 1" for e, v in enumerate(elements, 1)]
    return lines + ["end elements"]


# ---------------------------------------------------------------- face grids


class FaceGrid:
    """n x n cells of 3-noded triangles (two a cell, "T3") or 8-noded
    quadrilaterals ("Q8") on the unit square of grid coordinates (u, v);
    place(u, v) gives the point. Nodes numbered by grid point."""

    def __init__(self, kind, n, place):
        self.kind, self.n = kind, n
        self.m = 2 * n if kind == "Q8" else n
        self.number, self.points = {}, {}
        for j in range(self.m + 1):
            for i in range(self.m + 1):
                if kind == "Q8" and i % 2 and j % 2:
                    continue
                k = len(self.number) + 1
                self.number[(i, j)] = k
                self.points[k] = place(i / self.m, j / self.m)
        self.elements = []
        c = self.number
        for big_j in range(n):
            for big_i in range(n):
                if kind == "Q8":
                    i, j = 2 * big_i, 2 * big_j
                    self.elements.append([c[(i, j)], c[(i + 2, j)], c[(i + 2, j + 2)], c[(i, j + 2)], c[(i + 1, j)],
                                          c[(i + 2, j + 1)], c[(i + 1, j + 2)], c[(i, j + 1)]])
                else:
                    i, j = big_i, big_j
                    self.elements.append([c[(i, j)], c[(i + 1, j)], c[(i + 1, j + 1)]])
                    self.elements.append([c[(i, j)], c[(i + 1, j + 1)], c[(i, j + 1)]])

    def mesh(self):
        kind = "Quadrilateral" if self.kind == "Q8" else "Triangle"
        return mesh_block(kind, len(self.elements[0]), self.points, self.elements)

    def edge_loads(self, i, traction):
        """Consistent nodal forces of a traction along the grid line u = i /
        m, integrated by three Gauss points a side: traction(normal) gives the
        force per length from the unit normal to the right of the direction
        of increasing v."""
        step = 2 if self.kind == "Q8" else 1
        xs, ws = (-math.sqrt(0.6), 0.0, math.sqrt(0.6)), (5 / 9, 8 / 9, 5 / 9)
        force = {}
        for j in range(0, self.m, step):
            nodes = [self.number[(i, j + k)] for k in range(step + 1)]
            x = [self.points[n] for n in nodes]
            for r, w in zip(xs, ws):
                if step == 2:
                    shape, slope = (0.5 * r * (r - 1), 1 - r * r, 0.5 * r * (r + 1)), (r - 0.5, -2 * r, r + 0.5)
                else:
                    shape, slope = (0.5 * (1 - r), 0.5 * (1 + r)), (-0.5, 0.5)
                tx = sum(d * p[0] for d, p in zip(slope, x))
                ty = sum(d * p[1] for d, p in zip(slope, x))
                fx, fy = traction((ty, -tx))  # |t| dr is the length element
                for n, s in zip(nodes, shape):
                    f = force.setdefault(n, [0.0, 0.0])
                    f[0] += w * s * fx
                    f[1] += w * s * fy
        return ["nodal_point_loads"] + [f"{n} {num(f[0])} {num(f[1])} 0 0 0 0" for n, f in sorted(force.items())] + [
            "end"]


def ellipse_place(inner, outer):
    """Grid (s, a): s from the inner to the outer ellipse (semi-axes (ax,
    ay)), a the angle over pi / 2."""
    def place(s, a):
        t = math.pi / 2 * a
        return ((1 - s) * inner[0] * math.cos(t) + s * outer[0] * math.cos(t),
                (1 - s) * inner[1] * math.sin(t) + s * outer[1] * math.sin(t), 0.0)
    return place


def quarter_constraints(grid):
    """Symmetry of a quarter model on a = 0 (the x axis: v held) and a = 1
    (the y axis: u held), plane problems."""
    lines = ["constraints"]
    for (i, j), k in sorted(grid.number.items(), key=lambda e: e[1]):
        f = ["0"] * 6
        if j == 0:
            f[1] = "1"
        if j == grid.m:
            f[0] = "1"
        if "1" in f:
            lines.append(f"{k} {''.join(f)} 0 0 0 0 0 0")
    return lines + ["end"]


# NAFEMS LE1 (NAFEMS 1990, The Standard NAFEMS Benchmarks): the quarter of
# the elliptic membrane between (x/2)^2 + y^2 = 1 and (x/3.25)^2 +
# (y/2.75)^2 = 1, t = 0.1 m, E = 210 GPa, nu = 0.3, an outward pressure of
# 10 MPa on the outer edge; sigma yy at D = (2, 0) is 92.7 MPa.
LE1 = dict(pressure=10e6, thickness=0.1, target=92.7e6, cells=16)


def le1():
    grid = FaceGrid("Q8", LE1["cells"], ellipse_place((2.0, 1.0), (3.25, 2.75)))
    p, t = LE1["pressure"], LE1["thickness"]
    lines = ["# NAFEMS LE1 elliptic membrane, 16 x 16 eight-noded plane-stress quadrilaterals;",
             "# sigma yy at D (node 1) 92.7 MPa. Written by scripts/refmodels.py.",
             "problem type: Plane_stress"] + STATIC + grid.mesh()
    lines += ["materials", f"1 E=2.1e11 nu=0.3 t={num(t)}", "end"] + quarter_constraints(grid)
    return lines + grid.edge_loads(grid.m, lambda n: (p * t * n[0], p * t * n[1]))


# Lame's thick cylinder (Timoshenko & Goodier 1951, section 28): inner
# radius a, outer b, internal pressure p, plane strain; the radial
# displacement u(r) = (1 + nu) / E p a^2 / (b^2 - a^2) ((1 - 2 nu) r + b^2 / r).
LAME = dict(a=1.0, b=2.0, p=1e6, E=2.1e11, nu=0.3, cells=8)


def lame_displacement(r):
    c = LAME
    return (1 + c["nu"]) / c["E"] * c["p"] * c["a"] ** 2 / (c["b"] ** 2 - c["a"] ** 2) * (
        (1 - 2 * c["nu"]) * r + c["b"] ** 2 / r)


def lame():
    c = LAME
    grid = FaceGrid("Q8", c["cells"], ellipse_place((c["a"], c["a"]), (c["b"], c["b"])))
    lines = ["# Lame's thick cylinder, a = 1 m, b = 2 m, internal pressure 1 MPa, plane strain (unit",
             "# thickness), 8 x 8 eight-noded quadrilaterals of one quarter; the radial displacement",
             f"# at the bore (node 1) is {lame_displacement(c['a']):.6g} m. Written by scripts/refmodels.py.",
             "problem type: Plane_strain"] + STATIC + grid.mesh()
    lines += ["materials", f"1 E={c['E']:g} nu={c['nu']:g} t=1", "end"] + quarter_constraints(grid)
    # The pressure pushes the bore outwards, along the normal to the right of
    # the grid line s = 0 (away from the axis, into the wall).
    return lines + grid.edge_loads(0, lambda n: (c["p"] * n[0], c["p"] * n[1]))


# The simply supported square plate of tests/strakon_shell_test.cpp: a = 1,
# t = 0.01, E = 1e6, nu = 0.3, q = 1.
DKT = dict(E=1e6, nu=0.3, t=0.01, cells=16)


def dkt():
    d = DKT
    grid = FaceGrid("T3", d["cells"], lambda u, v: (u, v, 0.0))
    lines = ["# Simply supported unit plate of 16 x 16 cells of DKT triangles under a unit pressure;",
             "# centre deflection 0.00406 q a^4 / D. Written by scripts/refmodels.py.",
             "problem type: Plates"] + STATIC + grid.mesh()
    lines += ["materials", f"1 E={d['E']:g} nu={d['nu']:g} t={d['t']:g}", "end", "constraints"]
    for (i, j), k in sorted(grid.number.items(), key=lambda e: e[1]):
        x, y = i in (0, grid.m), j in (0, grid.m)
        if x or y:
            lines.append(f"{k} 001{int(x)}{int(y)}0 0 0 0 0 0 0")
    lines += ["end", "static_load", "global_pressure_loads"]
    lines += [f"{e} 0 0 -1" for e in range(1, len(grid.elements) + 1)]
    return lines + ["end", "end"], grid.number[(grid.m // 2, grid.m // 2)]


# ---------------------------------------------------------------- solids

# MacNeal & Harder (1985): the unit cube's corners and an inner distorted
# hexahedron joined to its faces by six more; the corners take
# u = 1e-3 (2x + y + z) / 2, v = 1e-3 (x + 2y + z) / 2, w = 1e-3 (x + y + 2z) / 2,
# so that with E = 1e6 and nu = 0.25 every normal stress is 2000 and every
# shear stress 400.
PATCH_POINTS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1),
                (0.249, 0.342, 0.192), (0.826, 0.288, 0.288), (0.850, 0.649, 0.263), (0.273, 0.750, 0.230),
                (0.320, 0.186, 0.643), (0.677, 0.305, 0.683), (0.788, 0.693, 0.644), (0.165, 0.745, 0.702)]
HEXA_FACES = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (3, 2, 6, 7), (0, 3, 7, 4), (1, 2, 6, 5)]


def six_volume(a, b, c, d):
    u, v, w = ([q[k] - a[k] for k in range(3)] for q in (b, c, d))
    return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0])
            + u[2] * (v[0] * w[1] - v[1] * w[0]))


def patch_hexahedra():
    point = lambda n: PATCH_POINTS[n - 1]  # noqa: E731
    elements = [[9, 10, 11, 12, 13, 14, 15, 16]]
    elements += [[f[0] + 1, f[1] + 1, f[2] + 1, f[3] + 1, f[0] + 9, f[1] + 9, f[2] + 9, f[3] + 9] for f in HEXA_FACES]
    return [v if six_volume(point(v[0]), point(v[1]), point(v[3]), point(v[4])) > 0 else v[4:] + v[:4]
            for v in elements]


def patch_tetrahedra():
    """Each hexahedron cut into six tetrahedra from its lowest node, the faces
    it does not touch split from their lowest node (neighbours agree)."""
    point = lambda n: PATCH_POINTS[n - 1]  # noqa: E731
    out = []
    for v in patch_hexahedra():
        apex = min(v)
        for f in HEXA_FACES:
            q = [v[k] for k in f]
            if apex in q:
                continue
            s = q.index(min(q))
            q = q[s:] + q[:s]
            for tri in ((q[0], q[1], q[2]), (q[0], q[2], q[3])):
                t = [apex, *tri]
                if six_volume(*(point(n) for n in t)) < 0:
                    t[1], t[2] = t[2], t[1]
                out.append(t)
    return out


PATCH_STRESS = (2000.0, 400.0)


def patch(tetras):
    elements = patch_tetrahedra() if tetras else patch_hexahedra()
    kind = ("Tetrahedra", 4) if tetras else ("Hexahedra", 8)
    lines = [f"# MacNeal & Harder's distorted patch of {len(elements)} {kind[0].lower()}; every normal stress",
             "# 2000, every shear stress 400. Written by scripts/refmodels.py.",
             "problem type: 3d"] + STATIC + ["NoDoSmoothing"]
    lines += mesh_block(kind[0], kind[1], dict(enumerate(PATCH_POINTS, 1)), elements)
    lines += ["materials", "1 E=1e6 nu=0.25", "end", "constraints"]
    for n in range(1, 9):
        x, y, z = PATCH_POINTS[n - 1]
        lines.append(f"{n} 111 {num(1e-3 * (2 * x + y + z) / 2)} {num(1e-3 * (x + 2 * y + z) / 2)} "
                     f"{num(1e-3 * (x + y + 2 * z) / 2)}")
    return lines + ["end", "nodal_point_loads", "1 0 0 1", "end"]


# The 27-noded hexahedron's nodes at their natural positions: the 20 of
# examples/strakon/benchmarks.py, the face centres, the centre.
HEXA27 = benchmarks.HEXA20 + [(1, 1, 0), (1, 0, 1), (2, 1, 1), (1, 2, 1), (0, 1, 1), (1, 1, 2), (1, 1, 1)]


def hex27_beam():
    """The cantilever of benchmarks.BEAM in 27-noded hexahedra; the end
    traction as consistent nodal forces (a 9-noded face takes 1/36 of its
    force at each corner, 1/9 at each mid-side and 4/9 at its centre)."""
    nx, ny, nz = benchmarks.BEAM["cells"]
    grid = benchmarks.beam_grid()
    number = {(i, j, k): n for n, (i, j, k, *_) in enumerate(grid, 1)}
    points = {n: p[3:] for n, p in enumerate(grid, 1)}
    cells = [[number[(2 * i + a, 2 * j + b, 2 * k + c)] for a, b, c in HEXA27]
             for k in range(nz) for j in range(ny) for i in range(nx)]
    face = benchmarks.BEAM["P"] / (ny * nz)
    force = {}
    for cj in range(ny):
        for ck in range(nz):
            for a in range(3):
                for b in range(3):
                    weight = (1, 4, 1)[a] * (1, 4, 1)[b] / 36
                    key = (2 * cj + a, 2 * ck + b)
                    force[key] = force.get(key, 0.0) + weight * face
    tip = 2 * nx
    lines = ["# The steel cantilever of examples/strakon/hexbeam in 10 x 2 x 2 27-noded hexahedra;",
             f"# Timoshenko's beam: the end deflection (node {number[(tip, ny, nz)]}) "
             f"{benchmarks.beam_tip_deflection():.6g} m. Written by scripts/refmodels.py.",
             "problem type: 3d"] + STATIC + mesh_block("Hexahedra", 27, points, cells)
    b = benchmarks.BEAM
    lines += ["materials", f"1 E={b['E']:g} nu={b['nu']:g}", "end", "constraints"]
    lines += [f"{n} 111 0 0 0" for (i, _, _), n in sorted(number.items(), key=lambda e: e[1]) if i == 0]
    lines += ["end", "nodal_point_loads"]
    lines += [f"{number[(tip, j, k)]} 0 0 {num(-f)}" for (j, k), f in sorted(force.items())]
    return lines + ["end"], number[(tip, ny, nz)]


# ---------------------------------------------------------------- frames

# A column of ten beams along z fixed at its foot, L = 4 m, E I = 2e6 N m2,
# an axial load P = 0.4 P_cr and a lateral load H = 100 N at its head.
COLUMN = dict(EI=2e6, L=4.0, H=100.0, share=0.4)


def column_loads():
    c = COLUMN
    critical = math.pi ** 2 * c["EI"] / (4 * c["L"] ** 2)
    return c["share"] * critical, c["H"]


def beam_column_sway():
    """The head's sway of the cantilever beam-column, H / (P k) (tan kL - kL),
    k = sqrt(P / E I) (Timoshenko & Gere 1961, section 1.11)."""
    P, H = column_loads()
    k = math.sqrt(P / COLUMN["EI"])
    return H / (P * k) * (math.tan(k * COLUMN["L"]) - k * COLUMN["L"])


def pdelta():
    P, H = column_loads()
    lines = ["# A column of ten beams fixed at its foot, L = 4 m, E I = 2e6 N m2, P = 0.4 P_cr and H = 100 N",
             f"# at its head (node 11), P-Delta: the sway {beam_column_sway():.6g} m. Written by "
             "scripts/refmodels.py.", "problem type: 3d", "ConsiderPDelta"] + STATIC
    points = {i + 1: (0.0, 0.0, 0.4 * i) for i in range(11)}
    lines += mesh_block("Linear", 2, points, [[i, i + 1] for i in range(1, 11)])
    lines += ["materials", "1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "end",
              "constraints", "1 111111 0 0 0 0 0 0", "end", "nodal_point_loads", f"11 {num(H)} 0 {num(-P)} 0 0 0",
              "end"]
    return lines


# A bar of 2 x 2 x 2 hexahedra on the unit cube held at x = 0 and x = 1
# along x (and on rollers at y = 0, z = 0), a thermal strain alpha dT =
# 2 x 5e-4: sigma x = -E alpha dT, no other stress.
THERMAL = dict(E=1e6, dT=2.0, alpha=5e-4)


def thermal():
    points, cells, n = {}, [], 2
    node = lambda i, j, k: (k * (n + 1) + j) * (n + 1) + i + 1  # noqa: E731
    for k in range(n + 1):
        for j in range(n + 1):
            for i in range(n + 1):
                points[node(i, j, k)] = (i / n, j / n, k / n)
    for k in range(n):
        for j in range(n):
            for i in range(n):
                cells.append([node(i + a, j + b, k + c) for c in (0, 1) for a, b in ((0, 0), (1, 0), (1, 1), (0, 1))])
    t = THERMAL
    lines = ["# Hexahedra held along x at both ends, a uniform thermal strain of 1e-3 (dT = 2, alpha =",
             "# 5e-4): sigma x = -E alpha dT = -1000, the other stresses 0. Written by scripts/refmodels.py.",
             "problem type: 3d"] + STATIC + ["NoDoSmoothing"] + mesh_block("Hexahedra", 8, points, cells)
    lines += ["materials", f"1 E={t['E']:g} nu=0.3", "end", "constraints"]
    for k, (x, y, z) in sorted(points.items()):
        f = f"{int(x in (0, 1))}{int(y == 0)}{int(z == 0)}"
        if f != "000":
            lines.append(f"{k} {f} 0 0 0")
    lines += ["end", "static_load", "temperature_loads"]
    lines += [f"{e} {t['dT']:g} {t['alpha']:g}" for e in range(1, len(cells) + 1)]
    return lines + ["end", "end"]


# ---------------------------------------------------------------- strakon -t

# The fluid wall of tests/strakon_tools_test.cpp: two triangles on the
# square [0, 2]^2, the forces f = (1 + x/2 + y, 0, 10 + 5x + 10y) at their
# nodes; linear, so every structural node inside receives exactly -f.
FLUID_WALL = ["MESH    dimension = 3 ElemType Triangle  Nnode = 3", "Coordinates",
              "1 0 0 0", "2 2 0 0", "3 0 2 0", "4 2 2 0", "end coordinates", "", "Elements",
              "1 1 2 3", "2 2 4 3", "end elements"]


def wall_force(x, y):
    return (1 + x / 2 + y, 0.0, 10 + 5 * x + 10 * y)


def projection_mesh():
    """The structural mesh: a skewed grid of 9 x 9 nodes inside the square,
    each cell's lower-left triangle."""
    points = {1 + i + 9 * j: (0.05 + 0.2 * i + 0.03 * j, 0.1 + 0.22 * j, 0.0) for j in range(9) for i in range(9)}
    return points, [[1 + i + 9 * j, 2 + i + 9 * j, 10 + i + 9 * j] for j in range(8) for i in range(8)]


def projection(d):
    forces = ["FORCE           2    0.25   2    1    1    1", "FORCEX", "FORCEY", "FORCEZ"]
    corners = [(0, 0), (2, 0), (0, 2), (2, 2)]
    forces += ["\t%d\t%s\t%s\t%s" % ((k,) + tuple(num(v) for v in wall_force(*p))) for k, p in enumerate(corners, 1)]
    points, cells = projection_mesh()
    mesh = ["MESH    dimension = 3 ElemType Triangle  Nnode = 3", "Coordinates"]
    mesh += [f"{k} {num(p[0])} {num(p[1])} {num(p[2])}" for k, p in sorted(points.items())]
    mesh += ["end coordinates", "", "Elements"] + [f"{e} {a} {b} {c} 1" for e, (a, b, c) in enumerate(cells, 1)]
    for name, lines in (("wall.skon.msh", FLUID_WALL), ("wall.skon.res", forces), ("hull.msh",
                                                                                   mesh + ["end elements"])):
        write(os.path.join(d, name), lines)


# ---------------------------------------------------------------- strakon -d

# The cantilever example: ten beams of 0.2 m along x, E I = 2e6 N m2, the
# tip load P = 3000 N along y. The second file holds the closed form of a
# 10 % larger load, u_y = 1.1 P x^2 (3L - x) / (6 E I).
CANTILEVER = dict(P=3000.0, L=2.0, EI=2e6, factor=1.1)


def displacement_block(text):
    """The header lines (from its Result line to its Values line) and the rows
    {node: values} of the first displacement result of a text result file."""
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith('Result "Displacements'))
    values = lines.index("Values", start)
    rows = {}
    for line in lines[values + 1:]:
        if line.startswith("End"):
            break
        fields = line.split()
        rows[int(fields[0])] = [float(v) for v in fields[1:]]
    return lines[start:values + 1], rows


def compare_inputs(source, d):
    """The cantilever's results copied beside closed.res, the closed form of
    the larger load in the same result (name, analysis, step)."""
    text = open(os.path.join(source, "cantilever.moravel.res"), encoding="latin-1").read()
    with open(os.path.join(d, "cantilever.moravel.res"), "w", encoding="latin-1") as f:
        f.write(text)
    header, rows = displacement_block(text)
    c = CANTILEVER
    sign = 1.0 if rows[max(rows)][1] > 0 else -1.0
    lines = ["Vistrel Post Results File 1.0"] + header
    for node in sorted(rows):
        x = 0.2 * (node - 1)
        lines.append(f"{node} 0 {num(sign * c['factor'] * c['P'] * x * x * (3 * c['L'] - x) / (6 * c['EI']))} 0")
    write(os.path.join(d, "closed.res"), lines + ["End Values"])


def with_modulus(values):
    return values + [math.sqrt(sum(v * v for v in values))] if len(values) == 3 else values


def compared_by_hand(d):
    """(Dmax, Drel,max) of the two displacement results: the largest
    difference of corresponding values (the modulus among them), and that
    over the largest value of either file."""
    _, a = displacement_block(open(os.path.join(d, "cantilever.moravel.res"), encoding="latin-1").read())
    _, b = displacement_block(open(os.path.join(d, "closed.res")).read())
    dmax = vmax = 0.0
    for node in a:
        p, q = with_modulus(a[node]), with_modulus(b[node])
        dmax = max(dmax, max(abs(x - y) for x, y in zip(p, q)))
        vmax = max(vmax, max(abs(v) for v in p + q))
    return dmax, dmax / vmax


# ---------------------------------------------------------------- CalculiX peer

# Solid cantilevers of benchmarks.BEAM's size in 10 x 2 x 2 cells of
# 8-noded hexahedra or of six 4-noded tetrahedra a cell, clamped at x = 0,
# the end load P as equal forces on the end face's nine nodes (4 cells:
# corners 1/16, edges 1/8, centre 1/4 of P). The same mesh and forces as a
# CalculiX deck (C3D8, C3D4).
CORNER_PATHS = [(0, 1, 2), (0, 2, 1), (1, 0, 2), (1, 2, 0), (2, 0, 1), (2, 1, 0)]


def linear_beam(tetras):
    nx, ny, nz = benchmarks.BEAM["cells"]
    b = benchmarks.BEAM
    number, points = {}, {}
    for k in range(nz + 1):
        for j in range(ny + 1):
            for i in range(nx + 1):
                number[(i, j, k)] = len(number) + 1
                points[number[(i, j, k)]] = (b["length"] * i / nx, b["side"] * (j / ny - 0.5),
                                             b["side"] * (k / nz - 0.5))
    cells = []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                if not tetras:
                    cells.append([number[(i + a, j + c, k + e)] for e in (0, 1)
                                  for a, c in ((0, 0), (1, 0), (1, 1), (0, 1))])
                    continue
                for axes in CORNER_PATHS:
                    p, t = [i, j, k], [number[(i, j, k)]]
                    for axis in axes:
                        p[axis] += 1
                        t.append(number[tuple(p)])
                    if six_volume(*(points[n] for n in t)) < 0:
                        t[1], t[2] = t[2], t[1]
                    cells.append(t)
    tip = {}
    for j in range(ny + 1):
        for k in range(nz + 1):
            tip[number[(nx, j, k)]] = b["P"] * (0.5 if j in (0, ny) else 1) * (0.5 if k in (0, nz) else 1) / (ny * nz)
    return points, cells, [n for (i, _, _), n in number.items() if i == 0], tip, number[(nx, ny // 2, nz // 2)]


def ccx_beam(d, name, tetras):
    points, cells, clamped, tip, centre = linear_beam(tetras)
    b = benchmarks.BEAM
    kind = ("Tetrahedra", 4, "C3D4") if tetras else ("Hexahedra", 8, "C3D8")
    lines = [f"# The cantilever of examples/strakon/hexbeam in 10 x 2 x 2 cells of {kind[1]}-noded "
             f"{kind[0].lower()}; the end deflection at node {centre} beside CalculiX's {kind[2]}.",
             "problem type: 3d"] + STATIC + mesh_block(kind[0], kind[1], points, cells)
    lines += ["materials", f"1 E={b['E']:g} nu={b['nu']:g}", "end", "constraints"]
    lines += [f"{n} 111 0 0 0" for n in sorted(clamped)] + ["end", "nodal_point_loads"]
    lines += [f"{n} 0 0 {num(-f)}" for n, f in sorted(tip.items())] + ["end"]
    write(os.path.join(d, name + ".dat"), lines)
    deck = ["*NODE"] + [f"{k},{num(p[0])},{num(p[1])},{num(p[2])}" for k, p in sorted(points.items())]
    deck += [f"*ELEMENT,TYPE={kind[2]},ELSET=EALL"] + [",".join(map(str, [e] + c)) for e, c in enumerate(cells, 1)]
    deck += ["*MATERIAL,NAME=STEEL", "*ELASTIC", f"{b['E']:g},{b['nu']:g}", "*SOLID SECTION,ELSET=EALL,MATERIAL=STEEL",
             "*BOUNDARY"] + [f"{n},1,3" for n in sorted(clamped)]
    deck += ["*NSET,NSET=TIP", str(centre), "*STEP", "*STATIC", "*CLOAD"]
    deck += [f"{n},3,{num(-f)}" for n, f in sorted(tip.items())]
    deck += ["*NODE PRINT,NSET=TIP", "U", "*END STEP"]
    write(os.path.join(d, "ccx.inp"), deck)
    return centre


# ---------------------------------------------------------------- the body in 3D

# The cylinder in a channel of examples/fluvane/bodychannel (Schaefer &
# Turek 1996, 2D-1: Re 20, D = 0.1 m, mean inflow 0.2 m/s), its triangles
# extruded by DEPTH into one layer of prisms cut into three tetrahedra each,
# between two planes of velocity symmetry: the flow is the two-dimensional
# benchmark's, the drag per depth its drag.
DEPTH = 0.02


def read_bodychannel():
    """Nodes, triangles, body segments, boundary lines and the data lines
    before the nodes of the two-dimensional example."""
    lines = open(os.path.join(ROOT, "examples", "fluvane", "bodychannel", "bodychannel.dat")).read().splitlines()
    start = lines.index("Nodes CoordinateUnits [m];")
    end = next(i for i in range(start + 1, len(lines)) if not lines[i][:1].isdigit())
    nodes = {int(w[0]): (float(w[1]), float(w[2])) for w in (line.split() for line in lines[start + 1:end])}
    sets = [i for i, line in enumerate(lines) if line == "Elements"]
    elements = []
    for s in sets:
        stop = lines.index("End Elements", s)
        elements.append([tuple(map(int, line.split()[1:])) for line in lines[s + 1:stop]])
    boundary = lines[lines.index("Boundary;") + 2:lines.index("EndBoundary;")]
    return lines[:start], nodes, elements[0], elements[1], boundary


def prism_tetrahedra(triangle, top):
    """The prism over the triangle cut into three tetrahedra; each side's
    diagonal runs from the higher-numbered bottom node to the lower's top
    node, so that neighbouring prisms share their triangles."""
    a, b, c = sorted(triangle)
    return [(a, b, c, a + top), (b, c, a + top, b + top), (c, a + top, b + top, c + top)]


def bodychannel3d():
    head, nodes, triangles, segments, boundary = read_bodychannel()
    top = len(nodes)
    points = {**{k: (x, y, 0.0) for k, (x, y) in nodes.items()},
              **{k + top: (x, y, DEPTH) for k, (x, y) in nodes.items()}}
    tetras = []
    for t in triangles:
        for q in prism_tetrahedra(t, top):
            q = list(q)
            if six_volume(*(points[n] for n in q)) < 0:
                q[1], q[2] = q[2], q[1]
            tetras.append(q)
    faces = []
    for a, b in segments:  # the fluid on the left of a -> b: normals into the fluid
        faces += [(a, a + top, b), (a + top, b + top, b)] if a < b else [(a, a + top, b + top), (a, b + top, b)]
    general = re.search(r"GeneralData (.*);", "\n".join(head)).group(1)
    conditions = []
    for line in boundary:
        m = re.match(r"Node (\d+) (.*);", line)
        conditions += [f"Node {m.group(1)} {m.group(2)};", f"Node {int(m.group(1)) + top} {m.group(2)};"]
    properties = ['Function Density "1" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];']
    sets = (fluid_set(1, "Fluid", properties, numbered(tetras), "Tetrahedra NNode 4")
            + element_set("2 Type Body Name Cylinder None_Wall Sharp_Angle 0.5 [rad] ElmType Triangle NNode 3", [],
                          numbered(faces, len(tetras) + 1)))
    return data_file(general, "Gravity 0 0 0 [m/s2] Pres_Origin 2.2 0.41 0 [m]",
                     ["Nodes CoordinateUnits [m];"] + [f"{k} {num(p[0])} {num(p[1])} {num(p[2])}"
                                                       for k, p in sorted(points.items())],
                     "Solve_NavierStokes Integration_Scheme Backward_Euler",
                     ['Function VelocityX "7.13860797*y*(0.41-y)" [m/s];'], sets,
                     [f"ZPlane_VSym 0 {DEPTH:g} [m];"] + conditions, 3,
                     tolerance="VelConvergenceNorm 1e-4 PreConvergenceNorm 1e-4")


# ---------------------------------------------------------------- output


def write(path, lines):
    with open(path + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(path + ".tmp", path)


def write_all(root):
    """Writes every case and returns the runs: (case, program, arguments)."""
    runs = []

    def case(name, lines, program="strakon", arguments=None):
        d = os.path.join(root, name)
        os.makedirs(d, exist_ok=True)
        if lines is not None:
            write(os.path.join(d, name + ".dat"), lines)
        runs.append((name, program, arguments or ["-p", "-a", name + ".dat"]))
        return d

    case("le1", le1())
    case("lame", lame())
    case("dkt", dkt()[0])
    case("patch8", patch(False))
    case("patch4", patch(True))
    case("hex27beam", hex27_beam()[0])
    case("pdelta", pdelta())
    case("thermal", thermal())
    projection(case("projection", None, arguments=["-t", "wall.skon.msh", "wall.skon.res", "hull.msh", "loads.txt"]))
    for name, tetras in (("hex8beam", False), ("tet4beam", True)):
        ccx_beam(case(name, None), name, tetras)
    case("bodychannel3d", bodychannel3d().splitlines(), "fluvane", ["-3D", "-name", "bodychannel3d.dat"])
    return runs


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        for name, program, arguments in write_all(sys.argv[2]):
            print(name, program, *arguments)
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        compare_inputs(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
