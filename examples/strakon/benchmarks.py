#!/usr/bin/env python3
"""Writes the generated strakon examples, each into its own folder beside
this script (run it there after a change; the end-to-end tests and
scripts/demo.sh read the written files):

  roof4/roof4.dat    Scordelis-Lo roof, 16 x 16 four-noded shells
  roof8/roof8.dat    Scordelis-Lo roof, 8 x 8 eight-noded shells
  tetbeam/tetbeam.dat  solid cantilever of ten-noded tetrahedra
  hexbeam/hexbeam.dat  solid cantilever of twenty-noded hexahedra
  newmark/newmark.dat  mass on an axial rod under a harmonic force
  spectrum/spectrum.dat  three-storey shear frame, response spectrum

Usage: generate.py [DIRECTORY]  (default: the folder of this script)
"""
import math
import os
import sys

# The six ten-noded tetrahedra of a cell on its half grid (their nodes in
# both codes' order), shared with the peer benchmarks' models.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from ccx_models import cube_tetrahedra  # noqa: E402

# ---------------------------------------------------------------- roof
# Scordelis and Lo (1964); MacNeal and Harder (1985): a cylindrical barrel
# vault, R = 25 ft, L = 50 ft, half-angle 40 degrees, t = 0.25 ft,
# E = 4.32e8 lb/ft^2, nu = 0, self weight 90 lb/ft^2 of surface, rigid
# diaphragms at the curved ends and free straight edges; one quarter is
# modelled. The vertical displacement at the midpoint of a free edge is
# 0.3024 ft (the value the benchmark's authors converged to).
ROOF = dict(radius=25.0, half=math.radians(40.0), thickness=0.25, E=4.32e8, weight=90.0)
# Cells a side of the examples, by nodes of the element.
ROOF_CELLS = {4: 16, 8: 8}


def roof(nodes_per_element, n):
    """The quarter roof of n x n four- or eight-noded shells: the lines of
    the data file and the number of the node at the free edge's midpoint."""
    quadratic = nodes_per_element == 8
    m = 2 * n if quadratic else n
    number, points = {}, []
    for j in range(m + 1):  # j along the angle: 0 crown, m free edge
        for i in range(m + 1):  # i along the axis: 0 diaphragm, m midspan
            if quadratic and i % 2 == 1 and j % 2 == 1:
                continue
            a = ROOF["half"] * j / m
            points.append((25.0 * i / m, ROOF["radius"] * math.sin(a), ROOF["radius"] * math.cos(a)))
            number[(i, j)] = len(points)
    s = 2 if quadratic else 1
    elements = []
    for big_j in range(n):
        for big_i in range(n):
            i, j = big_i * s, big_j * s
            c = lambda di, dj: number[(i + di, j + dj)]  # noqa: E731
            if quadratic:
                elements.append([c(0, 0), c(2, 0), c(2, 2), c(0, 2), c(1, 0), c(2, 1), c(1, 2), c(0, 1)])
            else:
                elements.append([c(0, 0), c(1, 0), c(1, 1), c(0, 1)])
    # Degrees held (ux uy uz rx ry rz): the diaphragm holds uy, uz; the
    # midspan's symmetry ux, ry, rz; the crown's symmetry uy, rx, rz.
    held = {}
    for (i, j), k in number.items():
        f = set()
        if i == 0:
            f |= {2, 3}
        if i == m:
            f |= {1, 5, 6}
        if j == 0:
            f |= {2, 4, 6}
        if f:
            held[k] = f
    t = ROOF["thickness"]
    lines = [f"# Scordelis-Lo roof (MacNeal and Harder 1985), one quarter of {n} x {n} {nodes_per_element}-noded",
             "# shells; feet and pounds. Vertical displacement at the free edge's midpoint",
             f"# (node {number[(m, m)]}): 0.3024 ft downward. Written by ../benchmarks.py.",
             "problem type: 3d", "analysis_type Static", "WriteAsciiResults", "GravityDirection 0 0 -1", "mesh",
             f"MESH dimension = 3 ElemType Quadrilateral Nnode = {nodes_per_element}", "Coordinates"]
    lines += [f"{k} {x:.12g} {y:.12g} {z:.12g}" for k, (x, y, z) in enumerate(points, 1)]
    lines += ["end coordinates", "Elements"]
    lines += [" ".join(map(str, [e] + v)) + " 1" for e, v in enumerate(elements, 1)]
    lines += ["end elements", "materials", f"1 E={ROOF['E']:g} nu=0 t={t:g} Weight={ROOF['weight'] / t:g}", "end",
              "constraints"]
    lines += [f"{k} {''.join('1' if d in f else '0' for d in range(1, 7))} 0 0 0 0 0 0"
              for k, f in sorted(held.items())]
    lines += ["end", "static_load", "self_weight_loads"] + [str(e) for e in range(1, len(elements) + 1)]
    lines += ["end", "end"]
    return lines, number[(m, m)]


# ---------------------------------------------------------------- solid cantilever
# A steel cantilever 1 m long of 0.1 x 0.1 m, clamped at x = 0, under a
# shear force P = 1000 N on its free end spread as a uniform traction
# (consistent nodal forces). Timoshenko's beam theory: the tip deflection is
# P L^3 / (3 E I) + P L / (kappa G A), kappa = 5/6 (rectangle).
BEAM = dict(length=1.0, side=0.1, E=2.1e11, nu=0.3, P=1000.0, cells=(10, 2, 2))


def beam_tip_deflection():
    b = BEAM
    inertia, area = b["side"] ** 4 / 12, b["side"] ** 2
    shear = b["E"] / (2 * (1 + b["nu"]))
    return b["P"] * b["length"] ** 3 / (3 * b["E"] * inertia) + b["P"] * b["length"] / (5 / 6 * shear * area)


def beam_grid():
    """The half-cell grid of the beam: number of the grid point (i, j, k) and
    its coordinates."""
    nx, ny, nz = BEAM["cells"]
    hx, hy = BEAM["length"] / nx / 2, BEAM["side"] / ny / 2
    hz = BEAM["side"] / nz / 2
    return [(i, j, k, i * hx, j * hy - BEAM["side"] / 2, k * hz - BEAM["side"] / 2)
            for k in range(2 * nz + 1) for j in range(2 * ny + 1) for i in range(2 * nx + 1)]


# The twenty nodes of the hexahedron on the half grid of a cell: corners of
# the bottom face, of the top face, then the mid-sides of the bottom edges,
# the vertical edges and the top edges.
HEXA20 = [(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0), (0, 0, 2), (2, 0, 2), (2, 2, 2), (0, 2, 2),
          (1, 0, 0), (2, 1, 0), (1, 2, 0), (0, 1, 0), (0, 0, 1), (2, 0, 1), (2, 2, 1), (0, 2, 1),
          (1, 0, 2), (2, 1, 2), (1, 2, 2), (0, 1, 2)]


def tip_forces(tetras):
    """Consistent nodal forces of the uniform end traction, on the half grid
    (j, k) of the end face: a face of the eight-noded quadrilateral takes
    -1/12 of its force at each corner and 1/3 at each mid-side; a face of
    the six-noded triangle 0 at the corners and 1/3 at the mid-sides."""
    _, ny, nz = BEAM["cells"]
    traction = BEAM["P"] / (ny * nz)  # force per cell face
    force = {}

    def add(j, k, f):
        force[(j, k)] = force.get((j, k), 0.0) + f

    for cj in range(ny):
        for ck in range(nz):
            j, k = 2 * cj, 2 * ck
            if tetras:
                # The cell face x = L cut along the diagonal (0,0)-(2,2) by
                # the six tetrahedra of cube_tetrahedra: its mid-sides take 1/6 each.
                for a, b in ((1, 0), (2, 1), (1, 1), (0, 1), (1, 2), (1, 1)):
                    add(j + a, k + b, traction / 6)
            else:
                for a, b in ((0, 0), (2, 0), (2, 2), (0, 2)):
                    add(j + a, k + b, -traction / 12)
                for a, b in ((1, 0), (2, 1), (1, 2), (0, 1)):
                    add(j + a, k + b, traction / 3)
    return force


def solid_beam(tetras):
    nx, ny, nz = BEAM["cells"]
    number = {}
    points = []
    used = set()
    shapes = cube_tetrahedra() if tetras else [HEXA20]
    cells = []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                for shape in shapes:
                    cells.append([(2 * i + a, 2 * j + b, 2 * k + c) for a, b, c in shape])
                    used.update(cells[-1])
    for i, j, k, x, y, z in beam_grid():
        if (i, j, k) in used:
            points.append((x, y, z))
            number[(i, j, k)] = len(points)
    tip = 2 * nx
    kind = "Tetrahedra Nnode = 10" if tetras else "Hexahedra Nnode = 20"
    centre = number[(tip, ny, nz)]
    name = "ten-noded tetrahedra (six a cell)" if tetras else "twenty-noded hexahedra"
    lines = [f"# A steel cantilever 1 x 0.1 x 0.1 m of {nx} x {ny} x {nz} cells of {name},",
             "# clamped at x = 0, a shear force of 1000 N down on its free end (consistent",
             f"# nodal forces). Tip deflection (node {centre}): Timoshenko's beam theory",
             f"# P L^3 / (3 E I) + P L / (kappa G A) = {beam_tip_deflection():.6g} m. Written by ../benchmarks.py.",
             "problem type: 3d", "analysis_type Static", "WriteAsciiResults", "mesh",
             f"MESH dimension = 3 ElemType {kind}", "Coordinates"]
    lines += [f"{n} {x:.12g} {y:.12g} {z:.12g}" for n, (x, y, z) in enumerate(points, 1)]
    lines += ["end coordinates", "Elements"]
    lines += [f"{e} " + " ".join(str(number[p]) for p in c) + " 1" for e, c in enumerate(cells, 1)]
    lines += ["end elements", "materials", f"1 E={BEAM['E']:g} nu={BEAM['nu']:g}", "end", "constraints"]
    lines += [f"{number[key]} 111 0 0 0" for key in sorted(number, key=number.get) if key[0] == 0]
    lines += ["end", "nodal_point_loads"]
    lines += [f"{number[(tip, j, k)]} 0 0 {-f:.12g}" for (j, k), f in sorted(tip_forces(tetras).items(),
                                                                           key=lambda e: number[(tip,) + e[0]])]
    lines += ["end"]
    return lines, centre


# ---------------------------------------------------------------- Newmark
# A mass m = 50 t on a massless steel rod (E A / L = 2e7 N/m: omega = 20
# rad/s) pulled along it by p sin(Omega t), p = 1e5 N, Omega = 10 rad/s,
# from rest, undamped: u = p / k / (1 - r^2) (sin Omega t - r sin omega t),
# r = Omega / omega (Clough and Penzien 1993, eq. 3-9).
NEWMARK = dict(k=2e7, m=5e4, p=1e5, Omega=10.0, step=0.0025, total=1.0)


def newmark_displacement(t):
    n = NEWMARK
    omega = math.sqrt(n["k"] / n["m"])
    r = n["Omega"] / omega
    return n["p"] / n["k"] / (1 - r * r) * (math.sin(n["Omega"] * t) - r * math.sin(omega * t))


def newmark():
    n = NEWMARK
    return ["# A mass of 50 t on a massless steel rod (k = E A / L = 2e7 N/m, omega = 20 rad/s)",
            "# pulled along it by 1e5 sin(10 t) N from rest, undamped; Newmark's average",
            "# acceleration with omega h = 0.05. Closed form: u = p / k / (1 - r^2)",
            "# (sin(Omega t) - r sin(omega t)), r = 0.5. Written by ../benchmarks.py.",
            "problem type: 3d", "analysis_type Dynamic", "dynamics_analysis_type Direct_Integration",
            f"deltat {n['step']:g}", f"total_time {n['total']:g}", "gamma 0.5", "beta 0.25", "matrix_storage Lumped",
            "damping_type Rayleigh_Damping", "alpha_m 0", "alpha_k 0", "result_compression 75%",
            "intial_conditions None", "WriteAsciiResults", "mesh", "MESH dimension = 3 ElemType Linear Nnode = 2",
            "Coordinates", "1 0 0 0", "2 1 0 0", "end coordinates", "Elements", "1 1 2 1", "end elements",
            "materials", "1 E=2e11 G=8e10 A=1e-4 Iy=1e-8 Iz=1e-8 J=2e-8 Weight=0", "end", "constraints",
            "1 111111 0 0 0 0 0 0", "2 011111 0 0 0 0 0 0", "end", "nodal_point_mass",
            f"2 {n['m']:g} {n['m']:g} {n['m']:g} 0 0 0", "end", "dynamic_loads", "dynamics_nodal_point_loads",
            f"2 {n['p']:g} 0 0 0 0 0 function=armonic freq={n['Omega']:g} phi=0 ti=0 tf=1000", "end", "end"]


# ---------------------------------------------------------------- spectrum
# Three storeys of H = 3 m, each of one steel column (E I = 2e6 N m^2) fixed
# at the base and sliding at the floors, masses of 1000 kg; every storey's
# sway stiffness k = 12 E I / H^3. The chain of equal springs and masses,
# fixed at one end and free at the other, has the modes
# omega_j^2 = 4 k / m sin^2((2j - 1) pi / (2 (2n + 1))),
# phi_j(i) = sin((2j - 1) i pi / (2n + 1)), i = 1 .. n from the base.
SPECTRUM = dict(storeys=3, height=3.0, EI=2e11 * 1e-5, mass=1000.0, damping=0.05, table=((0.05, 2.0), (1.0, 5.0)))


def shear_building_modes():
    """(omega, phi) of each mode, phi normalised to a unit modal mass."""
    s = SPECTRUM
    n, m = s["storeys"], s["mass"]
    k = 12 * s["EI"] / s["height"] ** 3
    modes = []
    for j in range(1, n + 1):
        omega = 2 * math.sqrt(k / m) * math.sin((2 * j - 1) * math.pi / (2 * (2 * n + 1)))
        phi = [math.sin((2 * j - 1) * i * math.pi / (2 * n + 1)) for i in range(1, n + 1)]
        norm = math.sqrt(m * sum(p * p for p in phi))
        modes.append((omega, [p / norm for p in phi]))
    return modes


def spectral_acceleration(period):
    """The table's value, linear in the period."""
    (t0, a0), (t1, a1) = SPECTRUM["table"]
    return a0 + (period - t0) * (a1 - a0) / (t1 - t0)


def modal_peaks():
    """The peak floor displacements of each mode: S_a(T) Gamma phi / omega^2,
    Gamma = m sum(phi) for a ground motion along x."""
    m = SPECTRUM["mass"]
    peaks = []
    for omega, phi in shear_building_modes():
        gamma = m * sum(phi)
        sa = spectral_acceleration(2 * math.pi / omega)
        peaks.append([sa * gamma / omega ** 2 * p for p in phi])
    return peaks


def srss(peaks, floor):
    return math.sqrt(sum(p[floor] ** 2 for p in peaks))


def cqc(peaks, floor):
    """The complete quadratic combination with equal damping ratios (Der
    Kiureghian 1981): rho_ij = 8 xi^2 (1 + r) r^1.5 / ((1 - r^2)^2 + 4 xi^2 r
    (1 + r)^2), r = omega_i / omega_j."""
    xi = SPECTRUM["damping"]
    omegas = [w for w, _ in shear_building_modes()]
    total = 0.0
    for i, a in enumerate(peaks):
        for j, b in enumerate(peaks):
            r = omegas[i] / omegas[j]
            rho = 8 * xi * xi * (1 + r) * r ** 1.5 / ((1 - r * r) ** 2 + 4 * xi * xi * r * (1 + r) ** 2)
            total += rho * a[floor] * b[floor]
    return math.sqrt(total)


def spectrum():
    s = SPECTRUM
    n = s["storeys"]
    table = [f"{t:g} {a:g}" for t, a in s["table"]]
    lines = ["# Response spectrum of a three-storey shear building: one steel column a storey",
             "# (E I = 2e6 N m^2, H = 3 m) fixed at the base and sliding at each floor, floor",
             "# masses of 1000 kg, a spectral acceleration linear from 2 m/s^2 at 0.05 s to",
             "# 5 m/s^2 at 1 s along x. The modes have a closed form; the SRSS of the modal",
             f"# peaks gives the top floor (node {n + 1}) {srss(modal_peaks(), n - 1):.6g} m. Written by",
             "# ../benchmarks.py.",
             "problem type: 3d", "analysis_type Dynamic", "dynamics_analysis_type Spectrum_Analysis",
             f"number_of_modes {n}", "matrix_storage Lumped", "damping_type Modal_Damping",
             f"damping_ratio {s['damping']:g}", "spectrum_analysis_type User_defined_spectrum",
             "begin_spectral_table"] + table + ["end_table", "jx 1 jy 0 jz 0", "WriteAsciiResults", "mesh",
                                                "MESH dimension = 3 ElemType Linear Nnode = 2", "Coordinates"]
    lines += [f"{i + 1} 0 0 {s['height'] * i:g}" for i in range(n + 1)]
    lines += ["end coordinates", "Elements"] + [f"{i} {i} {i + 1} 1" for i in range(1, n + 1)]
    lines += ["end elements", "materials", "1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=0", "end",
              "constraints", "1 111111 0 0 0 0 0 0"] + [f"{i} 011111 0 0 0 0 0 0" for i in range(2, n + 2)]
    m = s["mass"]
    lines += ["end", "nodal_point_mass"] + [f"{i} {m:g} {m:g} {m:g} 0 0 0" for i in range(2, n + 2)]
    lines += ["end", "nodal_point_loads", f"{n + 1} 0 0 0 0 0 0", "end"]
    return lines


# ---------------------------------------------------------------- plate modes
# A simply supported square steel plate, a = 1 m, t = 0.05 m (a / t = 20),
# E = 200 GPa, nu = 0.3, rho = 7850 kg/m^3, of 8 x 8 eight-noded
# quadrilaterals with the consistent mass; the hard support holds w and the
# rotation about each side's in-plane normal.
PLATE = dict(side=1.0, thickness=0.05, E=2e11, nu=0.3, density=7850.0, cells=8, modes=6)


def mindlin_frequencies():
    """The lowest frequencies (Hz) of the plate by Mindlin's theory (Mindlin
    1951; shear factor 5/6, rotary inertia rho t^3 / 12): for the mode (m, n)
    of wave number k^2 = pi^2 (m^2 + n^2) / a^2 the lower root w^2 of
    (S k^2 - rho t w^2) (D k^2 + S - I w^2) = S^2 k^2, S = 5/6 G t."""
    p = PLATE
    t, a = p["thickness"], p["side"]
    d = p["E"] * t ** 3 / (12 * (1 - p["nu"] ** 2))
    shear = 5 / 6 * p["E"] / (2 * (1 + p["nu"])) * t
    mass, inertia = p["density"] * t, p["density"] * t ** 3 / 12
    f = []
    for m in range(1, 5):
        for n in range(1, 5):
            k2 = math.pi ** 2 * (m * m + n * n) / a ** 2
            qa, qb = mass * inertia, -(mass * (d * k2 + shear) + inertia * shear * k2)
            qc = shear * k2 * (d * k2 + shear) - shear * shear * k2
            f.append(math.sqrt((-qb - math.sqrt(qb * qb - 4 * qa * qc)) / (2 * qa)) / (2 * math.pi))
    return sorted(f)[:p["modes"]]


def plate_modes():
    p = PLATE
    n = p["cells"]
    m, h = 2 * n, p["side"] / (2 * n)
    number, points = {}, []
    for j in range(m + 1):
        for i in range(m + 1):
            if i % 2 == 1 and j % 2 == 1:
                continue
            points.append((i * h, j * h))
            number[(i, j)] = len(points)
    elements = []
    for big_j in range(n):
        for big_i in range(n):
            i, j = 2 * big_i, 2 * big_j
            c = lambda di, dj: number[(i + di, j + dj)]  # noqa: E731
            elements.append([c(0, 0), c(2, 0), c(2, 2), c(0, 2), c(1, 0), c(2, 1), c(1, 2), c(0, 1)])
    lines = [f"# A simply supported square steel plate 1 m x 1 m x 50 mm of {n} x {n} eight-noded",
             "# quadrilaterals, its six lowest natural modes with the consistent mass; Mindlin's",
             "# closed form gives " + ", ".join(f"{f:.1f}" for f in mindlin_frequencies()) + " Hz.",
             "# Written by ../benchmarks.py.",
             "problem type: Plates", "analysis_type Dynamic", "dynamics_analysis_type Modal_Analysis",
             f"number_of_modes {p['modes']}", "deltat 0.1", "total_time 0", "matrix_storage Consistent",
             "damping_type Modal_Damping", "damping_ratio 0", "result_compression 1_step/1_DeltaT",
             "intial_conditions None", "WriteAsciiResults", "mesh",
             "MESH dimension = 3 ElemType Quadrilateral Nnode = 8", "Coordinates"]
    lines += [f"{k} {x:.12g} {y:.12g} 0" for k, (x, y) in enumerate(points, 1)]
    lines += ["end coordinates", "Elements"] + [f"{e} " + " ".join(map(str, v)) + " 1"
                                                for e, v in enumerate(elements, 1)]
    lines += ["end elements", "materials",
              f"1 E={p['E']:g} nu={p['nu']:g} t={p['thickness']:g} Weight={p['density'] * 9.8:g}", "end",
              "constraints"]
    for (i, j), k in sorted(number.items(), key=lambda e: e[1]):
        x, y = i in (0, m), j in (0, m)
        if x or y:
            lines.append(f"{k} 001{'1' if x else '0'}{'1' if y else '0'}0 0 0 0 0 0 0")
    return lines + ["end"]


# ---------------------------------------------------------------- output

def examples():
    return {"roof4": roof(4, ROOF_CELLS[4])[0], "roof8": roof(8, ROOF_CELLS[8])[0], "tetbeam": solid_beam(True)[0],
            "hexbeam": solid_beam(False)[0], "newmark": newmark(), "spectrum": spectrum(), "platemodes": plate_modes()}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, lines in examples().items():
        os.makedirs(os.path.join(root, name), exist_ok=True)
        path = os.path.join(root, name, name + ".dat")
        with open(path + ".tmp", "w") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
