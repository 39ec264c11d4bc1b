#!/usr/bin/env python3
"""The suite's reference cases: each reads the files a program wrote in a run
directory and gives what it computed beside an independent reference value.

    refcases.py figure CASE DIR     one line: the computed figure and its reference
    refcases.py report ROOT OUT     ROOT/CASE run directories -> OUT/index.html,
                                    one PNG per case and the table of errors

scripts/demo.sh prints the figures; scripts/validate.sh runs the cases and
writes the report. The tolerances are those the end-to-end tests assert.
"""
import html
import math
import os
import re
import sys

G = 9.81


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
            "plot": ("u on x = 0.5", "y", [("fluvane, 41 x 41 nodes", u, y, "-"),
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
            "plot": ("u at x = 2", "y", [("fluvane", u, y, "o"), POISEUILLE])}


def solidchannel(d):
    """The channel split into a fluid and a solid half; beside the all-fluid
    channel's results when its run lies next to this one."""
    res = read(os.path.join(d, "solidchannel.dat.res"))
    y, u, drop, worst = channel_figures(os.path.join(d, "solidchannel.dat.res"), 30)
    t = last(res, "Temperature (")
    checks = [("pressure drop over the fluid and solid halves, Pa (12 mu U L / H^2)", drop, 4.8, 0.03, "rel"),
              ("largest |u - 6 y (1 - y)| at x = 3, in the solid", worst, 0.0, 0.03, "abs"),
              ("solid temperature at x = 3 (50 (x - 2))", t[1 + 30 + 41 * 5][0], 50.0, 1e-6, "abs")]
    fluid = os.path.join(d, os.pardir, "channel", "channel.dat.res")
    if os.path.exists(fluid):
        for name, tolerance in (("Velocity (", 0.002), ("Pressure (", 0.005 * 4.8)):
            a, b = last(read(fluid), name), last(res, name)
            gap = max(abs(p - q) for n in a for p, q in zip(a[n], b[n]))
            checks.append((f"largest {name.strip(' (').lower()} difference from the all-fluid channel", gap, 0.0,
                           tolerance, "abs"))
    return {"checks": checks, "plot": ("u at x = 3", "y", [("fluvane, solid set", u, y, "o"), POISEUILLE])}


def strip(d, name, result, exact, tolerance):
    values = last(read(os.path.join(d, name + ".dat.res")), result)
    x = [0.1 * ((n - 1) % 11) for n in sorted(values)]
    computed = [values[n][0] for n in sorted(values)]
    worst = max(abs(c - exact(a)) for a, c in zip(x, computed))
    grid = [k / 100 for k in range(101)]
    return x, computed, worst, {"plot": ("x", result.strip(" ("), [("fluvane", x, computed, "o"),
                                                               ("exact", grid, [exact(a) for a in grid], "-")])}


def conduction(d):
    x, t, worst, out = strip(d, "conduction", "Temperature (", lambda a: 100 * a, 1e-4)
    out["checks"] = [("temperature at x = 0.5 (exact 100 x)", t[x.index(0.5)], 50.0, 1e-4, "abs"),
                     ("largest |T - 100 x|", worst, 0.0, 1e-4, "abs")]
    return out


def slabs_exact(a):
    return 160 * a if a <= 0.5 else 80 + 40 * (a - 0.5)


def slabs(d):
    x, t, worst, out = strip(d, "slabs", "Temperature (", slabs_exact, 1e-4)
    out["checks"] = [("interface temperature at x = 0.5 (exact 80)", t[x.index(0.5)], 80.0, 1e-4, "abs"),
                     ("largest |T - exact|", worst, 0.0, 1e-4, "abs")]
    return out


def phistrip(d):
    x, phi, worst, out = strip(d, "phistrip", "Dye", lambda a: a, 1e-6)
    out["checks"] = [("Dye at x = 0.5 (exact x)", phi[x.index(0.5)], 0.5, 1e-6, "abs")]
    return out


def decay(d):
    history = blocks(read(os.path.join(d, "decay.dat.res")), "Eddy Energy ")
    exact = lambda t: (1 + 0.92 * t) ** (-1 / 0.92)  # noqa: E731
    times = [t for t, _ in history]
    k = [rows[1][0] for _, rows in history]
    return {"checks": [("k at t = 1 (k0 (1 + (C2 - 1) t)^(-1/(C2 - 1)))", k[-1], exact(1.0), 0.01, "rel")],
            "plot": ("t", "k", [("fluvane", times, k, "o"),
                                ("analytic", [i / 50 for i in range(51)], [exact(i / 50) for i in range(51)], "-")])}


def plate_friction(d):
    fx = records(os.path.join(d, "plate.dat.for"), "\t")
    cf = [r[7] / (0.6 * 0.5) for r in fx]
    ittc = 0.075 / (math.log10(1e7) - 2) ** 2
    steps = list(range(1, len(cf) + 1))
    return {"checks": [("friction coefficient C_F at Re 1e7 (ITTC-1957 line)", cf[-1], ittc, 0.10, "rel")],
            "plot": ("step", "C_F", [("fluvane, OldLawOfTheWall", steps, cf, "-"),
                                     ("ITTC-1957", [1, steps[-1]], [ittc, ittc], "--")])}


def freefall(d):
    z = [r[3] for r in records(os.path.join(d, "freefall.dat.mov"))]
    dt = 0.1
    v = [(b - a) / dt for a, b in zip([0.0] + z, z)]
    t = [dt * (k + 1) for k in range(len(z))]
    return {"checks": [("velocity at t = 1 s, m/s (-g t)", v[-1], -G * t[-1], 1e-6, "rel")],
            "plot": ("t", "vertical velocity", [("fluvane", t, v, "o"), ("-g t", t, [-G * a for a in t], "-")])}


def archimedes(d):
    fz = [r[3] for r in records(os.path.join(d, "archimedes.dat.for"))]
    return {"checks": [("box pressure force, N (rho g V)", fz[-1], 1000 * G * 0.125, 1e-4, "rel")]}


def sinktrim(d):
    text = read(os.path.join(d, "sinktrim.dat.sat"))
    frees = text[text.index("Frees Top;"):text.index("end frees;")].splitlines()[1:]
    heights = [float(line.split()[2].rstrip(";")) for line in frees]
    worst = max(heights, key=lambda h: abs(h - 1.0))
    return {"checks": [("free-surface height furthest from the water line, m (z = 1)", worst, 1.0, 1e-12, "abs")]}


def shapebump(d):
    rows = blocks(read(os.path.join(d, "shapebump.dat.res")), "Mesh Deformation (")[-1][1]
    peak = max(rows[n][2] for n in range(1, 26))
    return {"checks": [("bump peak, m (0.025 x the plate's diagonal)", peak, 0.025 * math.sqrt(2), 1e-5, "rel")]}


def tank(d):
    p = last(read(os.path.join(d, "tank.dat.res")), "TotalPressure (")
    return {"checks": [("total pressure at the bottom, Pa (rho g h)", p[1][0], 1000 * G * 1, 1e-5, "rel")]}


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
            "plot": ("x", "w on y = 0.5", [("strakon, 8 x 8 cells of DKT triangles", x, computed, "o"),
                                           ("Navier's series", grid, [navier(a, 0.5, 49) / D for a in grid], "-")])}


def modal(d):
    f = [float(line.split("=")[1]) for line in read(os.path.join(d, "modal.info")).splitlines()
         if line.startswith("Freq_")]
    m = 76930.0 / 9.8 * 5e-3
    beta = [1.8751, 4.6941]
    exact = [b * b / (2 * math.pi) * math.sqrt(2e11 * 1e-5 / (m * 2.0 ** 4)) for b in beta]
    return {"checks": [("first natural frequency, Hz (Euler-Bernoulli)", f[0], exact[0], 0.01, "rel"),
                       ("second over first frequency (6.267)", f[1] / f[0], 6.267, 0.02, "rel")],
            "plot": ("bending mode in the x-y plane", "frequency (Hz)", [("strakon", [1, 2], f[:2], "o"),
                                                                         ("Euler-Bernoulli", [1, 2], exact, "x")])}


def concrete(d):
    """The designed beam's global safety coefficient (">10.0" reads as 10):
    at least 1 under its largest moment q L^2 / 8 = 135 kN m."""
    lines = read(os.path.join(d, "beam.res")).splitlines()
    cs = [line for line in lines if line.startswith("CS Global ")][0].split()[2]
    value = 10.0 if cs.startswith(">") else float(cs)
    return {"checks": [("global safety coefficient of the designed beam", value, 1.0, 0.0, "atleast")]}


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
    return {"checks": checks,
            "plot": ("x (m)", "wave elevation on the first cut (m)", [("panel chain", x, z, "-")])}


CASES = {
    "cavity": cavity, "channel": channel, "solidchannel": solidchannel, "conduction": conduction,
    "slabs": slabs, "phistrip": phistrip, "decay": decay, "plate_friction": plate_friction,
    "freefall": freefall, "archimedes": archimedes, "sinktrim": sinktrim, "shapebump": shapebump,
    "tank": tank, "cantilever": cantilever, "plate": plate, "modal": modal, "concrete": concrete,
    "wigley": wigley,
}


# ---------------------------------------------------------------- output


def error(check):
    _, computed, reference, tolerance, kind = check
    if kind == "atleast":
        return max(reference - computed, 0.0)
    e = abs(computed - reference)
    return e / abs(reference) if kind == "rel" and reference != 0 else e


def within(check):
    return check[3] is None or error(check) <= check[3]


def limit(check):
    tolerance, kind = check[3], check[4]
    if tolerance is None:
        return "shown only"
    return {"rel": f"{tolerance:g} relative", "abs": f"{tolerance:g}", "atleast": "at least the reference"}[kind]


PROGRAMS = {"cantilever": "strakon", "plate": "strakon", "modal": "strakon", "concrete": "strakon",
            "wigley": "panel chain"}


def figure(case, d):
    check = CASES[case](d)["checks"][0]
    quantity, computed, reference = check[:3]
    print(f"{PROGRAMS.get(case, 'fluvane')} {case}: {quantity}: {computed:.6g} beside {reference:.6g}"
          f"{'' if within(check) else ' (outside the tolerance ' + limit(check) + ')'}")


def plot(case, result, out):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(5.5, 4))
    if "plot" not in result:
        # Computed and reference side by side, one pair per check.
        checks = result["checks"]
        for k, check in enumerate(checks):
            ax.bar([k - 0.2], [check[1]], 0.4, color="C0", label="computed" if k == 0 else None)
            ax.bar([k + 0.2], [check[2]], 0.4, color="C1", label="reference" if k == 0 else None)
        ax.set_xticks(range(len(checks)), [c[0][:40] for c in checks], fontsize=7)
        result = dict(result, plot=("", "", []))
    xlabel, ylabel, series = result["plot"]
    for label, xs, ys, style in series:
        ax.plot(xs, ys, style, label=label)
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(case)
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, case + ".png"), dpi=90)
    plt.close(fig)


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
            rows.append(f"<tr><td>{case}</td><td>{html.escape(quantity)}</td><td>{computed:.6g}</td>"
                        f"<td>{reference:.6g}</td><td>{error(check):.3g}</td><td>{limit(check)}</td>"
                        f"<td>{'yes' if ok else '<b>NO</b>'}</td></tr>")
            print(f"{case}: {quantity}: {computed:.6g}, reference {reference:.6g}, error {error(check):.3g}, "
                  f"tolerance {limit(check)}: {'within' if ok else 'OUTSIDE'}")
        plot(case, result, out)
        images.append(f'<figure><img src="{case}.png" alt="{case}"><figcaption>{case}</figcaption></figure>')
    with open(os.path.join(out, "index.html.tmp"), "w") as f:
        f.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Moravel suite validation</title>\n"
                "<style>body{font-family:sans-serif}td,th{border:1px solid #999;padding:2px 6px}"
                "table{border-collapse:collapse}figure{display:inline-block;margin:4px}</style></head><body>\n"
                "<h1>Validation against reference solutions</h1>\n"
                "<p>Each case ran from the bundled examples; the tolerance is the one its end-to-end test asserts "
                "(relative where so marked).</p>\n<table><tr><th>case</th><th>quantity (reference)</th>"
                "<th>computed</th><th>reference</th><th>error</th><th>tolerance</th><th>within</th></tr>\n" +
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
