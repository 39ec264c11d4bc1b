#!/usr/bin/env python3
"""The suite's reference cases: each reads the files a program wrote in a run
directory and gives what it computed beside an independent reference value.

    refcases.py figure CASE DIR     one line: the computed figure and its reference
    refcases.py report ROOT OUT     ROOT/CASE run directories -> OUT/index.html,
                                    one PNG per case, field pictures (a flow,
                                    a deformed shell, a mode shape) and the
                                    table of errors

scripts/demo.sh prints the figures; scripts/validate.sh runs the cases and
writes the report. The tolerances are those the end-to-end tests assert.
"""
import datetime
import html
import math
import os
import re
import subprocess
import sys
import textwrap

G = 9.81
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The generated strakon examples and their closed forms (imported without
# leaving compiled copies in the source tree).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "examples", "strakon"))
import benchmarks  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, "examples", "fluvane", "turbchannel"))
import channelcheck  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import refmodels  # noqa: E402


# ---------------------------------------------------------------- reading


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def blocks(text, name):
    """(time, {node: [values]}) of every result block whose name starts with
    name, in file order (Vistrel text results of both solvers)."""
    out = []
    for m in re.finditer(r'^Result "' + re.escape(name) + r'[^"]*" "[^"]*" (\S+)[^\n]*\n', text, re.M):
        start = text.index("Values\n", m.end()) + 7
        end = text.index("End Values", start)
        rows = {}
        for line in text[start:end].splitlines():
            fields = line.split()
            if fields:
                rows[int(fields[0])] = [float(x) for x in fields[1:]]
        out.append((float(m.group(1)), rows))
    if not out:
        raise ValueError(f'no result "{name}"')
    return out


def last(text, name):
    return blocks(text, name)[-1][1]


def records(path, sep=None):
    """The numeric fields of each line of a force or motion record (the body's
    quoted name dropped)."""
    rows = []
    for line in read(path).splitlines():
        fields = [f for f in line.split(sep) if f.strip() and not f.strip().startswith('"')]
        if fields:
            rows.append([float(f) for f in fields])
    return rows


def along(values, s):
    """Linear interpolation in equally spaced values from s = 0 to 1."""
    t = s * (len(values) - 1)
    k = min(int(t), len(values) - 2)
    return values[k] + (values[k + 1] - values[k]) * (t - k)


# ---------------------------------------------------------------- cases
#
# Each case gives a dict: "checks", a list of (quantity, computed, reference,
# tolerance, kind) with kind "abs" or "rel" (None: shown, not asserted), and
# "plot", a list of (label, x, y, style) series with the axis labels, for the
# report; the first check is the demo's figure.

# Ghia, Ghia & Shin (1982), J. Comput. Phys. 48, Table I, Re 100: u on the
# vertical centreline x = 0.5.
GHIA_Y = [1.0, .9766, .9688, .9609, .9531, .8516, .7344, .6172, .5000, .4531, .2813, .1719, .1016, .0703, .0625,
          .0547, 0.0]
GHIA_U = [1.0, .84123, .78871, .73722, .68717, .23151, .00332, -.13641, -.20581, -.21090, -.15662, -.10150,
          -.06434, -.04775, -.04192, -.03717, 0.0]


def cavity(d):
    n = 41
    v = last(read(os.path.join(d, "cavity.dat.res")), "Velocity (")
    u = [v[1 + n // 2 + n * k][0] for k in range(n)]
    y = [k / (n - 1) for k in range(n)]
    worst = max((abs(along(u, gy) - gu), gy, gu) for gy, gu in zip(GHIA_Y, GHIA_U) if gy < 0.95)
    return {"checks": [("u minimum on the vertical centreline, m/s (Ghia, Ghia & Shin 1982)", min(u), -0.21090, 0.05, "rel"),
                       (f"largest |u - Ghia| below y = 0.95 (at y = {worst[1]})", worst[0], 0.0, 0.02, "abs")],
            "plot": ("u on the vertical centreline x = 0.5 (m/s)", "y (m)", [("fluvane, 41 x 41 nodes", u, y, "-"),
                                           ("Ghia, Ghia & Shin 1982", GHIA_U, GHIA_Y, "o")])}


def channel_figures(res, cut_pressure_node):
    """Profile at x = 2 and inlet-to-outlet drop of the 41 x 11 channel."""
    text = read(res)
    v, p = last(text, "Velocity ("), last(text, "Pressure (")
    node = lambda i, j: 1 + i + 41 * j  # noqa: E731
    y = [0.1 * j for j in range(11)]
    u = [v[node(cut_pressure_node, j)][0] for j in range(11)]
    drop = sum(p[node(0, j)][0] - p[node(40, j)][0] for j in range(1, 10)) / 9
    worst = max(abs(a - 6 * b * (1 - b)) for a, b in zip(u, y))
    return y, u, drop, worst


POISEUILLE = ("Poiseuille 6 y (1 - y)", [6 * k / 50 * (1 - k / 50) for k in range(51)], [k / 50 for k in range(51)],
              "-")


def channel(d):
    y, u, drop, worst = channel_figures(os.path.join(d, "channel.dat.res"), 20)
    return {"checks": [("pressure drop over the length 4, Pa (12 mu U L / H^2)", drop, 4.8, 0.03, "rel"),
                       ("largest |u - 6 y (1 - y)| at x = 2", worst, 0.0, 0.03, "abs")],
            "plot": ("u at x = 2 (m/s)", "y (m)", [("fluvane", u, y, "o"), POISEUILLE])}


def solidchannel(d):
    """The channel split into a fluid and a solid half, the solid half's
    velocity and pressure against Poiseuille's flow: u = 6 y (1 - y), v = 0,
    p = p(4) + 12 mu U (4 - x) / H^2 = p(4) + 1.2 (4 - x)."""
    res = read(os.path.join(d, "solidchannel.dat.res"))
    y, u, drop, worst = channel_figures(os.path.join(d, "solidchannel.dat.res"), 30)
    t = last(res, "Temperature (")
    v, p = last(res, "Velocity ("), last(res, "Pressure (")
    solid = [(1 + i + 41 * j, 0.1 * i, 0.1 * j) for i in range(20, 41) for j in range(11)]
    outlet = sum(p[1 + 40 + 41 * j][0] for j in range(11)) / 11
    speed = max(max(abs(v[n][0] - 6 * b * (1 - b)), abs(v[n][1])) for n, _, b in solid)
    pressure = max(abs(p[n][0] - outlet - 1.2 * (4 - a)) for n, a, _ in solid)
    # The tolerances the end-to-end test sets on the solid half: 0.002 of
    # the mean speed and 0.5 % of the drop.
    return {"checks": [("pressure drop over the fluid and solid halves, Pa (12 mu U L / H^2)", drop, 4.8, 0.03, "rel"),
                       ("largest |u - 6 y (1 - y)| at x = 3, in the solid", worst, 0.0, 0.03, "abs"),
                       ("solid temperature at x = 3 (50 (x - 2))", t[1 + 30 + 41 * 5][0], 50.0, 1e-6, "abs"),
                       ("largest |u - 6 y (1 - y)| or |v| over the solid half x >= 2, m/s (Poiseuille)", speed, 0.0,
                        0.002, "abs"),
                       ("largest |p - p(4) - 1.2 (4 - x)| over the solid half, Pa (Poiseuille)", pressure, 0.0,
                        0.005 * 4.8, "abs")],
            "plot": ("u at x = 3 (m/s)", "y (m)", [("fluvane, solid set", u, y, "o"), POISEUILLE])}


def strip(d, name, result, exact, tolerance, axis):
    values = last(read(os.path.join(d, name + ".dat.res")), result)
    x = [0.1 * ((n - 1) % 11) for n in sorted(values)]
    computed = [values[n][0] for n in sorted(values)]
    worst = max(abs(c - exact(a)) for a, c in zip(x, computed))
    grid = [k / 100 for k in range(101)]
    return x, computed, worst, {"plot": ("x (m)", axis, [("fluvane", x, computed, "o"),
                                                     ("exact", grid, [exact(a) for a in grid], "-")])}


TEMPERATURE = "temperature (degrees)"


def conduction(d):
    x, t, worst, out = strip(d, "conduction", "Temperature (", lambda a: 100 * a, 1e-4, TEMPERATURE)
    out["checks"] = [("temperature at x = 0.5 (exact 100 x)", t[x.index(0.5)], 50.0, 1e-4, "abs"),
                     ("largest |T - 100 x|", worst, 0.0, 1e-4, "abs")]
    return out


def slabs_exact(a):
    return 160 * a if a <= 0.5 else 80 + 40 * (a - 0.5)


def slabs(d):
    x, t, worst, out = strip(d, "slabs", "Temperature (", slabs_exact, 1e-4, TEMPERATURE)
    out["checks"] = [("interface temperature at x = 0.5 (exact 80)", t[x.index(0.5)], 80.0, 1e-4, "abs"),
                     ("largest |T - exact|", worst, 0.0, 1e-4, "abs")]
    return out


def phistrip(d):
    x, phi, worst, out = strip(d, "phistrip", "Dye", lambda a: a, 1e-6, "Dye, a transported scalar (-)")
    out["checks"] = [("Dye at x = 0.5 (exact x)", phi[x.index(0.5)], 0.5, 1e-6, "abs")]
    return out


def decay_history(d, result):
    history = blocks(read(os.path.join(d, "decay.dat.res")), result)
    return [t for t, _ in history], [rows[1][0] for _, rows in history]


def decay_case(d, model, law, source):
    """Homogeneous turbulence at rest in the closed box: k(t) by the model's
    closed form (k0 = 1, eps0 = 1, omega0 = sqrt(k0) / L0 = 1 / 0.09)."""
    times, k = decay_history(d, "Eddy Energy ")
    grid = [i / 50 for i in range(51)]
    return {"checks": [(f"k at t = 1, {model}, m^2/s^2 ({source})", k[-1], law(1.0), 0.01, "rel")],
            "plot": ("time (s)", "turbulent kinetic energy k (m^2/s^2)",
                     [(f"fluvane, {model}", times, k, "o"), ("closed form", grid, [law(t) for t in grid], "-")])}


OMEGA0 = 1 / 0.09


def decay(d):
    return decay_case(d, "k-epsilon", lambda t: (1 + 0.92 * t) ** (-1 / 0.92),
                      "k0 (1 + (C2 - 1) t)^(-1/(C2 - 1)), Launder & Spalding 1974")


def decay_komega(d):
    return decay_case(d, "k-omega", lambda t: (1 + 0.075 * OMEGA0 * t) ** (-0.09 / 0.075),
                      "k0 (1 + beta omega0 t)^(-beta*/beta), beta = 0.075, Wilcox 1988")


def decay_sst(d):
    # Far from walls the blending F1 is 0: the k-epsilon branch's beta_2.
    return decay_case(d, "SST", lambda t: (1 + 0.0828 * OMEGA0 * t) ** (-0.09 / 0.0828),
                      "k0 (1 + beta2 omega0 t)^(-beta*/beta2), beta2 = 0.0828, Menter 1994")


def decay_sa(d):
    """Without vorticity and far from walls the Spalart-Allmaras variable is
    neither produced nor destroyed: nu_t keeps its initial sqrt(k0) L0."""
    times, nut = decay_history(d, "Eddy Viscosity")
    initial = math.sqrt(1.0) * 0.09
    return {"checks": [("eddy viscosity at t = 1, Spalart-Allmaras, m^2/s (no production or destruction without "
                        "shear or wall: sqrt(k0) L0 = 0.09; Spalart & Allmaras 1992)", nut[-1], initial, 1e-6,
                        "rel")],
            "plot": ("time (s)", "eddy viscosity nu_t (m^2/s)",
                     [("fluvane, Spalart-Allmaras", times, nut, "o"), ("closed form", [0, 1], [initial] * 2, "-")])}


def plate_friction(d):
    fx = records(os.path.join(d, "plate.dat.for"), "\t")
    cf = [r[7] / 0.5 for r in fx]
    ittc = 0.075 / (math.log10(1e7) - 2) ** 2
    steps = list(range(1, len(cf) + 1))
    # The mean of the last 25 steps: the steady force keeps a chatter of up to
    # 0.4 % from step to step. Steady: the least-squares line through the last
    # 100 steps changes by 0.3 % of their mean along them.
    last = cf[-100:]
    mean = sum(last) / len(last)
    middle = (len(last) - 1) / 2
    slope = sum((k - middle) * (c - mean) for k, c in enumerate(last)) / sum((k - middle) ** 2 for k in range(len(last)))
    return {"checks": [("friction coefficient C_F at Re 1e7 (ITTC-1957 line)", sum(cf[-25:]) / 25, ittc, 0.10,
                        "rel"),
                       ("change of C_F along the last 100 steps over its mean (steady: 0)",
                        slope * (len(last) - 1) / mean, 0.0, 0.01, "abs")],
            "plot": ("time step", "friction coefficient C_F (-)", [("fluvane, wall-law shear", steps, cf, "-"),
                                                                   ("ITTC-1957", [1, steps[-1]], [ittc, ittc], "--")]),
            "integer_x": True}


def turbchannel_case(d, model):
    """Developed flow in the half channel of examples/fluvane/turbchannel
    (Re_m = 40,000, "YplusWall" at y+ = 50, 81 x 21 nodes) over x = 20 .. 30:
    C_f from h (-dp/dx) against Dean's correlation, u+ against the log law,
    the wall law's shear against h (-dp/dx)."""
    path = os.path.join(d, "turbchannel.dat")
    f = channelcheck.figures(path)
    dean = 0.073 * 40000 ** -0.25
    yplus, uplus = channelcheck.profile(path)
    inside = [(y, u) for y, u in zip(yplus, uplus) if 30 <= y <= 1000]
    log = [(y, math.log(y) / 0.41 + 5.2) for y in (30 * 1.1 ** i for i in range(37))]
    return {"checks": [(f"C_f, {model} (Dean 1978, 0.073 Re_m^-0.25)", f["cf"], dean, 0.15, "rel"),
                       (f"largest |u+ - log law| for 30 <= y+ <= 200, {model} (ln(y+)/0.41 + 5.2)",
                        f["uplus"], 0.0, 1.5, "abs"),
                       (f"wall law's shear / h (-dp/dx), {model} (momentum balance)", f["wall"], 1.0, 0.1, "rel")],
            "plot": ("y+", "u+ at x = 25",
                     [(f"fluvane, {model}", [y for y, _ in inside], [u for _, u in inside], "o"),
                      ("log law", [y for y, _ in log], [u for _, u in log], "-")]),
            "log_x": True}


def turbchannel_keps(d):
    return turbchannel_case(d, "k-epsilon")


def turbchannel_komega(d):
    return turbchannel_case(d, "k-omega")


def turbchannel_sst(d):
    return turbchannel_case(d, "SST")


def turbchannel_kkt(d):
    return turbchannel_case(d, "K_KT")


def freefall(d):
    z = [r[3] for r in records(os.path.join(d, "freefall.dat.mov"))]
    dt = 0.1
    v = [(b - a) / dt for a, b in zip([0.0] + z, z)]
    t = [dt * (k + 1) for k in range(len(z))]
    return {"checks": [("velocity at t = 1 s, m/s (-g t)", v[-1], -G * t[-1], 1e-6, "rel")],
            "plot": ("time (s)", "vertical velocity (m/s)", [("fluvane", t, v, "o"),
                                                             ("-g t", t, [-G * a for a in t], "-")])}


def archimedes(d):
    fz = [r[3] for r in records(os.path.join(d, "archimedes.dat.for"))]
    return {"checks": [("box pressure force, N (rho g V)", fz[-1], 1000 * G * 0.125, 1e-4, "rel")],
            "bars": "force (N)"}


def sinktrim(d):
    text = read(os.path.join(d, "sinktrim.dat.sat"))
    frees = text[text.index("Frees Top;"):text.index("end frees;")].splitlines()[1:]
    heights = [float(line.split()[2].rstrip(";")) for line in frees]
    worst = max(heights, key=lambda h: abs(h - 1.0))
    return {"checks": [("free-surface height furthest from the water line, m (z = 1)", worst, 1.0, 1e-12, "abs")],
            "bars": "height (m)"}


def shapebump(d):
    rows = blocks(read(os.path.join(d, "shapebump.dat.res")), "Mesh Deformation (")[-1][1]
    peak = max(rows[n][2] for n in range(1, 26))
    return {"checks": [("bump peak, m (0.025 x the plate's diagonal)", peak, 0.025 * math.sqrt(2), 1e-5, "rel")],
            "bars": "height (m)"}


def tank(d):
    p = last(read(os.path.join(d, "tank.dat.res")), "TotalPressure (")
    return {"checks": [("total pressure at the bottom, Pa (rho g h)", p[1][0], 1000 * G * 1, 1e-5, "rel")],
            "bars": "pressure (Pa)"}


def cantilever(d):
    P, L, EI = 3000.0, 2.0, 2e11 * 1e-5
    u = last(read(os.path.join(d, "cantilever.moravel.res")), "Displacements")
    x = [0.2 * k for k in range(11)]
    w = [abs(u[k + 1][1]) for k in range(11)]
    exact = lambda a: P * a * a * (3 * L - a) / (6 * EI)  # noqa: E731
    return {"checks": [("tip deflection, m (P L^3 / (3 E I))", w[-1], exact(L), 4e-12, "abs")],
            "plot": ("x (m)", "deflection (m)", [("strakon, ten beam elements", x, w, "o"),
                                                 ("P x^2 (3 L - x) / (6 E I)", x, [exact(a) for a in x], "-")])}


def navier(x, y, terms=199):
    """Navier's series for the simply supported unit plate under a uniform
    load, w D / (q a^4) (Timoshenko & Woinowsky-Krieger 1959, section 30)."""
    s = 0.0
    for m in range(1, terms + 1, 2):
        for n in range(1, terms + 1, 2):
            s += math.sin(m * math.pi * x) * math.sin(n * math.pi * y) / (m * n * (m * m + n * n) ** 2)
    return 16 / math.pi ** 6 * s


def plate(d):
    E, t, nu = 1e6, 0.01, 0.3
    D = E * t ** 3 / (12 * (1 - nu * nu))
    w = last(read(os.path.join(d, "plate.moravel.res")), "Displacements")
    x = [k / 8 for k in range(9)]
    computed = [abs(w[1 + k + 9 * 4][2]) for k in range(9)]
    grid = [k / 64 for k in range(65)]
    # The end-to-end test asserts 1 % on 16 x 16 cells; this 8 x 8 mesh is
    # shown beside the series.
    return {"checks": [("centre deflection on 8 x 8 cells, m (Navier's series)", computed[4],
                        navier(0.5, 0.5, 99) / D, None, "rel")],
            "plot": ("x (m)", "deflection w on y = 0.5 (m)",
                     [("strakon, 8 x 8 cells of DKT triangles", x, computed, "o"),
                                           ("Navier's series", grid, [navier(a, 0.5, 49) / D for a in grid], "-")])}


def modal(d):
    f = [float(line.split("=")[1]) for line in read(os.path.join(d, "modal.info")).splitlines()
         if line.startswith("Freq_")]
    m = 76930.0 / 9.8 * 5e-3
    beta = [1.8751, 4.6941]
    exact = [b * b / (2 * math.pi) * math.sqrt(2e11 * 1e-5 / (m * 2.0 ** 4)) for b in beta]
    return {"checks": [("first natural frequency, Hz (Euler-Bernoulli)", f[0], exact[0], 0.01, "rel"),
                       ("second over first frequency (6.267)", f[1] / f[0], 6.267, 0.02, "rel")],
            "plot": ("bending mode in the x-y plane (number)", "frequency (Hz)",
                     [("strakon", [1, 2], f[:2], "o"), ("Euler-Bernoulli", [1, 2], exact, "x")]),
            "integer_x": True}


# The bundled beam (examples/strakon/concrete/beam.dat) by hand, to EHE as the
# design implements it: fcd = fck / 1.5, fyd = fyk / 1.15, the rectangular
# stress block 0.85 fcd over 0.8 x (EHE 39.5, 42.1), the nominal covering
# r_min + delta r = 25 + 10 mm for class IIa and normal control (EHE 37.2.4),
# one row of bars whose centroid lies the covering plus half a diameter in.
CONCRETE = dict(fck=25e6, fyk=500e6, gamma_c=1.5, gamma_s=1.15, Es=2e11, b=0.30, h=0.50, covering=0.025 + 0.010,
                separation=0.02, moment=30e3 * 6.0 ** 2 / 8)


def bar_area(diameter):
    return math.pi * (0.0005 * diameter) ** 2


def description_bars(text, face):
    """(count, diameter mm) of each entry of a face ("As" or "A's") of a
    section description."""
    m = re.search(r"(?:^|\s)" + re.escape(face) + r"=(\S+)", text)
    return [(int(n), int(dia)) for n, dia in re.findall(r"(\d+)D(\d+)", m.group(1))] if m else []


def design_strengths():
    c = CONCRETE
    return c["fck"] / c["gamma_c"], c["fyk"] / c["gamma_s"]


def required_steel(depth):
    """The tension steel that carries the design moment with the block:
    M = 0.85 fcd b y (d - y/2), As = 0.85 fcd b y / fyd; the neutral axis
    y / 0.8 must leave the steel yielded (eps_s >= fyd / Es)."""
    c = CONCRETE
    fcd, fyd = design_strengths()
    y = depth * (1 - math.sqrt(1 - 2 * c["moment"] / (0.85 * fcd * c["b"] * depth ** 2)))
    x = y / 0.8
    assert 0.0035 * (depth - x) / x >= fyd / c["Es"], "the hand calculation assumes yielded steel"
    return 0.85 * fcd * c["b"] * y / fyd


def hand_capacity(bars):
    """(effective depth, area, ultimate moment) of one row of tension bars,
    compressed bars left out: y = As fyd / (0.85 fcd b), Mu = As fyd (d - y/2)."""
    c = CONCRETE
    fcd, fyd = design_strengths()
    area = sum(n * bar_area(dia) for n, dia in bars)
    largest = max(dia for _, dia in bars) / 1000
    width = sum(n * dia / 1000 for n, dia in bars) + (sum(n for n, _ in bars) - 1) * max(c["separation"], largest)
    assert width <= c["b"] - 2 * c["covering"] + 1e-9, "the hand calculation assumes one row of bars"
    cover = c["covering"] + sum(n * bar_area(dia) * dia / 2000 for n, dia in bars) / area
    depth = c["h"] - cover
    y = area * fyd / (0.85 * fcd * c["b"])
    return depth, area, area * fyd * (depth - y / 2)


def concrete(d):
    """The midspan section (Section1) of the designed beam under q L^2 / 8 =
    135 kN m: its bottom bars against the area required by hand, and its
    capacity ratio against the hand capacity of those bars."""
    lines = read(os.path.join(d, "beam.res")).splitlines()
    section = next(line for line in lines if line.startswith("Section1 "))
    ratio = float(next(line for line in lines if line.startswith("SEC 1: CS Longitudinal ")).split()[-1])
    bars = description_bars(section, "As")
    depth, area, capacity = hand_capacity(bars)
    required = required_steel(depth)
    counts = {}
    for n, dia in bars:
        counts[dia] = counts.get(dia, 0) + n
    chosen = " + ".join(f"{n} bars of {dia} mm" for dia, n in sorted(counts.items()))
    return {"checks": [(f"tension steel the design chose ({chosen}), cm2, at least the area required by hand "
                        f"(EHE block, d = {depth:.4f} m)", area * 1e4, required * 1e4, 0.0, "atleast"),
                       ("capacity ratio Mu/Md of Section 1 (CS Longitudinal) beside the hand Mu of those bars "
                        f"(compressed bars left out) over Md = 135 kN m", ratio, capacity / CONCRETE["moment"],
                        0.01, "rel")],
            "bars": "steel area (cm2) / ratio (-)"}


def particulars(d):
    """Length, beam, draft (m) and speed (knots) from pre-1.txt."""
    lines = read(os.path.join(d, "pre-1.txt")).splitlines()
    return [float(lines[k].split()[1]) for k in range(4)]


def michell(length, beam, draft, speed, steps=40000):
    """Thin-ship wave resistance coefficient of the Wigley hull
    y = B/2 (1 - (2x/L)^2) (1 - (z/T)^2) by Michell's integral (Michell 1898;
    Wehausen 1973, eq. 3.23), over the wetted surface of both sides."""
    k0 = 9.81 / speed ** 2

    def along(a):  # integral of (2x/L) sin(a x) over the length
        h = length / 2
        return 4 / length * (math.sin(a * h) / a ** 2 - h * math.cos(a * h) / a)

    def depth(b):  # integral of (1 - z^2/T^2) exp(b z) from -T to 0
        e = math.exp(-b * draft)
        return (1 - e) / b - (2 / b ** 3 - e * (draft ** 2 / b + 2 * draft / b ** 2 + 2 / b ** 3)) / draft ** 2

    # lambda = cosh t removes the root at lambda = 1; the depth factor ends
    # the integrand long before t = 8.
    total, dt = 0.0, 8.0 / steps
    for i in range(steps):
        lam = math.cosh((i + 0.5) * dt)
        amplitude = 2 * beam / length * along(lam * k0) * depth(lam * lam * k0)
        total += amplitude ** 2 * lam * lam * dt
    resistance = 4 * 9.81 ** 2 / (math.pi * speed ** 2) * total  # R / rho
    n = 200
    area = 0.0
    for i in range(n):
        for j in range(n):
            xi, zeta = -1 + (2 * i + 1) / n, -(j + 0.5) / n
            fx = -2 * beam / length * xi * (1 - zeta ** 2)
            fz = -beam / draft * (1 - xi ** 2) * zeta
            area += 2 * math.sqrt(1 + fx * fx + fz * fz) * (length / n) * (draft / n)
    return resistance / (0.5 * speed ** 2 * area)


def hull_cw(d):
    """Sum of Cp n_x dA over the hull panels, over their area (one side)."""
    def rows(name):  # the numbers of each line after its index; dashed and empty lines skipped
        return [[float(v) for v in line.split()[1:]] for line in read(os.path.join(d, name)).splitlines()
                if line.strip() and not line.startswith("-")]

    hull = int(rows("datos.dat")[2][0]) // 4
    nodes, panels, cp = rows("XX.dat"), rows("PANELES.dat"), rows("centr_cp.dat")
    force = area = 0.0
    for p in range(hull):
        c = [nodes[int(panels[p][k]) - 1] for k in range(4)]
        a = [c[3][i] - c[1][i] for i in range(3)]
        b = [c[2][i] - c[0][i] for i in range(3)]
        n = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
        force += cp[p][3] * 0.5 * n[0]
        area += 0.5 * math.sqrt(sum(v * v for v in n))
    return force / area


def explained_share(x, z, k):
    """Least squares z = a cos kx + b sin kx + c: the share of the variance of
    z that it explains."""
    f = [(math.cos(k * a), math.sin(k * a), 1.0) for a in x]
    m = [[sum(r[i] * r[j] for r in f) for j in range(3)] + [sum(r[i] * v for r, v in zip(f, z))] for i in range(3)]
    for c in range(3):
        for r in range(3):
            if r != c:
                q = m[r][c] / m[c][c]
                m[r] = [m[r][j] - q * m[c][j] for j in range(4)]
    coefficients = [m[i][3] / m[i][i] for i in range(3)]
    mean = sum(z) / len(z)
    residual = sum((v - sum(c * g for c, g in zip(coefficients, r))) ** 2 for r, v in zip(f, z))
    return 1 - residual / sum((v - mean) ** 2 for v in z)


def fitted_wavelength(x, z, k0):
    """The single wave number between k0 / 2 and 2 k0 that explains most of
    the cut: a scan, then a bisection of the step around the best."""
    best = max((explained_share(x, z, f * k0), f * k0) for f in [0.5 + 0.005 * i for i in range(301)])
    h = 0.0025 * k0
    while h > 1e-7 * k0:
        best = max([best] + [(explained_share(x, z, k), k) for k in (best[1] - h, best[1] + h)])
        h /= 2
    return 2 * math.pi / best[1]


def wigley(d):
    """The transverse wave on the first cut, fitted with one wavelength from
    one wavelength behind the stern on (as the mesh-convergence test does)."""
    length, beam, draft, knots = particulars(d)
    speed = knots * 1852 / 3600
    wavelength = 2 * math.pi * speed ** 2 / 9.81
    cut = sorted(os.path.join(d, f) for f in os.listdir(d) if re.match(r"long_cut_.*B\.dat$", f))[0]
    x, z = [], []
    for line in read(cut).splitlines():
        fields = line.split()
        if len(fields) == 4 and float(fields[0]) > 0:
            x.append(float(fields[1]))
            z.append(float(fields[3]))
    behind = [(a, b) for a, b in zip(x, z) if a < -length / 2 - wavelength]
    fitted = fitted_wavelength([a for a, _ in behind], [b for _, b in behind], 2 * math.pi / wavelength)
    checks = [("fitted wavelength behind the stern, m (2 pi U^2 / g)", fitted, wavelength, 0.04, "rel")]
    if os.path.exists(os.path.join(d, "centr_cp.dat")):
        checks.append(("wave resistance coefficient (Michell's thin-ship integral)", hull_cw(d),
                       michell(length, beam, draft, speed), None, "rel"))
    # The theoretical wavelength laid off from the last crest behind the stern.
    crest = max(behind, key=lambda p: p[1])[0]
    marks = [crest - k * wavelength for k in range(-3, 4) if min(x) <= crest - k * wavelength <= -length / 2]
    return {"checks": checks,
            "plot": ("x (m)", "wave elevation on the first cut (m)", [("panel chain", x, z, "-")]),
            "marks": (marks, f"crests every 2 pi U^2 / g = {wavelength:.2f} m")}


def panelpost(d):
    """panelpost's wave pattern (z / L) on the free surface's row nearest the
    centreline behind the stern, fitted with one wavelength."""
    length, _, _, knots = particulars(d)
    speed = knots * 1852 / 3600
    wavelength = 2 * math.pi * speed ** 2 / G
    mesh = read(os.path.join(d, "dawson.moravel.bon")).splitlines()
    points = {int(f[0]): [float(v) for v in f[1:4]] for f in (line.split() for line in
              mesh[mesh.index("coordenadas") + 1:mesh.index("conectividades")])}
    result = read(os.path.join(d, "dawson.moravel.res")).splitlines()
    start = next(i for i, line in enumerate(result) if line.startswith("Wave_Pattern_")) + 1
    wave = {int(f[0]): float(f[1]) for f in (line.split() for line in result[start:start + len(points)])}
    surface = [n for n, v in wave.items() if points[n][0] < -length / 2 - wavelength]
    row = min(abs(points[n][1]) for n in surface)
    cut = sorted((points[n][0], wave[n] * length) for n in surface if abs(points[n][1]) - row < 1e-9)
    fitted = fitted_wavelength([a for a, _ in cut], [b for _, b in cut], 2 * math.pi / wavelength)
    return {"checks": [(f"wavelength of panelpost's wave pattern at y = {row:.3g} m behind the stern, m "
                        "(transverse Kelvin waves 2 pi U^2 / g)", fitted, wavelength, 0.04, "rel")],
            "plot": ("x (m)", "wave elevation (m)", [("panelpost, Wave_Pattern_ x L", [a for a, _ in cut],
                                                       [b for _, b in cut], ".-")])}


XLSX = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
        "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}


def xlsx_cells(path, sheet):
    """{cell reference: stored value} of a worksheet of an Office Open XML
    workbook, read with the standard library."""
    import xml.etree.ElementTree as ET
    import zipfile
    with zipfile.ZipFile(path) as z:
        book = ET.fromstring(z.read("xl/workbook.xml"))
        targets = {r.get("Id"): r.get("Target") for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))}
        rid = next(s.get("{%s}id" % XLSX["r"]) for s in book.find("m:sheets", XLSX) if s.get("name") == sheet)
        root = ET.fromstring(z.read("xl/" + targets[rid].split("xl/")[-1]))
    return {c.get("r"): c.find("m:v", XLSX).text for c in root.iter("{%s}c" % XLSX["m"])
            if c.find("m:v", XLSX) is not None}


def talvex(d):
    """The workbook's 1 - X/L and Z/L columns of the first cut against the
    cut file by hand."""
    length = particulars(d)[0]
    cut = sorted(f for f in os.listdir(d) if re.match(r"long_cut_.*B\.dat$", f))[0]
    stations = {}
    for line in read(os.path.join(d, cut)).splitlines():
        fields = line.split()
        if len(fields) == 4 and float(fields[0]) > 0:
            stations[int(float(fields[0]))] = (float(fields[1]), float(fields[3]))
    cells = xlsx_cells(os.path.join(d, "Longitudinal_wave_cuts.xlsx"), cut[:-4])
    worst, rows, r = 0.0, 0, 7
    while f"A{r}" in cells:
        x, z = stations[int(float(cells[f"A{r}"]))]
        worst = max(worst, abs(float(cells[f"E{r}"]) - (1 - x / length)), abs(float(cells[f"F{r}"]) - z / length))
        rows, r = rows + 1, r + 1
    return {"checks": [(f"largest |cell - hand value| of 1 - X/L and Z/L over the {rows} rows of sheet "
                        f"{cut[:-4]} (the cut file over L by hand)", worst, 0.0, 1e-6, "abs"),
                       ("rows of the sheet beside the stations of the cut file", rows, len(stations), 0, "abs")],
            "bars": "deviation (-) / rows"}


def vtk_collections(d):
    """{collection file: [(time, .vtu path)]} of the .pvd files in d/vtk."""
    import xml.etree.ElementTree as ET
    out = {}
    for name in sorted(os.listdir(os.path.join(d, "vtk"))):
        if name.endswith(".pvd"):
            sets = ET.parse(os.path.join(d, "vtk", name)).getroot().iter("DataSet")
            out[name] = [(float(s.get("timestep")), os.path.join(d, "vtk", s.get("file"))) for s in sets]
    return out


def vtu_by_vtk(path):
    """(points, {array name: rows}) of a .vtu file read by VTK."""
    from vtkmodules.util.numpy_support import vtk_to_numpy
    from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader
    reader = vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    data = grid.GetPointData()
    arrays = {data.GetArrayName(k): vtk_to_numpy(data.GetArray(k)).reshape(grid.GetNumberOfPoints(), -1)
              for k in range(data.GetNumberOfArrays())}
    return vtk_to_numpy(grid.GetPoints().GetData()), arrays


VTK_TYPES = {"Float32": "<f4", "Float64": "<f8"}


def vtu_by_format(path):
    """The same read by the file format alone (VTK's XML files with raw
    appended data and UInt32 block sizes, as res2vtk writes them)."""
    import numpy as np
    import xml.etree.ElementTree as ET
    with open(path, "rb") as f:
        content = f.read()
    mark = content.index(b"<AppendedData")
    data = content[content.index(b"_", mark) + 1:]
    head = ET.fromstring(content[:mark].decode() + "</VTKFile>")

    def values(array):
        offset = int(array.get("offset"))
        size = int(np.frombuffer(data, "<u4", 1, offset)[0])
        kind = np.dtype(VTK_TYPES[array.get("type")])
        return np.frombuffer(data, kind, size // kind.itemsize, offset + 4).reshape(
            -1, int(array.get("NumberOfComponents", "1")))

    arrays = {a.get("Name"): values(a) for a in head.find("UnstructuredGrid/Piece/PointData")}
    return values(head.find("UnstructuredGrid/Piece/Points/DataArray")), arrays


def vtu_point_arrays(path):
    """(points, {array name: rows}, reader) by VTK (python3-vtk9 or
    ParaView's) when it imports, else by the file format."""
    try:
        return (*vtu_by_vtk(path), "VTK")
    except ImportError:
        return (*vtu_by_format(path), "this script's reader of VTK's XML format")


def round_trip(d, collection, points, values, result):
    """The largest difference between a nodal result of the text files and
    the array of the collection's last .vtu, over the largest value; the
    points are matched by their coordinates."""
    import numpy as np
    xyz, arrays, reader = vtu_point_arrays(vtk_collections(d)[collection][-1][1])
    name = next(a for a in arrays if a == result or a.startswith(result + " "))
    nodes = sorted(points)
    where = np.array([points[n] for n in nodes])
    worst = largest = 0.0
    for k, p in enumerate(xyz):
        text = values[nodes[int(np.argmin(((where - p) ** 2).sum(axis=1)))]]
        for c, v in enumerate(text):
            worst = max(worst, abs(float(arrays[name][k][c]) - v))
            largest = max(largest, abs(v))
    return worst / largest, len(xyz), f"{name}\" read by {reader}"


def res2vtk(d):
    """res2vtk's files read back (by VTK where it imports) against the text
    results: the roof's displacements (strakon) and the cavity's velocity
    and pressure (fluvane)."""
    checks = []
    roof = strakon_text(d, "roof4")
    points, _ = strakon_mesh(os.path.join(d, "roof4.moravel.msh"))
    worst, count, name = round_trip(d, "roof4.moravel.Estatic.pvd", points, last(roof, "Displacements"),
                                    "Displacements")
    checks.append((f"roof4 (strakon): largest |.vtu - .res| of \"{name}, at {count} points, over the largest value",
                   worst, 0.0, 1e-6, "abs"))
    cavity = read(os.path.join(d, "cavity.dat.res"))
    points, _ = fluvane_mesh(os.path.join(d, "cavity.dat"))
    for result in ("Velocity", "Pressure"):
        values = {n: v[:2] if result == "Velocity" else v for n, v in last(cavity, result + " (").items()}
        worst, count, name = round_trip(d, "cavity.dat.TURVEX.pvd", points, values, result)
        checks.append((f"cavity (fluvane): largest |.vtu - .res| of \"{name}, at {count} points, over the largest "
                       "value", worst, 0.0, 1e-6, "abs"))
    return {"checks": checks, "bars": "deviation (-)"}


# ---------------------------------------------------------------- meshes
#
# Field pictures read a run's mesh and results from the text files: the
# nodes and linear elements of a fluvane data file, strakon's Vistrel mesh
# file (-p). mesh_of returns (points {node: (x, y, z)}, cells [[node, ...]])
# for either; the pictures take only that and a result's node values, so
# another source of the same (VTK files of the run) replaces these readers
# alone.


def fluvane_mesh(path):
    """The nodes and the first element set of a fluvane data file."""
    lines = read(path).splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Nodes ")) + 1
    points = {}
    for line in lines[start:]:
        fields = line.split()
        if not fields or not fields[0].isdigit():
            break
        points[int(fields[0])] = tuple(float(v) for v in fields[1:4])
    first = lines.index("Elements") + 1
    # The set's line above its elements gives their nodes.
    header = next(line for line in reversed(lines[:first]) if "NNode" in line)
    nodes = int(re.search(r"NNode (\d+)", header).group(1))
    cells = []
    for line in lines[first:lines.index("End Elements", first)]:
        cells.append([int(v) for v in line.split()[1:1 + nodes]])
    return points, cells


def strakon_mesh(path):
    """The nodes and elements of a Vistrel text mesh file (every mesh)."""
    points, cells, block = {}, [], None
    for line in read(path).splitlines():
        low = line.strip().lower()
        if low in ("coordinates", "elements"):
            block = low
        elif low.startswith("end "):
            block = None
        elif block and line.split():
            fields = line.split()
            if block == "coordinates":
                points[int(fields[0])] = tuple(float(v) for v in fields[1:4])
            else:
                cells.append([int(v) for v in fields[1:]])
    return points, cells


def mesh_of(d, name):
    """The run's mesh: strakon's name.moravel.msh or fluvane's data file."""
    msh = os.path.join(d, name + ".moravel.msh")
    return strakon_mesh(msh) if os.path.exists(msh) else fluvane_mesh(os.path.join(d, name))


# ---------------------------------------------------------------- cases added


def strakon_last(d, name, result):
    return last(read(os.path.join(d, name + ".moravel.res")), result)


def roof(d, name, nodes_per_element, cells):
    """Scordelis-Lo: the vertical displacement at the free edge's midpoint."""
    _, node = benchmarks.roof(nodes_per_element, cells)
    u = strakon_last(d, name, "Displacements")
    points, _ = mesh_of(d, name)
    edge = sorted((p[0], -u[n][2]) for n, p in points.items() if abs(p[2] - points[node][2]) < 1e-9)
    label = f"{cells} x {cells} {nodes_per_element}-noded shells"
    return {"checks": [(f"vertical displacement at the free edge's midpoint, ft (Scordelis-Lo 0.3024), {label}",
                        -u[node][2], 0.3024, ROOF_TOLERANCE[nodes_per_element], "rel")],
            "plot": ("x along the free edge from the diaphragm (ft)", "downward displacement (ft)",
                     [("strakon, " + label, [e[0] for e in edge], [e[1] for e in edge], "o-"),
                      ("reference at midspan, 0.3024 ft", [25.0], [0.3024], "x")]),
            "field": ("deformed", name, "Displacements")}


# The 4-noded shells on 16 x 16 cells within 1.5 % (1.1 % below, converging
# from below as CalculiX's S4, 0.6 % below there) and the 8-noded ones on
# 8 x 8 within 1 % (0.4 % measured); the end-to-end test asserts the same.
ROOF_TOLERANCE = {4: 0.015, 8: 0.01}


def roof4(d):
    return roof(d, "roof4", 4, benchmarks.ROOF_CELLS[4])


def roof8(d):
    return roof(d, "roof8", 8, benchmarks.ROOF_CELLS[8])


def solid_beam(d, name, tetras):
    u = strakon_last(d, name, "Displacements")
    _, centre = benchmarks.solid_beam(tetras)
    points, _ = mesh_of(d, name)
    exact = benchmarks.beam_tip_deflection()
    b = benchmarks.BEAM
    axis = sorted((p[0], -u[n][2]) for n, p in points.items() if abs(p[1]) < 1e-12 and abs(p[2]) < 1e-12)
    inertia = b["side"] ** 4 / 12
    grid = [k / 50 * b["length"] for k in range(51)]
    shear = b["E"] / (2 * (1 + b["nu"]))
    # Bending and shear deflection of Timoshenko's beam along the axis.
    theory = [b["P"] * x * x * (3 * b["length"] - x) / (6 * b["E"] * inertia)
              + b["P"] * x / (5 / 6 * shear * b["side"] ** 2) for x in grid]
    kind = "ten-noded tetrahedra" if tetras else "twenty-noded hexahedra"
    return {"checks": [(f"tip deflection, m (Timoshenko beam P L^3 / (3 E I) + P L / (kappa G A)), {kind}",
                        -u[centre][2], exact, 0.02, "rel")],
            "plot": ("x along the axis (m)", "downward deflection (m)",
                     [(f"strakon, {kind}", [a[0] for a in axis], [a[1] for a in axis], "o"),
                      ("Timoshenko beam", grid, theory, "-")])}


def tetbeam(d):
    return solid_beam(d, "tetbeam", True)


def hexbeam(d):
    return solid_beam(d, "hexbeam", False)


def newmark(d):
    history = blocks(read(os.path.join(d, "newmark.moravel.res")), "Displacements")
    t = [time for time, _ in history]
    u = [rows[2][0] for _, rows in history]
    exact = [benchmarks.newmark_displacement(a) for a in t]
    peak = max(abs(v) for v in exact)
    worst = max(abs(a - b) for a, b in zip(u, exact))
    grid = [k / 400 * t[-1] for k in range(401)]
    return {"checks": [("displacement at t = 1 s, m (p / k / (1 - r^2) (sin Omega t - r sin omega t))", u[-1],
                        exact[-1], 0.01 * peak, "abs"),
                       ("largest |u - closed form| over the peak displacement (undamped, from rest)",
                        worst / peak, 0.0, 0.01, "abs")],
            "plot": ("time (s)", "displacement of the mass (m)",
                     [("strakon, Newmark average acceleration", t, u, "."),
                      ("closed form", grid, [benchmarks.newmark_displacement(a) for a in grid], "-")])}


def spectrum(d):
    res = read(os.path.join(d, "spectrum.moravel.res"))
    # The displacements of the "+Seismic" case: static plus the combined modes.
    at = re.search(r'^Result "Displacements[^"]*" "[^"]*\+Seismic', res, re.M).start()
    plus = blocks(res[at:], "Displacements")[0][1]
    n = benchmarks.SPECTRUM["storeys"]
    peaks = benchmarks.modal_peaks()
    srss = [benchmarks.srss(peaks, i) for i in range(n)]
    cqc = [benchmarks.cqc(peaks, i) for i in range(n)]
    computed = [plus[i + 2][0] for i in range(n)]
    floors = list(range(1, n + 1))
    return {"checks": [("top floor displacement, m (SRSS of the closed-form modes)", computed[-1], srss[-1], 1e-4,
                        "rel"),
                       ("first floor displacement, m (SRSS)", computed[0], srss[0], 1e-4, "rel"),
                       ("top floor displacement, m, beside the CQC (Der Kiureghian 1981)", computed[-1], cqc[-1],
                        None, "rel")],
            "plot": ("floor (number above the base)", "peak displacement along x (m)",
                     [("strakon, +Seismic case", floors, computed, "o"), ("SRSS by hand", floors, srss, "x"),
                      ("CQC by hand, 5 % damping", floors, cqc, "+")]),
            "integer_x": True}


def platemodes(d):
    f = [float(line.split("=")[1]) for line in read(os.path.join(d, "platemodes.info")).splitlines()
         if line.startswith("Freq_")]
    exact = benchmarks.mindlin_frequencies()
    worst = max(abs(a / b - 1) for a, b in zip(f, exact))
    modes = list(range(1, len(exact) + 1))
    return {"checks": [("first frequency, Hz (Mindlin plate, closed form)", f[0], exact[0], 0.02, "rel"),
                       # 8 x 8 cells give the third wave 2.7 elements: 0.47 % high, converging
                       # from above (16 x 16 within 1 %, tests/strakon_modes_test.cpp).
                       ("largest relative deviation of the six lowest frequencies", worst, 0.0, 0.005, "abs")],
            "plot": ("mode number", "frequency (Hz)", [("strakon, 8 x 8 eight-noded shells", modes, f, "o"),
                                                       ("Mindlin 1951", modes, exact, "x")]),
            "integer_x": True, "field": ("mode", "platemodes", "Vibration_Mode_1")}


# ---------------------------------------------------------------- generated strakon models


def gauss_rows(text, name):
    """{element: [values of each Gauss point]} of the last result block whose
    name starts with name: a row with the element number opens an element,
    the rows of its further points follow without it."""
    start = [m.end() for m in re.finditer(r'^Result "' + re.escape(name) + r'[^\n]*\n', text, re.M)][-1]
    start = text.index("Values\n", start) + 7
    rows = [[float(x) for x in line.split()] for line in text[start:text.index("End Values", start)].splitlines()
            if line.split()]
    width, out, element = len(rows[0]), {}, None
    for row in rows:
        if len(row) == width:
            element = int(row[0])
            out[element] = [row[1:]]
        else:
            out[element].append(row)
    return out


def strakon_text(d, name):
    return read(os.path.join(d, name + ".moravel.res"))


# Lagrange factors of the 3 x 3 Gauss points of a quadrilateral, in the
# order of strakon's points, at the corner (-1, -1): a 3-point rule's
# polynomial through its points, evaluated outside them.
QUAD9_POINTS = [(0, 0), (2, 0), (2, 2), (0, 2), (1, 0), (2, 1), (1, 2), (0, 1), (1, 1)]


def corner_value(values):
    x = -1 / math.sqrt(0.6)
    factor = [0.5 * x * (x - 1), 1 - x * x, 0.5 * x * (x + 1)]
    return sum(v * factor[a] * factor[b] for v, (a, b) in zip(values, QUAD9_POINTS))


def le1(d):
    membrane = gauss_rows(strakon_text(d, "le1"), "Axial_Force")
    sigma = corner_value([v[1] / refmodels.LE1["thickness"] for v in membrane[1]]) / 1e6
    return {"checks": [("sigma yy at D, MPa, 16 x 16 eight-noded plane-stress quadrilaterals (NAFEMS LE1 "
                        "elliptic membrane, NAFEMS 1990: 92.7)", sigma, 92.7, 0.02, "rel")],
            "bars": "stress (MPa)"}


def lame(d):
    u = last(strakon_text(d, "lame"), "Displacements")
    points, _ = mesh_of(d, "lame")
    on_axis = sorted((p[0], u[n][0]) for n, p in points.items() if abs(p[1]) < 1e-12)
    c = refmodels.LAME
    radii = [c["a"] + (c["b"] - c["a"]) * k / 50 for k in range(51)]
    return {"checks": [("radial displacement of the bore, m, plane strain (Lame; Timoshenko & Goodier 1951)",
                        on_axis[0][1], refmodels.lame_displacement(c["a"]), 0.005, "rel"),
                       ("radial displacement of the outer face, m (Lame)", on_axis[-1][1],
                        refmodels.lame_displacement(c["b"]), 0.005, "rel")],
            "plot": ("radius (m)", "radial displacement (m)",
                     [("strakon, 8 x 8 eight-noded plane-strain quadrilaterals", [a for a, _ in on_axis],
                       [b for _, b in on_axis], "o"),
                      ("Lame", radii, [refmodels.lame_displacement(r) for r in radii], "-")])}


def dkt(d):
    p = refmodels.DKT
    flexural = p["E"] * p["t"] ** 3 / (12 * (1 - p["nu"] ** 2))
    _, centre = refmodels.dkt()
    w = -last(strakon_text(d, "dkt"), "Displacements")[centre][2]
    return {"checks": [("centre deflection, m, 16 x 16 cells of 3-noded DKT triangles (Navier's series, "
                        "Timoshenko & Woinowsky-Krieger 1959: 0.00406 q a^4 / D)", w, navier(0.5, 0.5) / flexural,
                        0.01, "rel")],
            "bars": "deflection (m)"}


def patch_case(d, name, kind):
    stresses = gauss_rows(strakon_text(d, name), "Stresses")
    normal, shear = refmodels.PATCH_STRESS
    worst = max(abs(v[c] - (normal if c < 3 else shear)) for points in stresses.values() for v in points
                for c in range(6))
    count = sum(len(points) for points in stresses.values())
    return {"checks": [(f"largest |stress - exact| over the {count} Gauss points of the {kind}, Pa (MacNeal & "
                        "Harder 1985 patch: 2000 normal, 400 shear)", worst, 0.0, 1e-4, "abs")],
            "bars": "stress deviation (Pa)"}


def patch8(d):
    return patch_case(d, "patch8", "7 eight-noded hexahedra")


def patch4(d):
    return patch_case(d, "patch4", "42 four-noded tetrahedra")


def hex27beam(d):
    _, centre = refmodels.hex27_beam()
    w = -last(strakon_text(d, "hex27beam"), "Displacements")[centre][2]
    return {"checks": [("end deflection, m, 10 x 2 x 2 27-noded hexahedra (Timoshenko beam P L^3 / (3 E I) + "
                        "P L / (kappa G A))", w, benchmarks.beam_tip_deflection(), 0.02, "rel")],
            "bars": "deflection (m)"}


def hinge(d):
    """examples/strakon/hinge: the hinge at B frees element 2's rotation, so
    A carries P as a cantilever of length L and C reacts nothing."""
    text = strakon_text(d, "hinge")
    P, L, EI = 3000.0, 2.0, 2e6
    return {"checks": [("deflection of the hinge B, mm (cantilever P L^3 / (3 E I))",
                        -1e3 * last(text, "Displacements")[2][1], 1e3 * P * L ** 3 / (3 * EI), 1e-6, "rel"),
                       ("reaction of the prop C beyond the hinge, N (0: BC carries no shear)",
                        last(text, "Reactions")[3][1], 0.0, 1e-6 * P, "abs")],
            "bars": "deflection (mm) / reaction (N)"}


def pdelta(d):
    sway = last(strakon_text(d, "pdelta"), "Displacements")[11][0]
    exact = refmodels.beam_column_sway()
    _, H = refmodels.column_loads()
    amplified = exact / (H * refmodels.COLUMN["L"] ** 3 / (3 * refmodels.COLUMN["EI"]))
    return {"checks": [("head sway with P-Delta, P = 0.4 P_cr, m (beam-column H / (P k) (tan kL - kL), "
                        f"Timoshenko & Gere 1961; {amplified:.2f} times the first-order H L^3 / (3 E I))", sway,
                        exact, 1e-4, "rel")],
            "bars": "sway (m)"}


def thermal(d):
    stresses = gauss_rows(strakon_text(d, "thermal"), "Stresses")
    t = refmodels.THERMAL
    exact = -t["E"] * t["alpha"] * t["dT"]
    values = [v for points in stresses.values() for v in points]
    worst = max(abs(v[0] - exact) for v in values)
    others = max(abs(v[c]) for v in values for c in range(1, 6))
    return {"checks": [("largest |sigma x + E alpha dT| of the bar held at both ends, Pa (E alpha dT = 1000)", worst,
                        0.0, 1e-6 * abs(exact), "abs"),
                       ("largest other stress component, Pa (0)", others, 0.0, 1e-6 * abs(exact), "abs")],
            "bars": "stress deviation (Pa)"}


def projection(d):
    """strakon -t: the nodal forces of test.moravel.res and the element loads
    against minus the linear wall force at the nodes and at the centroids."""
    points, cells = refmodels.projection_mesh()
    used = {n for cell in cells for n in cell}
    rows = [[float(v) for v in line.split()] for line in read(os.path.join(d, "test.moravel.res")).splitlines()[4:]]
    scale = max(abs(c) for p in points.values() for c in refmodels.wall_force(p[0], p[1]))
    nodal = max(abs(r[1 + c] + refmodels.wall_force(*points[int(r[0])][:2])[c]) for r in rows if int(r[0]) in used
                for c in range(3))
    loads = [[float(v) for v in line.split()] for line in read(os.path.join(d, "loads.txt")).splitlines()]
    worst = 0.0
    for row in loads:
        cell = cells[int(row[0]) - 1]
        x, y = (sum(points[n][c] for n in cell) / 3 for c in range(2))
        worst = max(worst, max(abs(row[1 + c] + refmodels.wall_force(x, y)[c]) for c in range(3)))
    return {"checks": [(f"largest |F + f| at the {len(used)} structural nodes over the largest |f| (f linear: exact)",
                        nodal / scale, 0.0, 1e-5, "abs"),
                       ("largest |load + f(centroid)| of the 64 element loads over the largest |f|", worst / scale,
                        0.0, 1e-5, "abs")],
            "bars": "relative deviation (-)"}


def compare(d):
    """strakon -d: the cantilever's results against the closed form of a 10 %
    larger load; Dmax and Drel,max of the displacements by hand."""
    dmax, drel = refmodels.compared_by_hand(d)
    report = read(os.path.join(d, "compare.log"))
    at = report.index('name: "Displacements')
    dmax_tool = float(re.search(r"Dmax=(\S+)", report[at:]).group(1))
    drel_tool = float(re.search(r"Drel,max=(\S+)%", report[at:]).group(1))
    return {"checks": [("Dmax of the displacements, mm, beside the largest difference by hand", 1e3 * dmax_tool,
                        1e3 * dmax, 5e-3, "rel"),
                       ("Drel,max of the displacements, %, beside Dmax / Vmax by hand", drel_tool, 100 * drel, 5e-3,
                        "rel")],
            "bars": "difference (mm) / (%)"}


def peer_beam(d, name, kind):
    """The end deflection beside CalculiX's on the same mesh and forces; when
    ccx is absent the row is shown without it."""
    _, _, _, _, centre = refmodels.linear_beam(name.startswith("tet"))
    w = -last(strakon_text(d, name), "Displacements")[centre][2]
    listing = os.path.join(d, "ccx.dat")
    if not os.path.exists(listing):
        return {"checks": [(f"end deflection, m, {kind}: CalculiX absent, shown only", w, w, None, "rel")],
                "bars": "deflection (m)"}
    peer = -float(read(listing).split()[-1])
    return {"checks": [(f"end deflection, m, {kind}, beside CalculiX (ccx) on the same mesh and forces", w, peer, 1e-5,
                        "rel")],
            "bars": "deflection (m)"}


def hex8beam(d):
    return peer_beam(d, "hex8beam", "10 x 2 x 2 eight-noded hexahedra (C3D8)")


def tet4beam(d):
    return peer_beam(d, "tet4beam", "six four-noded tetrahedra a cell (C3D4)")


# The drag coefficient of the benchmark 2D-1 (Schaefer & Turek 1996) on the
# finest grids (John 2004, Int. J. Numer. Meth. Fluids 44, 777-788), and its
# force at the mean inflow 0.2 m/s, density 1 and diameter 0.1 m.
JOHN_CD = 5.57953523384
JOHN_2004 = "Schaefer & Turek 1996 2D-1; John 2004: 5.5795"
REFERENCE_DRAG = JOHN_CD * 0.2 ** 2 * 0.1 / 2


def bodychannel(d):
    """The drag coefficient of the cylinder from the ".for" force and from
    the volume integral of the last fields (drag.py), each beside the
    benchmark's value."""
    out = subprocess.run([sys.executable, os.path.join(ROOT, "examples", "fluvane", "bodychannel", "drag.py"),
                          "bodychannel.dat"], cwd=d, capture_output=True, text=True, check=True).stdout.split()
    recorded, volume, cd_for = float(out[1]), float(out[4]), float(out[7])
    cd_volume = cd_for * volume / recorded
    # Pressure plus viscous force along x of every step.
    drag = [r[1] + r[7] for r in records(os.path.join(d, "bodychannel.dat.for"), "\t")]
    return {"checks": [(f"drag coefficient of the cylinder, Re 20, from .for ({JOHN_2004})", cd_for, JOHN_CD, 0.02,
                        "rel"),
                       (f"drag coefficient by the volume integral of the fields, drag.py ({JOHN_2004})", cd_volume,
                        JOHN_CD, 0.02, "rel")],
            "plot": ("time step", "drag force on the cylinder (N)",
                     [("fluvane, .for", list(range(1, len(drag) + 1)), drag, "-"),
                      ("John 2004: c_D rho Ubar^2 D / 2", [1, len(drag)], [REFERENCE_DRAG] * 2, "--")]),
            "integer_x": True, "field": ("flow", "bodychannel.dat", "Velocity (")}


def bodychannel3d(d):
    """The same flow in one layer of tetrahedra between symmetry planes: the
    drag per depth is the two-dimensional benchmark's."""
    rows = records(os.path.join(d, "bodychannel3d.dat.for"), "\t")
    drag = [r[1] + r[7] for r in rows]
    scale = 2 / (0.2 ** 2 * 0.1 * refmodels.DEPTH)
    return {"checks": [("drag coefficient of the cylinder in 3D tetrahedra between symmetry planes, Re 20 "
                        f"({JOHN_2004})", drag[-1] * scale, JOHN_CD, 0.02, "rel")],
            "plot": ("time step", "drag force per depth (N/m)",
                     [("fluvane 3D, .for", list(range(1, len(drag) + 1)), [f / refmodels.DEPTH for f in drag], "-"),
                      ("John 2004", [1, len(drag)], [REFERENCE_DRAG] * 2, "--")]),
            "integer_x": True}


def transpiration(d):
    """The free surface (the cube's top) lifted by the vertical velocity
    0.01 m/s: the wave elevation grows by w dt a step."""
    history = blocks(read(os.path.join(d, "transpiration.dat.res")), "Wave Elevation (")
    points, _ = fluvane_mesh(os.path.join(d, "transpiration.dat"))
    top = [n for n, p in points.items() if p[2] == max(q[2] for q in points.values())]
    t = [time for time, _ in history]
    z = [sum(rows[n][0] for n in top) / len(top) for _, rows in history]
    spread = max(max(rows[n][0] for n in top) - min(rows[n][0] for n in top) for _, rows in history)
    return {"checks": [("wave elevation after 10 steps, m (w t = 0.01 x 1)", z[-1], 0.01 * t[-1], 1e-9, "abs"),
                       ("largest spread of the elevation over the surface, m (flat: 0)", spread, 0.0, 1e-12,
                        "abs")],
            "plot": ("time (s)", "mean wave elevation of the free surface (m)",
                     [("fluvane", t, z, "o"), ("w t", [0, t[-1]], [0, 0.01 * t[-1]], "-")])}


# The cases in report order, each with the program it checks.
CASES = {
    "cavity": cavity, "channel": channel, "solidchannel": solidchannel, "conduction": conduction,
    "slabs": slabs, "phistrip": phistrip, "decay": decay, "decay_komega": decay_komega, "decay_sst": decay_sst,
    "decay_sa": decay_sa, "plate_friction": plate_friction, "turbchannel_keps": turbchannel_keps,
    "turbchannel_komega": turbchannel_komega, "turbchannel_sst": turbchannel_sst, "turbchannel_kkt": turbchannel_kkt,
    "freefall": freefall, "archimedes": archimedes,
    "sinktrim": sinktrim, "shapebump": shapebump, "tank": tank, "bodychannel": bodychannel,
    "bodychannel3d": bodychannel3d, "transpiration": transpiration,
    "cantilever": cantilever, "plate": plate, "modal": modal, "concrete": concrete, "roof4": roof4, "roof8": roof8,
    "le1": le1, "lame": lame, "dkt": dkt, "patch8": patch8, "patch4": patch4, "tetbeam": tetbeam, "hexbeam": hexbeam,
    "hex27beam": hex27beam, "hex8beam": hex8beam, "tet4beam": tet4beam, "hinge": hinge, "pdelta": pdelta,
    "thermal": thermal, "newmark": newmark, "spectrum": spectrum, "platemodes": platemodes,
    "projection": projection, "compare": compare,
    "wigley": wigley, "panelpost": panelpost, "talvex": talvex, "res2vtk": res2vtk,
}

PROGRAMS = {"projection": "strakon -t", "compare": "strakon -d", "concrete": "strakon -c",
            "wigley": "panelprep, panelsolver, ondrix", "panelpost": "panelpost", "talvex": "talvex",
            "res2vtk": "res2vtk"}
STRAKON_CASES = ("cantilever", "plate", "modal", "roof4", "roof8", "le1", "lame", "dkt", "patch8", "patch4",
                 "tetbeam", "hexbeam", "hex27beam", "hex8beam", "tet4beam", "hinge", "pdelta", "thermal", "newmark",
                 "spectrum", "platemodes")
PROGRAMS.update({case: "strakon" for case in STRAKON_CASES})


def program(case):
    return PROGRAMS.get(case, "fluvane")


# ---------------------------------------------------------------- output


def error(check):
    _, computed, reference, tolerance, kind = check
    if kind == "atleast":
        return max(reference - computed, 0.0)
    e = abs(computed - reference)
    return e / abs(reference) if kind == "rel" and reference != 0 else e


def within(check):
    return check[3] is None or error(check) <= check[3]


# The error's kind as the table names it: relative |c - r| / |r|, absolute
# |c - r| in the quantity's unit, or the shortfall below a lower bound.
ERROR_KINDS = {"rel": "relative", "abs": "absolute", "atleast": "shortfall below"}


def limit(check):
    tolerance, kind = check[3], check[4]
    if tolerance is None:
        return "shown only"
    return "at least the reference" if kind == "atleast" else f"{tolerance:g}"


def verdict(check):
    """The table's last column: "shown" for a row that is not asserted."""
    if check[3] is None:
        return "shown"
    return "yes" if within(check) else "<b>NO</b>"


def figure(case, d):
    check = CASES[case](d)["checks"][0]
    quantity, computed, reference = check[:3]
    print(f"{program(case)} {case}: {quantity}: {computed:.6g} beside {reference:.6g}"
          f"{'' if within(check) else ' (outside the tolerance ' + limit(check) + ')'}")


def pyplot():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    return plt


def bars(ax, checks, ylabel):
    """Computed and reference side by side, one pair per check, each under
    its whole label."""
    for k, check in enumerate(checks):
        ax.bar([k - 0.2], [check[1]], 0.4, color="C0", label="computed" if k == 0 else None)
        ax.bar([k + 0.2], [check[2]], 0.4, color="C1", label="reference" if k == 0 else None)
        # A deviation from zero: its tolerance as a line over the pair.
        if check[2] == 0 and check[3] is not None and check[4] == "abs":
            ax.plot([k - 0.4, k + 0.4], [check[3]] * 2, "C3--", label="tolerance" if k == 0 else None)
    ax.set_xticks(range(len(checks)), [textwrap.fill(c[0], 40) for c in checks], fontsize=8)
    ax.set_xlim(-0.7, len(checks) - 0.3)
    ax.set_xlabel("quantity checked")
    ax.set_ylabel(ylabel)


def plot(case, result, out):
    from matplotlib.ticker import MaxNLocator
    plt = pyplot()
    # Bars: room for each check's whole label under its pair.
    width = 6 if "plot" in result else max(6, 4.5 * len(result["checks"]))
    fig, ax = plt.subplots(figsize=(width, 4.2))
    if "plot" in result:
        xlabel, ylabel, series = result["plot"]
        for label, xs, ys, style in series:
            ax.plot(xs, ys, style, label=label)
        ax.set_xlabel(xlabel)
        ax.set_ylabel(ylabel)
    else:
        bars(ax, result["checks"], result.get("bars", "value"))
    if "marks" in result:
        positions, label = result["marks"]
        for k, x in enumerate(positions):
            ax.axvline(x, color="C3", linestyle=":", label=label if k == 0 else None)
    if result.get("integer_x"):
        ax.xaxis.set_major_locator(MaxNLocator(integer=True))
    if result.get("log_x"):
        ax.set_xscale("log")
    ax.set_title(case)
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(os.path.join(out, case + ".png"), dpi=90, bbox_inches="tight")
    plt.close(fig)


# ---------------------------------------------------------------- field pictures


def node_values(d, name, result):
    """A result's last block, as {node: [values]}: strakon's or fluvane's."""
    res = os.path.join(d, name + ".moravel.res")
    return last(read(res if os.path.exists(res) else os.path.join(d, name + ".res")), result)


# Triangles of a cell by its node positions: a linear triangle, a
# quadrilateral cut along a diagonal, an eight- or nine-noded one cut at its
# mid-sides into four corner triangles and two inner ones.
SPLITS = {3: [(0, 1, 2)], 4: [(0, 1, 2), (0, 2, 3)],
          8: [(0, 4, 7), (4, 1, 5), (5, 2, 6), (6, 3, 7), (4, 5, 7), (5, 6, 7)]}
SPLITS[9] = SPLITS[8]


def triangles_of(cells, index):
    """Triangles over the cells' nodes (numbers into index)."""
    return [[index[c[k]] for k in t] for c in cells for t in SPLITS[len(c)]]


def flow_picture(ax, d, name, result):
    """Speed contours and streamlines of the last velocity."""
    import matplotlib.tri as mtri
    import numpy as np
    points, cells = mesh_of(d, name)
    v = node_values(d, name, result)
    order = sorted(points)
    index = {n: k for k, n in enumerate(order)}
    x = np.array([points[n][0] for n in order])
    y = np.array([points[n][1] for n in order])
    u = np.array([v[n][0] for n in order])
    w = np.array([v[n][1] for n in order])
    tri = mtri.Triangulation(x, y, triangles_of(cells, index))
    filled = ax.tricontourf(tri, np.hypot(u, w), levels=20, cmap="viridis")
    gx, gy = np.meshgrid(np.linspace(x.min(), x.max(), 220), np.linspace(y.min(), y.max(), 60))
    gu = mtri.LinearTriInterpolator(tri, u)(gx, gy)
    gw = mtri.LinearTriInterpolator(tri, w)(gx, gy)
    ax.streamplot(gx, gy, gu.filled(np.nan), gw.filled(np.nan), color="white", linewidth=0.6, density=1.6)
    ax.set_aspect("equal")
    ax.set_xlabel("x (m)")
    ax.set_ylabel("y (m)")
    ax.figure.colorbar(filled, ax=ax, orientation="horizontal", label="speed (m/s)", pad=0.2, shrink=0.6,
                       aspect=40)


def boundary_loop(cell):
    """The nodes around a cell in order (mid-sides between their corners)."""
    if len(cell) in (8, 9):
        return [cell[0], cell[4], cell[1], cell[5], cell[2], cell[6], cell[3], cell[7]]
    return cell[:4] if len(cell) == 4 else cell[:3]


def deformed_picture(ax, d, name, result):
    """The shell before and after, the displacements magnified, coloured by
    the vertical displacement."""
    from mpl_toolkits.mplot3d.art3d import Poly3DCollection
    import matplotlib.cm as cm
    import matplotlib.colors as colors
    points, cells = mesh_of(d, name)
    u = node_values(d, name, result)
    largest = max(math.sqrt(sum(c * c for c in u[n][:3])) for n in points)
    size = max(max(p[k] for p in points.values()) - min(p[k] for p in points.values()) for k in range(3))
    scale = 0.15 * size / largest
    moved = {n: [p[k] + scale * u[n][k] for k in range(3)] for n, p in points.items()}
    loops = [boundary_loop(c) for c in cells]
    norm = colors.Normalize(min(u[n][2] for n in points), max(u[n][2] for n in points))
    faces = Poly3DCollection([[moved[n] for n in loop] for loop in loops], edgecolor="k", linewidth=0.2,
                             facecolor=[cm.viridis(norm(sum(u[n][2] for n in loop) / len(loop))) for loop in loops])
    ax.add_collection3d(Poly3DCollection([[points[n] for n in loop] for loop in loops], facecolor=(0, 0, 0, 0),
                                         edgecolor=(0.5, 0.5, 0.5, 0.5), linewidth=0.3))
    ax.add_collection3d(faces)
    for k, setter in enumerate((ax.set_xlim, ax.set_ylim, ax.set_zlim)):
        values = [p[k] for p in list(points.values()) + list(moved.values())]
        setter(min(values), max(values))
    ax.set_box_aspect([max(p[k] for p in points.values()) - min(p[k] for p in points.values()) or 1 for k in range(3)],
                      zoom=0.8)
    ax.view_init(elev=35, azim=-130)
    ax.set_xlabel("x along the axis (ft)")
    ax.set_ylabel("y across (ft)")
    ax.set_zlabel("z up (ft)")
    ax.figure.colorbar(cm.ScalarMappable(norm=norm, cmap="viridis"), ax=ax, shrink=0.6, pad=0.12,
                       label=f"vertical displacement (ft); shape magnified {scale:.0f} times")


def mode_picture(ax, d, name, result):
    """Contours of a plate mode's deflection over the plate."""
    import matplotlib.tri as mtri
    import numpy as np
    points, cells = mesh_of(d, name)
    v = node_values(d, name, result)
    order = sorted(points)
    index = {n: k for k, n in enumerate(order)}
    tri = mtri.Triangulation([points[n][0] for n in order], [points[n][1] for n in order], triangles_of(cells, index))
    w = [v[n][2] for n in order]
    # Levels just past the extremes, so that flat regions at them are filled.
    margin = 1e-6 * (max(w) - min(w))
    filled = ax.tricontourf(tri, w, levels=np.linspace(min(w) - margin, max(w) + margin, 21), cmap="RdBu_r")
    ax.set_aspect("equal")
    ax.set_xlabel("x (m)")
    ax.set_ylabel("y (m)")
    ax.figure.colorbar(filled, ax=ax, label="mode's deflection w (m),\nscaled to a largest component of 1")


FIELD_PICTURES = {"flow": (flow_picture, "speed and streamlines of the last step"),
                  "deformed": (deformed_picture, "deformed shape"),
                  "mode": (mode_picture, "first mode shape")}


def field_picture(case, result, d, out):
    """The case's field picture, <case>_field.png, and its caption."""
    kind, name, quantity = result["field"]
    draw, caption = FIELD_PICTURES[kind]
    plt = pyplot()
    fig = plt.figure(figsize={"flow": (9, 4.5), "deformed": (7.5, 5.5)}.get(kind, (6.5, 5)))
    ax = fig.add_subplot(projection="3d" if kind == "deformed" else None)
    draw(ax, d, name, quantity)
    ax.set_title(f"{case}: {caption}")
    fig.tight_layout()
    fig.savefig(os.path.join(out, case + "_field.png"), dpi=90, bbox_inches="tight")
    plt.close(fig)
    return f"{case}: {caption}"


# ---------------------------------------------------------------- report


def thread_counts(root):
    """The thread counts the programs ran with: OMP_NUM_THREADS as
    scripts/validate.sh set it, lowered where a run's warnings say the cap
    cut it ("... running N threads")."""
    asked = os.environ.get("OMP_NUM_THREADS", "")
    counts = set()
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith((".war", ".log", ".info")):
                counts.update(int(n) for n in re.findall(r"running (\d+) threads", read(os.path.join(folder, name))))
    return asked, sorted(counts)


def provenance(root):
    """The commit (marked when the tree has changes), the date, the cores the
    runs could use and the threads they ran with."""
    def git(*args):
        try:
            return subprocess.run(["git", "-C", ROOT] + list(args), capture_output=True, text=True,
                                  check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            return ""
    commit = git("rev-parse", "--short", "HEAD") or "unknown"
    if git("status", "--porcelain", "--untracked-files=no"):
        commit += " with uncommitted changes"
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    cores = len(os.sched_getaffinity(0))
    asked, capped = thread_counts(root)
    threads = (f"the programs ran with OMP_NUM_THREADS={asked}" if asked
               else "OMP_NUM_THREADS unset: each program took the cores that were idle at its start")
    if capped:
        threads += " (capped by the cores to " + ", ".join(map(str, capped)) + ")"
    return f"commit {commit}, {date}; {cores} cores available to the runs (of {os.cpu_count()} in the machine); {threads}"


def figure_html(name, caption):
    return f'<figure><img src="{name}.png" alt="{html.escape(caption)}"><figcaption>{html.escape(caption)}' \
           '</figcaption></figure>'


def report(root, out):
    os.makedirs(out, exist_ok=True)
    rows, images, failed = [], [], 0
    for case in CASES:
        d = os.path.join(root, case)
        if not os.path.isdir(d):
            continue
        result = CASES[case](d)
        for check in result["checks"]:
            ok = within(check)
            failed += not ok
            quantity, computed, reference = check[:3]
            kind = ERROR_KINDS[check[4]]
            rows.append(f"<tr><td>{case}</td><td>{html.escape(program(case))}</td><td>{html.escape(quantity)}</td>"
                        f"<td>{computed:.6g}</td><td>{reference:.6g}</td><td>{error(check):.3g}</td><td>{kind}</td>"
                        f"<td>{limit(check)}</td><td>{verdict(check)}</td></tr>")
            print(f"{case}: {quantity}: {computed:.6g}, reference {reference:.6g}, {kind} error {error(check):.3g}, "
                  f"tolerance {limit(check)}: {'shown' if check[3] is None else 'within' if ok else 'OUTSIDE'}")
        plot(case, result, out)
        images.append(figure_html(case, case))
        if "field" in result:
            images.append(figure_html(case + "_field", field_picture(case, result, d, out)))
    with open(os.path.join(out, "index.html.tmp"), "w") as f:
        f.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Moravel suite validation</title>\n"
                "<style>body{font-family:sans-serif}td,th{border:1px solid #999;padding:2px 6px}"
                "table{border-collapse:collapse}figure{display:inline-block;margin:4px}</style></head><body>\n"
                "<h1>Validation against reference solutions</h1>\n"
                f"<p>{html.escape(provenance(root))}.</p>\n"
                "<p>Each case ran from the bundled examples or from the models of scripts/refmodels.py; every "
                "reference is a closed form, a published benchmark (cited in the row) or CalculiX, none of them a "
                "value of the programs themselves. The error is <i>relative</i>, |computed - reference| / "
                "|reference|, or <i>absolute</i>, |computed - reference| in the quantity's unit, as its kind column "
                "says (a <i>shortfall below</i> row asks the computed value to be at least the reference). The "
                "tolerance, of the same kind, is the one the end-to-end tests assert where one does, else the "
                "discretisation error or the printed digits of the quantity (each stated in scripts/refcases.py); "
                "a row marked \"shown\" is given beside its reference and not asserted.</p>\n<table><tr><th>case</th><th>program</th>"
                "<th>quantity (reference)</th><th>computed</th><th>reference</th><th>error</th><th>error kind</th>"
                "<th>tolerance</th><th>within</th></tr>\n" +
                "\n".join(rows) + "\n</table>\n" + "\n".join(images) + "\n</body></html>\n")
    os.replace(os.path.join(out, "index.html.tmp"), os.path.join(out, "index.html"))
    return failed


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "figure":
        figure(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "report":
        failed = report(sys.argv[2], sys.argv[3])
        print(f"report: {os.path.join(sys.argv[3], 'index.html')}; {failed} check(s) outside the tolerance")
        sys.exit(1 if failed else 0)
    else:
        sys.exit(__doc__)


main()
