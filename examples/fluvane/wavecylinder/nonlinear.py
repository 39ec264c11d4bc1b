#!/usr/bin/env python3
"""The steady wave train of wavecylinder.py in fully nonlinear potential flow:
a reference for the train's amplitude, wavelength, mean level and wave
resistance where linear theory no longer holds (k A = 0.15 at a / f = 0.2).

The cylinder is a doublet of moment a^2 U at depth f under the free surface
of a deep stream U (the circle's own image in the surface moves its shape by
(a / 2f)^2 = 1 %). Lengths in f, velocities in U, F^2 = U^2 / (g f).

Boundary-integral method of Forbes and Schwartz (1982): the surface is the
streamline psi = 0, parametrised by the potential phi, so that there
dz/dphi = 1 / w with w = u - i v the complex velocity; the unknowns are the
slopes y'(phi_j) and the first elevation y(phi_1). Bernoulli's equation on
the surface, q^2 = 1 - 2 y / F^2, gives x'^2 = 1 / q^2 - y'^2. The function
chi = w - 1 - D, D = -m / (z - z_c)^2 the doublet's velocity, is analytic in
the water and vanishes far below, so that on the surface (water to the right
of the contour)

    PV int chi(z) z'(phi) / (z - z0) dphi = -pi i chi(z0),

collocated at the midpoints (its imaginary part); upstream y' = y'' = 0. The
wave resistance is Lagally's force on the doublet from the rest of the flow,
F_x - i F_y = 2 pi rho m chi'(z_c), chi' from Cauchy's formula on the surface.
Newton's method with a difference Jacobian, continued in a / f from small
values (where the amplitude and resistance tend to linear theory's
4 pi a^2 k e^(-k f) and rho g A^2 / 4; Havelock 1926).

Usage (numpy):
    python3 nonlinear.py [a/f list, default 0.02,0.05,0.1,0.15,0.2] [dphi, default 0.04] [phi_1 phi_N, default -8 12]
"""
import math
import sys

import numpy as np

FROUDE2 = 1.566 ** 2 / 9.81  # U^2 / (g f) of wavecylinder.py, f = 1 m
CENTRE = -1j
FIT = (1.5, 8.0)  # the window of the fitted train behind the body, in f
AHEAD = (-3.5, -1.0)  # the window of the waves ahead


def surface(p, phi):
    """x, y, z' = x' + i y' on the surface from the unknowns (y'_j, y_1)."""
    slope, y1 = p[:-1], p[-1]
    step = phi[1] - phi[0]
    y = y1 + np.concatenate(([0.0], np.cumsum(0.5 * (slope[1:] + slope[:-1]) * step)))
    q2 = 1.0 - 2.0 * y / FROUDE2
    xp = np.sqrt(np.maximum(1.0 / q2 - slope ** 2, 1e-12))
    x = phi[0] + np.concatenate(([0.0], np.cumsum(0.5 * (xp[1:] + xp[:-1]) * step)))
    return x + 1j * y, xp + 1j * slope


def chi(z, dz, moment):
    return 1.0 / dz - 1.0 + moment / (z - CENTRE) ** 2


def weights(phi):
    w = np.full(len(phi), phi[1] - phi[0])
    w[0] = w[-1] = w[0] / 2
    return w


def residual(p, phi, moment):
    z, dz = surface(p, phi)
    c = chi(z, dz, moment)
    mid = 0.5 * (phi[1:] + phi[:-1])
    zm, cm = 0.5 * (z[1:] + z[:-1]), 0.5 * (c[1:] + c[:-1])
    # The principal value with its pole 1 / (phi - phi0) taken out.
    regular = c * dz / (z - zm[:, None]) - cm[:, None] / (phi - mid[:, None])
    integral = regular @ weights(phi) + cm * np.log((phi[-1] - mid) / (mid - phi[0]))
    return np.concatenate(((integral + np.pi * 1j * cm).imag, [p[0], p[1] - p[0]]))


def solve(p, phi, moment):
    """Newton's method, the difference Jacobian kept while the residual falls
    tenfold an iteration; None when it does not converge."""
    jacobian, last = None, math.inf
    for _ in range(40):
        r = residual(p, phi, moment)
        norm = np.abs(r).max()
        if norm < 1e-11:
            return p
        if not norm < 10 * last:
            return None
        if jacobian is None or norm > 0.1 * last:
            h = 1e-7
            jacobian = np.empty((len(r), len(p)))
            for j in range(len(p)):
                q = p.copy()
                q[j] += h
                jacobian[:, j] = (residual(q, phi, moment) - r) / h
        last = norm
        try:
            p = p - np.linalg.solve(jacobian, r)
        except np.linalg.LinAlgError:
            return None
    return None


def continued(p, phi, start, end):
    """The solution at a / f = end from the one at start, halving the step
    of a / f where Newton's method fails."""
    solution = solve(p, phi, end * end)
    if solution is not None:
        return solution
    if end - start < 1e-3:
        sys.exit(f"no convergence at a / f = {end:g}")
    middle = 0.5 * (start + end)
    return continued(continued(p, phi, start, middle), phi, middle, end)


def fitted_train(x, y):
    """Amplitude, wavelength and mean of the best sinusoid on FIT."""
    inside = (x >= FIT[0]) & (x <= FIT[1])
    best = None
    for k in np.linspace(0.8, 1.2, 4001) / FROUDE2:
        m = np.column_stack((np.ones(inside.sum()), np.cos(k * x[inside]), np.sin(k * x[inside])))
        c, *_ = np.linalg.lstsq(m, y[inside], rcond=None)
        error = float(((m @ c - y[inside]) ** 2).sum())
        if best is None or error < best[0]:
            best = (error, k, c)
    _, k, c = best
    return math.hypot(c[1], c[2]), 2 * math.pi / k, c[0]


def resistance(p, phi, moment):
    """F_x / (rho U^2 f) = 2 pi m Re chi'(z_c); chi'(z_c) = -(1 / 2 pi i) int chi z' / (z - z_c)^2 dphi."""
    z, dz = surface(p, phi)
    derivative = -((chi(z, dz, moment) * dz / (z - CENTRE) ** 2) @ weights(phi)) / (2j * math.pi)
    return 2 * math.pi * moment * derivative.real


def main():
    radii = [float(a) for a in (sys.argv[1] if len(sys.argv) > 1 else "0.02,0.05,0.1,0.15,0.2").split(",")]
    step = float(sys.argv[2]) if len(sys.argv) > 2 else 0.04
    first, last = (float(sys.argv[3]), float(sys.argv[4])) if len(sys.argv) > 4 else (-8.0, 12.0)
    phi = np.arange(first, last + step / 2, step)
    p = np.zeros(len(phi) + 1)
    previous = 0.0
    k = 1.0 / FROUDE2
    print(f"F^2 = {FROUDE2:.4f}, dphi = {step:g}, phi in [{first:g}, {last:g}]; A = 4 pi a^2 k e^(-k f), R = rho g A^2 / 4")
    for a in radii:
        p = continued(p, phi, previous, a)
        previous = a
        z, _ = surface(p, phi)
        x, y = z.real, z.imag
        linear = 4 * math.pi * a * a * k * math.exp(-k)
        amplitude, wavelength, mean = fitted_train(x, y)
        ahead = np.abs(y[(x > AHEAD[0]) & (x < AHEAD[1])]).max()
        drag = resistance(p, phi, a * a) / (linear ** 2 / (4 * FROUDE2))
        print(f"a/f {a:.3f}: amplitude {amplitude / linear:.4f} A, wavelength {wavelength / (2 * math.pi * FROUDE2) - 1:+.4f}, "
              f"mean {mean / linear:+.4f} A, |eta| ahead {ahead / linear:.3f} A, wave resistance {drag:.4f} R", flush=True)


main()
