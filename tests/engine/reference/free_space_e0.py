#!/usr/bin/python3
"""Reference E0(q) of a thin water layer under a loop in free space.

Computes the initial NMR signal amplitude E0 of a sounding from the physics
alone, sharing nothing with the engine (no Hankel transform, no cells):

  * the static field of a circular loop of radius a carrying 1 A, from the
    Biot-Savart law in complete elliptic integrals K(m) and E(m) (checked at
    a few points against the Biot-Savart line integral over the wire and
    against the field on the axis);
  * the part of that field across the earth's field B0, whose direction is
    (cos I, 0, sin I) in a frame with x along B0's horizontal direction and
    z down: |H_perp|^2 = |H|^2 - (H . b0)^2;
  * the tip angle of a pulse moment q (current x pulse length, A s):
    theta = (gamma / 2) mu0 |H_perp| q, gamma = 2.67522e8 rad/(s T) the
    gyromagnetic ratio of protons; the factor 1/2 is the co-rotating half of
    the linearly polarised transmitter field;
  * the receive sensitivity by reciprocity, mu0 |H_perp| per ampere;
  * the nuclear magnetisation of water, 0.00329 A/m per tesla of B0, and
    the Larmor angular frequency omegaL = gamma B0:

  E0(q) = omegaL * (0.00329 B0) * w * integral over the water layer of
          mu0 |H_perp| sin(theta) dV                                    (V)

  with mu0 = 4 pi 1e-7 H/m and w the water content.

The volume integral runs over the water layer (top 10 m, 2 m thick) and over
the whole plane in r: Gauss-Legendre in depth, composite Gauss-Legendre in r
on [0, 4a] plus the tail r > 4a mapped onto a finite interval, and the
trapezoidal rule over the full circle in azimuth (spectrally accurate: the
integrand |H_perp| sin(c |H_perp|) is an even function of |H_perp|, so a
smooth periodic function of the azimuth). Each value is checked against the
same computation with every node count doubled.

The script also sums the same field and integrand at the mid-points of the
cells the forward model uses (45 radial cells out to 4a, 48 azimuthal cells,
ten depth cells per water layer, laid out as the forward model lays them
out): the table's second column, and, against the integral, what the
engine's discretisation costs. It reports that, and the part of the integral
beyond r = 4a, which the cells leave out.

For small q, sin(theta) ~ theta and E0/q tends to a closed form: the azimuth
integral of |H_perp|^2 is pi Hr^2 (1 + sin^2 I) + 2 pi Hz^2 cos^2 I and, over
the whole plane, integral Hz^2 r dr = integral Hr^2 r dr =
(a/2)^2 integral_0^inf lambda exp(-2 lambda z) J1(lambda a)^2 dlambda
(Parseval for the Hankel transforms of the free-space field), and over the
layer that integral is a difference of Legendre functions Q_{1/2} (see
small_q_slope). The script checks its quadrature of the small-q limit
against that closed form.

Run:  /usr/bin/python3 tests/engine/reference/free_space_e0.py
(Debian packages python3-scipy and python3-mpmath; about half a minute). It
prints the discretisation report, then the table of cases that
tests/engine/E0ReferenceTest.cpp holds.
"""

import math

import mpmath
import numpy as np
from scipy.special import ellipe, ellipk

# ---- Constants of the physics ----
MU0 = 4e-7 * math.pi          # H/m
GAMMA = 2.67522e8             # rad/(s T), protons
MAGNETISATION = 0.00329       # A/m of water per tesla of B0

# ---- The sounding ----
A = 50.0                      # loop radius, m
TOP, THICK = 10.0, 2.0        # water layer, m
WATER = 1.0                   # water content
MOMENTS_AMS = [1.0, 400.0, 800.0, 1400.0, 4000.0]  # pulse moments, A ms
CASES = [(0.0, 5e-5), (60.0, 5e-5), (0.0, 2e-5)]  # inclination (deg), B0 (T)


def field(r, z):
    """Static field (Hr, Hz) in A/m of the loop at 1 A, at distance r from the
    axis and depth z; Hz positive downwards, Hr positive outwards (for one sense
    of the current; only |H_perp| enters E0, and it ignores the sense)."""
    r = np.asarray(r, dtype=float)
    near2 = (A - r) ** 2 + z * z
    far2 = (A + r) ** 2 + z * z
    m = 4 * A * r / far2
    K, E = ellipk(m), ellipe(m)
    c = 1.0 / (2 * math.pi * np.sqrt(far2))
    hz = c * (K + (A * A - r * r - z * z) / near2 * E)
    hr = c * z / r * (-K + (A * A + r * r + z * z) / near2 * E)
    return hr, hz


def field_by_line_integral(r, z):
    """Biot-Savart over the wire, mpmath: dH = I dl x R / (4 pi |R|^3)."""
    mpmath.mp.dps = 30

    def component(which):
        def f(t):
            # wire point (A cos t, A sin t, 0), dl = A (-sin t, cos t, 0) dt
            rx, ry, rz = r - A * mpmath.cos(t), -A * mpmath.sin(t), z
            dlx, dly = -A * mpmath.sin(t), A * mpmath.cos(t)
            norm3 = (rx * rx + ry * ry + rz * rz) ** 1.5
            cross = {"x": dly * rz, "z": dlx * ry - dly * rx}[which]
            return cross / (4 * mpmath.pi * norm3)
        return mpmath.quad(f, [0, mpmath.pi, 2 * mpmath.pi])

    return float(component("x")), float(component("z"))


def check_field():
    for r, z in [(0.0, 10.0), (25.0, 10.0), (49.0, 10.5), (51.0, 11.0), (120.0, 12.0)]:
        hr_l, hz_l = field_by_line_integral(r, z)
        if r == 0.0:
            hr, hz = 0.0, A * A / (2 * (A * A + z * z) ** 1.5)
        else:
            hr, hz = (float(v) for v in field(r, z))
        sense = math.copysign(1.0, hz * hz_l)  # the sense of the current is free
        assert abs(hz - sense * hz_l) < 1e-12 and abs(hr - sense * hr_l) < 1e-12, (r, z, hr, hr_l, hz, hz_l)


def gauss(n, a, b):
    x, w = np.polynomial.legendre.leggauss(n)
    return 0.5 * (b - a) * x + 0.5 * (b + a), 0.5 * (b - a) * w


def composite(edges, n):
    xs, ws = zip(*(gauss(n, lo, hi) for lo, hi in zip(edges[:-1], edges[1:])))
    return np.concatenate(xs), np.concatenate(ws)


def radial_nodes(scale):
    """Nodes and weights in r (the weight includes the r of the area element)
    for [0, 4a] and for the tail r > 4a (r = 4a / t, t in (0, 1])."""
    fine = np.linspace(A - 15, A + 15, 1 + 24 * scale)
    edges = np.unique(np.concatenate([np.linspace(0, A - 15, 1 + 14 * scale), fine,
                                      np.linspace(A + 15, 4 * A, 1 + 40 * scale)]))
    r, w = composite(edges, 16)
    t, wt = composite(np.linspace(0, 1, 1 + 8 * scale), 16)
    tail_r = 4 * A / t
    tail_w = wt * 4 * A / t ** 2
    return (r, w * r), (tail_r, tail_w * tail_r)


def perp_squared(hr, hz, incl, phi):
    """|H_perp|^2 on a grid: hr, hz of shape (nz, nr), phi of shape (nphi,)."""
    hr = hr[..., None]
    hz = hz[..., None]
    along = hr * np.cos(phi) * math.cos(incl) + hz * math.sin(incl)
    return hr * hr + hz * hz - along * along


def integral(q, incl, r, wr, z, wz, phi, wphi):
    """integral of mu0 |H_perp| sin(theta) over depth, r (weights include r) and
    azimuth; for q None the limit of that integral over q as q tends to 0."""
    hr, hz = field(r[None, :], z[:, None])
    b = np.sqrt(np.maximum(perp_squared(hr, hz, incl, phi), 0.0))
    f = MU0 * b * (0.5 * GAMMA * MU0 * b if q is None else np.sin(0.5 * GAMMA * MU0 * b * q))
    return np.einsum("i,j,k,ijk->", wz, wr, wphi, f)


def scale(b0):
    omega = GAMMA * b0
    return omega * MAGNETISATION * b0 * WATER


def continuum(q, incl, b0, level):
    z, wz = gauss(8 * level, TOP, TOP + THICK)
    n_phi = 256 * level
    phi = 2 * math.pi * np.arange(n_phi) / n_phi
    wphi = np.full(n_phi, 2 * math.pi / n_phi)
    (r, wr), (rt, wrt) = radial_nodes(level)
    inner = integral(q, incl, r, wr, z, wz, phi, wphi)
    tail = integral(q, incl, rt, wrt, z, wz, phi, wphi)
    return scale(b0) * inner, scale(b0) * tail


# ---- The forward model's cells ----

def engine_cells():
    """Widths and mid-points of the radial, depth (the water layer's ten) and
    azimuthal cells: geometric radial and azimuthal widths with single-precision
    steps."""
    a = A
    dr = np.zeros(45)
    c = float(np.float32(math.log(a) / 15))
    for i in range(15):
        dr[14 - i] = math.exp((i + 1) * c) - math.exp(i * c) + 1 / 15
    c = float(np.float32(math.log(3 * a) / 30))
    for i in range(30):
        dr[15 + i] = math.exp((i + 1) * c) - math.exp(i * c) + 1 / 30
    dphi = np.zeros(48)
    c = float(np.float32((math.log(math.pi / 2) - math.log(0.1)) / 12))
    for i in range(12):
        w = math.exp(math.log(0.1) + (i + 1) * c) - math.exp(math.log(0.1) + i * c) + 0.1 / 12
        for k in (11 - i, 12 + i, 35 - i, 36 + i):
            dphi[k] = w
    dz = np.full(10, THICK / 10)

    def mids(w, start=0.0):
        return start + np.cumsum(w) - w / 2
    return (mids(dr), dr), (mids(dz, TOP), dz), (mids(dphi), dphi)


def cell_sum(q, incl, b0):
    (r, dr), (z, dz), (phi, dphi) = engine_cells()
    return scale(b0) * integral(q, incl, r, r * dr, z, dz, phi, dphi)


def small_q_slope(incl, b0):
    """lim E0/q for q -> 0 over the whole plane, in closed form.

    With L(p) = integral_0^inf exp(-p lambda) J1(a lambda)^2 dlambda
              = Q_{1/2}(1 + p^2 / (2 a^2)) / (pi a)
    (Q the Legendre function of the second kind), the depth integral of
    integral lambda exp(-2 lambda z) J1(a lambda)^2 dlambda over the layer is
    (L(2 top) - L(2 bottom)) / 2."""
    mpmath.mp.dps = 20

    def lap(p):
        return mpmath.re(mpmath.legenq(0.5, 0, 1 + p * p / (2 * A * A), type=3)) / (mpmath.pi * A)

    # The Legendre form against the Laplace integral itself, at the top.
    p = 2 * TOP
    direct = mpmath.quad(lambda x: mpmath.exp(-p * x) * mpmath.besselj(1, A * x) ** 2,
                         mpmath.linspace(0, 2, 41) + [mpmath.inf])
    assert abs(direct - lap(p)) < 1e-15 * abs(direct)
    radial = (A / 2) ** 2 * float(lap(2 * TOP) - lap(2 * (TOP + THICK))) / 2
    s2 = math.sin(incl) ** 2
    azimuth = math.pi * (1 + s2) + 2 * math.pi * (1 - s2)
    return scale(b0) * MU0 * 0.5 * GAMMA * MU0 * radial * azimuth


def main():
    check_field()
    table = []
    worst_cells, worst_doubling = 0.0, 0.0
    print("# q (A ms): E0 integral (nV), E0 cell sum (nV); cells/integral - 1,"
          " tail beyond 4a / integral, change on doubling the nodes")
    for incl_deg, b0 in CASES:
        incl = math.radians(incl_deg)
        slope = small_q_slope(incl, b0)
        lin_inner, lin_tail = continuum(None, incl, b0, 1)
        # The closed form and the quadrature of the linear term agree.
        assert abs(lin_inner + lin_tail - slope) < 1e-9 * slope, (lin_inner + lin_tail, slope)
        print(f"# {incl_deg:.0f} deg, {b0:.0e} T: small-q slope E0/q = {slope * 1e9:.9e} nV/(A s), closed form")
        integrals, sums = [], []
        for q_ams in MOMENTS_AMS:
            q = q_ams / 1000
            inner, tail = continuum(q, incl, b0, 1)
            inner2, tail2 = continuum(q, incl, b0, 2)
            total, total2 = inner + tail, inner2 + tail2
            cells = cell_sum(q, incl, b0)
            worst_cells = max(worst_cells, abs(cells / total2 - 1))
            worst_doubling = max(worst_doubling, abs(total2 - total) / abs(total2))
            integrals.append(total2 * 1e9)
            sums.append(cells * 1e9)
            print(f"#   {q_ams:6.0f}: {total2 * 1e9:.9e} {cells * 1e9:.9e};  {cells / total2 - 1:+.2e}  "
                  f"{tail2 / total2:+.2e}  {abs(total2 - total) / abs(total2):.0e}")
        table.append((incl_deg, b0, integrals, sums))
    print(f"# cell sums at most {worst_cells:.2e} off the integral; doubling the nodes changed at most"
          f" {worst_doubling:.0e}")
    print()
    for incl_deg, b0, integrals, sums in table:
        print(f"    {{{incl_deg:.0f}, {b0 * 1e6:.0f}e-6,")
        print("     {" + ", ".join(f"{v:.9e}" for v in integrals) + "},")
        print("     {" + ", ".join(f"{v:.9e}" for v in sums) + "}},")


if __name__ == "__main__":
    main()
