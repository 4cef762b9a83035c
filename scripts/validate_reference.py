#!/usr/bin/env python3
"""The exact cubic smoothing spline at a given n*lambda, for validate_fits.R.

Usage: validate_reference.py N NLAM IN OUT

IN holds the N points x and then the N responses y as little-endian
doubles; OUT receives the N fitted values, in the order of IN, of

    min sum_i (y_i - f(x_i))^2 + NLAM * integral f''(x)^2 dx,

the natural cubic spline with a knot at every point (the thin plate spline
of order 2 in one variable, whose kernel |r|^3/12 makes c'Kc that integral).
It is computed in the banded form of Reinsch, (R + NLAM Q'Q) g = Q'y and
f = y - NLAM Q g (Q the n x (n-2) second differences divided by the
spacings, R the (n-2) x (n-2) tridiagonal of the spacings), with the
standard library's decimal arithmetic at 60 digits: the closest points of a
few thousand on an interval are about 1e-8 apart, which makes the system
far too ill-conditioned for binary64, but every value it needs is a sum,
product or quotient of the doubles given, and 60 digits leave the result
exact to the last bit of a double. Points that coincide exactly would make
a spacing zero; the data of the validation have none.
"""
import decimal
import struct
import sys
from decimal import Decimal


def main():
    n = int(sys.argv[1])
    decimal.getcontext().prec = 60
    alpha = Decimal(float(sys.argv[2]))
    with open(sys.argv[3], "rb") as f:
        raw = f.read(16 * n)
    values = struct.unpack("<%dd" % (2 * n), raw)
    x, y = values[:n], values[n:]
    order = sorted(range(n), key=lambda i: x[i])
    xs = [Decimal(x[i]) for i in order]
    ys = [Decimal(y[i]) for i in order]
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    m = n - 2
    # Column j of Q (0-based) has 1/h_j, -1/h_j - 1/h_(j+1), 1/h_(j+1) in
    # rows j, j+1, j+2.
    q = [(1 / h[j], -1 / h[j] - 1 / h[j + 1], 1 / h[j + 1]) for j in range(m)]
    # B = R + alpha Q'Q, pentadiagonal: b[k][i] = B(i, i + k), k = 0, 1, 2.
    b = [[Decimal(0)] * m for _ in range(3)]
    for i in range(m):
        b[0][i] = (h[i] + h[i + 1]) / 3 + alpha * (q[i][0] ** 2 + q[i][1] ** 2 + q[i][2] ** 2)
        if i + 1 < m:
            b[1][i] = h[i + 1] / 6 + alpha * (q[i][1] * q[i + 1][0] + q[i][2] * q[i + 1][1])
        if i + 2 < m:
            b[2][i] = alpha * q[i][2] * q[i + 2][0]
    rhs = [q[j][0] * ys[j] + q[j][1] * ys[j + 1] + q[j][2] * ys[j + 2] for j in range(m)]
    # Banded Cholesky B = L L' (L lower with two subdiagonals), then the
    # two triangular solves.
    d, l1, l2 = [Decimal(0)] * m, [Decimal(0)] * m, [Decimal(0)] * m
    for i in range(m):
        if i >= 2:
            l2[i] = b[2][i - 2] / d[i - 2]
        if i >= 1:
            s = b[1][i - 1] - (l2[i] * l1[i - 1] * d[i - 2] if i >= 2 else 0)
            l1[i] = s / d[i - 1]
        d[i] = b[0][i] - l1[i] ** 2 * (d[i - 1] if i >= 1 else 0) - \
            l2[i] ** 2 * (d[i - 2] if i >= 2 else 0)
    z = [Decimal(0)] * m
    for i in range(m):
        z[i] = rhs[i] - (l1[i] * z[i - 1] if i >= 1 else 0) - (l2[i] * z[i - 2] if i >= 2 else 0)
    g = [Decimal(0)] * m
    for i in range(m - 1, -1, -1):
        s = z[i] / d[i]
        if i + 1 < m:
            s -= l1[i + 1] * g[i + 1]
        if i + 2 < m:
            s -= l2[i + 2] * g[i + 2]
        g[i] = s
    fit = list(ys)
    for j in range(m):
        for k in range(3):
            fit[j + k] -= alpha * q[j][k] * g[j]
    out = [0.0] * n
    for k, i in enumerate(order):
        out[i] = float(fit[k])
    with open(sys.argv[4], "wb") as f:
        f.write(struct.pack("<%dd" % n, *out))


if __name__ == "__main__":
    main()
