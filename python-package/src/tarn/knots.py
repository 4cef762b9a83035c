"""Thin plate regression on knots: the thin plate spline whose kernels are
centred at k knots u_1..u_k instead of at every distinct design point.

    f(x) = sum_l d_l phi_l(x) + sum_l theta_l s_l + sum_j c_j E(|x - u_j|),

phi the npoly monomials of the null space, s the covariates, E the thin
plate kernel, with T_u'c = 0 (T_u the monomials at the knots). With T_u =
Q_u R_u (QR) and Q2 the last k - npoly columns of Q_u, c = Q2 delta, and the
fit minimises sum_i w_i (y_i - f(x_i))^2 + n*lambda*delta'(Q2'K_u Q2)delta
over d, theta and delta: a semi-norm problem with the design X = [T, S, K
Q2] (n by ncov + k, K the kernel between the observations and the knots)
and the penalty diag(0, Q2'K_u Q2), both assembled by dctsx_ (X a block of
rows at a time), every row of X and y times sqrt(w_i). The coefficients
come back as (d, theta, c = Q_u (0, delta)), the layout dpred_ reads with
the knots as its points, so prediction is the same call as for the full
thin plate spline. With every distinct design point a knot this is the full
thin plate spline.

The penalised block Q2'K_u Q2 is numerically singular when knots crowd
(every distinct point a knot in one variable from a few hundred points on).
The reduction's own factorisation (dsgdc_: pivoted Cholesky, rank by
(R(j,j)/R(1,1))^2 > 2^-52) finds its numerical rank r; when r is short, the
kernel columns become K Q2 G, G = P Q1 U_S^-T (dcrtz_ applied to the
identity, its first r columns), with the identity as their penalty: the fit
uses the r numerically positive directions only (info -10 + c, as the
library's thin plate drivers report it), instead of letting the reduction
make the others unpenalised.

Two routes to the same fit:
- n <= DIRECT * p (p = columns of X): the semi-norm driver dsnsm1_ on (X, y)
  with the criterion imeth;
- above: X is compressed first. A QR factorisation of X taken a block of
  rows at a time (each block stacked under the triangle so far and factored
  by dqrdc_, the response rotated with it by dqrsl_) leaves the p by p
  triangle R, the rotated response (Q'y)(1..p) and r0, the squared norm of
  the part of y that no coefficient can fit. ddcom_ reduces (R, penalty),
  drsap_ rotates the response, r0 joins ssfix and ssnull, and dvlop1_
  searches with the true n: lambda's scale and every criterion count the n
  observations, each of the n - p directions outside X adding 1 to the
  trace of I - A. dcfcr_ gives the coefficients, a second pass over the
  blocks the fitted values (and on request the hat diagonal: a_ii =
  |W'x_i|^2, W from R^-T, the QR of the null part and the left singular
  vectors of the reduction). The blocks are kept from the first pass to
  the second while they take at most KEEP_BYTES, and formed again above:
  then X never exists whole, memory O(b*p + p^2) for blocks of b rows;
  time O(n*p^2).

Knots chosen by default: the candidates are the distinct design points
(exact duplicates removed) in order of first appearance. k of them are
picked from the fixed subsample of M = min(nu, SUBSAMPLE*k) candidates at
positions floor(i*nu/M), i = 0..M-1, by greedy maximin in the coordinates as
given: first the candidate nearest the subsample's centroid, then each time
the one farthest from the knots so far, distances compared squared, ties to
the lowest position. The R package makes the same choice with the same
arithmetic, so both give the same knots on the same data.
"""

import numpy as np

from . import _codes, api
from ._lib import f64, i32, library, ptr

__all__ = ["THRESHOLD", "SUBSAMPLE", "DIRECT", "default_count", "distinct", "choose"]

# tps without knots fits every distinct point up to THRESHOLD of them, and
# default_count(dim) knots above.
THRESHOLD = 1000
# The maximin choice looks at SUBSAMPLE candidates a knot.
SUBSAMPLE = 20
# The semi-norm driver directly up to DIRECT rows a column of the design.
DIRECT = 2
# Rows a block of the compressed route: about this many bytes of design
# (where the QR factorisation of a block runs fastest here, some 5000 to
# 20000 rows), and the design kept from the first pass to the second when
# it takes no more than KEEP_BYTES.
BLOCK_BYTES = 2**24
KEEP_BYTES = 2**29

_EPS = 2.0**-52  # the rank rule of the reduction
# The coefficient recovery refuses a triangle whose reciprocal condition is
# not above this: so does the check of T at the knots.
_RCOND = 100 * 2.0**-52
_QT, _QY = 1000, 10000  # dqrsl_ jobs: Q'y alone, Qy alone


def default_count(dim):
    """The knots of a fit in dim variables above THRESHOLD distinct points."""
    return 200 if dim <= 2 else 300


def distinct(x):
    """The indices of the distinct rows of x (exact duplicates removed; -0
    and 0 are one value) in order of first appearance."""
    x0 = x + 0.0
    order = np.lexsort(x0.T[::-1])  # stable: within a group the first row first
    xs = x0[order]
    new = np.ones(len(order), dtype=bool)
    new[1:] = np.any(xs[1:] != xs[:-1], axis=1)
    return np.sort(order[new])


def _squared_distances(a, c):
    """sum_j (a[:, j] - c[j])^2, the coordinates added in order."""
    out = (a[:, 0] - c[0]) * (a[:, 0] - c[0])
    for j in range(1, a.shape[1]):
        out = out + (a[:, j] - c[j]) * (a[:, j] - c[j])
    return out


def choose(points, k):
    """k knots among the candidate points (rows, in candidate order) by greedy
    maximin on the fixed subsample; every point when k >= their number."""
    nu, dim = points.shape
    if k >= nu:
        return np.asfortranarray(points)
    msub = min(nu, SUBSAMPLE * k)
    pos = np.floor(np.arange(msub, dtype=np.float64) * nu / msub).astype(np.intp)
    sub = points[pos]
    # The centroid summed in order (cumsum accumulates one term at a time).
    centroid = [np.cumsum(sub[:, j])[-1] / msub for j in range(dim)]
    chosen = [int(np.argmin(_squared_distances(sub, centroid)))]
    near = _squared_distances(sub, sub[chosen[0]])
    for _ in range(k - 1):
        nxt = int(np.argmax(near))
        chosen.append(nxt)
        near = np.minimum(near, _squared_distances(sub, sub[nxt]))
    return np.asfortranarray(sub[chosen])


def resolve(knots, des, npoly, m):
    """The knots of a fit: a count (chosen among the distinct points of des) or
    a matrix of points, checked. Returns (knots, how, nu) with how 'all',
    'chosen' or 'given' and nu the number of distinct design points."""
    dim = des.shape[1]
    cand = distinct(des)
    nu = len(cand)
    if isinstance(knots, (int, np.integer)) and not isinstance(knots, (bool, np.bool_)):
        k = api._count(knots, "knots", lo=npoly + 1)
        if k >= nu:
            return np.asfortranarray(des[cand]), "all", nu
        return choose(des[cand], k), "chosen", nu
    if np.ndim(knots) == 0:
        raise ValueError(f"knots must be an array of points or a count (an integer), not "
                         f"{knots!r}")
    u = api._real(knots, "knots", 2)
    if u.shape[1] != dim:
        raise ValueError(f"knots has {u.shape[1]} columns but x has {dim}")
    if u.shape[0] < npoly + 1:
        raise ValueError(f"too few knots: {u.shape[0]}, a thin plate spline of order {m} in "
                         f"{dim} variable{'s' if dim > 1 else ''} needs at least npoly + 1 = "
                         f"{npoly + 1} (npoly = {npoly} polynomial terms)")
    keep = distinct(u)
    if len(keep) < u.shape[0]:
        dup = np.setdiff1d(np.arange(u.shape[0]), keep)[:5]
        raise ValueError(f"knots has duplicated rows (rows {list(dup)} repeat earlier ones)")
    return u, "given", nu


def _poly(m, x, npoly):
    """T: the npoly monomials of dmaket_ at the rows of x."""
    n, dim = x.shape
    t = np.zeros((max(n, 1), npoly), order="F")
    ptrs, out, info = np.zeros(dim, dtype=np.int32), i32(0), i32(0)
    library().dmaket_(ptr(i32(m)), ptr(i32(n)), ptr(i32(dim)), ptr(x), ptr(i32(max(n, 1))),
                      ptr(np.zeros(1)), ptr(i32(1)), ptr(i32(0)), ptr(out), ptr(t),
                      ptr(i32(max(n, 1))), ptr(ptrs), ptr(info))
    if info[0] != 0:
        api._fail("dmaket_", info[0])
    return t


class Design:
    """The knots' part of the problem, built once: the QR form of T at the
    knots, the penalty and its directions, and the assembly of X's rows."""

    def __init__(self, m, knots, npoly, ncov):
        lib = library()
        knots = np.asfortranarray(knots, dtype=np.float64)
        k, dim = knots.shape
        self.m, self.knots, self.k, self.dim = m, knots, k, dim
        self.npoly, self.ncov, self.nnull = npoly, ncov, npoly + ncov
        self.tu = _poly(m, knots, npoly)
        p0 = ncov + k
        sig = np.zeros((p0, p0), order="F")
        sig[ncov:, ncov:] = self._kernel(knots)
        tq, taux, npar = self.tu.copy(order="F"), np.zeros(npoly), i32(0)
        # No observation rows: dctsx_ factors T_u and forms the penalty only.
        lib.dctsx_(ptr(np.zeros((1, npoly), order="F")), ptr(i32(1)), ptr(i32(npoly)),
                   ptr(np.zeros(1)), ptr(i32(1)), ptr(i32(ncov)), ptr(i32(0)), ptr(tq),
                   ptr(i32(k)), ptr(i32(k)), ptr(sig), ptr(i32(p0)), ptr(np.zeros((1, p0))),
                   ptr(i32(1)), ptr(npar), ptr(taux), ptr(np.zeros(k)))
        rc = f64(0.0)
        lib.dtrco_(ptr(tq), ptr(i32(k)), ptr(i32(npoly)), ptr(rc), ptr(np.zeros(npoly)),
                   ptr(i32(1)))
        if not rc[0] > _RCOND:
            line = ": in two variables with m = 2 they lie on one line" if dim == m == 2 else ""
            raise ValueError(f"the {k} knots do not determine the {npoly} polynomial terms of "
                             f"the null space (T at the knots is numerically of lower rank"
                             f"{line})")
        self.tq, self.taux = tq, taux
        self.w0 = k - npoly
        block = sig[self.nnull:, self.nnull:].copy(order="F")
        self.G = self._directions(block)
        self.r = self.w0 if self.G is None else self.G.shape[1]
        self.p = self.nnull + self.r
        self.sigma = np.zeros((self.p, self.p), order="F")
        self.sigma[self.nnull:, self.nnull:] = block if self.G is None else np.eye(self.r)
        self._zero = np.zeros((p0, p0), order="F")  # dctsx_'s penalty, not used per block

    def _kernel(self, a):
        """K between the rows of a and the knots (dmakek_)."""
        na = a.shape[0]
        kmat = np.zeros((max(na, 1), self.k), order="F")
        library().dmakek_(ptr(i32(self.m)), ptr(i32(na)), ptr(i32(self.dim)), ptr(a),
                          ptr(i32(max(na, 1))), ptr(i32(self.k)), ptr(self.knots),
                          ptr(i32(self.k)), ptr(kmat), ptr(i32(max(na, 1))))
        return kmat

    def _directions(self, block):
        """None when the penalised block has full numerical rank by the
        reduction's rule (dsgdc_); else the change of coefficients onto its r
        numerically positive directions, P Q1 U_S^-T (w0 x r, the first r
        columns of dcrtz_ applied to the identity), in which the penalty is
        the identity."""
        lib = library()
        w0 = block.shape[0]
        sig, nn, info = block.copy(order="F"), i32(0), i32(0)
        qrv, ipvt = np.zeros(w0), np.zeros(w0, dtype=np.int32)
        lib.dsgdc_(ptr(sig), ptr(i32(w0)), ptr(i32(w0)), ptr(nn), ptr(qrv), ptr(ipvt), ptr(info))
        if info[0] == 0:
            return None
        r = w0 - int(nn[0])
        if r == 0:
            raise ValueError("the penalty among the knots is numerically zero: the knots are "
                             "too close together to tell apart")
        change = np.eye(w0, order="F")
        lib.dcrtz_(ptr(change), ptr(i32(w0)), ptr(i32(w0)), ptr(i32(w0)), ptr(i32(r)), ptr(sig),
                   ptr(i32(w0)), ptr(qrv), ptr(ipvt), ptr(np.zeros(w0)), ptr(info))
        if info[0] != 0:
            api._fail("dcrtz_", info[0])
        return np.asfortranarray(change[:, :r])

    def rows(self, x, s):
        """The rows of X at the points x (covariates s or None)."""
        lib = library()
        x = np.asfortranarray(x, dtype=np.float64)
        s = None if s is None else np.asfortranarray(s, dtype=np.float64)
        nb = x.shape[0]
        t = _poly(self.m, x, self.npoly)
        p0 = self.ncov + self.k
        kx = np.zeros((nb, p0), order="F")
        kx[:, : self.k] = self._kernel(x)
        sc = np.zeros((1, 0), order="F") if s is None else s
        npar = i32(0)
        lib.dctsx_(ptr(t), ptr(i32(nb)), ptr(i32(self.npoly)), ptr(sc), ptr(i32(max(nb, 1))),
                   ptr(i32(self.ncov)), ptr(i32(nb)), ptr(self.tu.copy(order="F")),
                   ptr(i32(self.k)), ptr(i32(self.k)), ptr(self._zero), ptr(i32(p0)), ptr(kx),
                   ptr(i32(nb)), ptr(npar), ptr(np.zeros(self.npoly)), ptr(np.zeros(self.k)))
        if self.G is None:
            return kx
        return np.asfortranarray(np.hstack([kx[:, : self.nnull], kx[:, self.nnull:] @ self.G]))

    def coefficients(self, beta):
        """(d, theta, c) in dpred_'s layout from beta = (d, theta, delta)."""
        z = np.zeros(self.k)
        delta = beta[self.nnull:]
        z[self.npoly:] = delta if self.G is None else self.G @ delta
        c, info = np.zeros(self.k), i32(0)
        none = np.zeros(1)
        library().dqrsl_(ptr(self.tq), ptr(i32(self.k)), ptr(i32(self.k)), ptr(i32(self.npoly)),
                         ptr(self.taux), ptr(z), ptr(c), ptr(none), ptr(none), ptr(none),
                         ptr(none), ptr(i32(_QY)), ptr(info))
        return np.concatenate([beta[: self.nnull], c])


def _qr(a):
    """dqrdc_ without pivoting, in place; returns the auxiliary vector."""
    nrow, ncol = a.shape
    aux = np.zeros(ncol)
    library().dqrdc_(ptr(a), ptr(i32(nrow)), ptr(i32(nrow)), ptr(i32(ncol)), ptr(aux),
                     ptr(np.zeros(1, dtype=np.int32)), ptr(np.zeros(1)), ptr(i32(0)))
    return aux


def _qt(a, aux, k, y):
    """Q'y for the first k reflections of the compact QR form a."""
    out, none, info = np.zeros(len(y)), np.zeros(1), i32(0)
    library().dqrsl_(ptr(a), ptr(i32(a.shape[0])), ptr(i32(a.shape[0])), ptr(i32(k)), ptr(aux),
                     ptr(np.ascontiguousarray(y)), ptr(none), ptr(out), ptr(none), ptr(none),
                     ptr(none), ptr(i32(_QT)), ptr(info))
    return out


class Problem:
    """One knots fit, set up once (the design, and on the compressed route its
    compression and reduction); attempt(lgrange, keep) searches and fits."""

    def __init__(self, design, x, y, s, w, imeth, ngrid, hat, truth, route=None):
        self.design, self.x, self.s = design, x, s
        self.n, self.p = len(y), design.p
        self.imeth, self.ngrid, self.ldcrit, self.hat = imeth, ngrid, max(ngrid, 1), hat
        self.root = None if w is None else np.sqrt(w)
        self.yw = self._weigh(y)
        self.truth = None if truth is None else self._weigh(truth)
        if route is None:
            route = "direct" if self.n <= DIRECT * self.p else "compressed"
        self.route = route
        self.rows = max(self.p, BLOCK_BYTES // (8 * max(self.p, 1)))
        self.kept = None
        if route == "direct":
            self.X = self._weigh(design.rows(x, s))
        else:
            self._compress()
            self._reduce()

    def _weigh(self, a):
        if self.root is None:
            return a
        return a * (self.root if a.ndim == 1 else self.root[:, None])

    def _blocks(self):
        """(rows, weighted X at those rows), a block at a time; the first block
        holds at least p rows (the compressed route has n > p). The blocks
        kept from the first pass, when they were."""
        if self.kept is not None:
            yield from self.kept
            return
        for start in range(0, self.n, self.rows):
            sl = slice(start, min(self.n, start + self.rows))
            xb = self.design.rows(self.x[sl], None if self.s is None else self.s[sl])
            yield sl, xb if self.root is None else np.asfortranarray(xb * self.root[sl, None])

    def _compress(self):
        """R, the rotated response (Q'y)(1..p), and r0 = |(Q'y)(p+1..n)|^2;
        the same for the true values when given."""
        p = self.p
        tri = None
        rhs = [self.yw] + ([] if self.truth is None else [self.truth])
        top = [None] * len(rhs)
        rest = [0.0] * len(rhs)
        keep = [] if self.n * p * 8 <= KEEP_BYTES else None
        for sl, xb in self._blocks():
            if keep is not None:
                keep.append((sl, xb))
            a = xb.copy(order="F") if tri is None else np.asfortranarray(np.vstack([tri, xb]))
            aux = _qr(a)
            for j, v in enumerate(rhs):
                qty = _qt(a, aux, p, v[sl] if top[j] is None else np.concatenate([top[j], v[sl]]))
                top[j] = qty[:p].copy()
                rest[j] += float(np.dot(qty[p:], qty[p:]))
            tri = np.asfortranarray(np.triu(a[:p, :p]))
        self.tri, self.kept = tri, keep
        self.yc, self.r0 = top[0], rest[0]
        self.fc, self.r0f = (top[1], rest[1]) if self.truth is not None else (None, 0.0)

    def _reduce(self):
        """ddcom_ on the compressed problem (R, penalty) and drsap_ on its
        response: the canonical form the searches read."""
        lib = library()
        p, nnull = self.p, self.design.nnull
        w = p - nnull
        ldec, lwork = 2 * p - nnull + w * w, p + w * (p - nnull + 1)
        x, sig = self.tri.copy(order="F"), self.design.sigma.copy(order="F")
        nn, nsv, info = i32(nnull), i32(0), i32(0)
        sv, ipvt, dec = np.zeros(max(w, 1)), np.zeros(p, dtype=np.int32), np.zeros(ldec)
        lib.ddcom_(ptr(x), ptr(i32(p)), ptr(sig), ptr(i32(p)), ptr(i32(p)), ptr(i32(p)), ptr(nn),
                   ptr(f64(0.0)), ptr(nsv), ptr(sv), ptr(ipvt), ptr(dec), ptr(i32(ldec)),
                   ptr(f64(0.0)), ptr(np.zeros(lwork)), ptr(i32(lwork)),
                   ptr(np.zeros(max(w, 1), dtype=np.int32)), ptr(i32(max(w, 1))), ptr(i32(0)),
                   ptr(info))
        if info[0] > 0:
            api._fail("ddcom_", info[0])
        self.reduced = int(info[0])  # 0, or -3 when the reduction raised nnull
        nnull = int(nn[0])
        w = p - nnull
        # The components used: the largest j with sv(j)^2 > 0, as the criterion
        # drivers count them.
        s = dec[p : p + w]
        used = np.nonzero(s[: int(nsv[0])] * s[: int(nsv[0])] > 0)[0]
        self.nsv = int(used[-1]) + 1 if len(used) else 0
        self.nnull, self.w, self.xd, self.sig, self.ipvt, self.dec = nnull, w, x, sig, ipvt, dec
        y = self.yc.copy()
        ssnull, ssfix = f64(0.0), f64(0.0)
        lib.drsap_(ptr(x[:, w:]), ptr(i32(p)), ptr(i32(p)), ptr(i32(nnull)), ptr(dec[w:p]),
                   ptr(x[nnull:, :]), ptr(i32(p)), ptr(i32(p - nnull)), ptr(i32(self.nsv)), ptr(y),
                   ptr(ssnull), ptr(ssfix), ptr(np.zeros(max(self.nsv, 1))))
        self.yrot = y
        self.ssnull, self.ssfix = ssnull[0] + self.r0, ssfix[0] + self.r0

    def attempt(self, lg, keep):
        res = self._direct(lg, keep) if self.route == "direct" else self._search(lg, keep)
        if res["info"] > 0:
            return res
        d = self.design
        res.update(coef=d.coefficients(res["beta"]), points=d.knots, nnull=d.nnull,
                   sigma=api._sigma(res["rss"], self.n - res["edf"]))
        if d.G is not None and res["info"] in (0, -1, -2):
            # The penalty's numerically null directions were dropped: the
            # thin plate drivers' warning -10 + c, c the search's code.
            res["info"] += _codes.SINGULAR
        res["directions"] = d.r
        return res

    def _direct(self, lg, keep):
        """dsnsm1_ on the whole weighted design."""
        n, p, nnull = self.n, self.p, self.design.nnull
        w = p - nnull
        ldec = 2 * p - nnull + w * w
        lwork, liwork = ldec + n + w * (n - nnull + 1), 2 * p - nnull
        ldx = max(n, p)
        x = np.zeros((ldx, p), order="F")
        x[:n] = self.X
        yv, sig = self.yw.copy(), self.design.sigma.copy(order="F")
        hatd = np.zeros(n) if self.truth is None else self.truth.copy()
        fitsum, srchsum, iout = np.zeros(5), np.zeros(9), np.zeros(3, dtype=np.int32)
        beta, sv = np.zeros(p), np.zeros(max(w, 1))
        crittab = np.zeros((self.ldcrit, 3), order="F")
        nn, info = i32(nnull), i32(0)
        job = (1 if self.hat else 0) + (10 if keep else 0) + (100 if self.truth is not None else 0)
        library().dsnsm1_(ptr(x), ptr(i32(ldx)), ptr(yv), ptr(sig), ptr(i32(p)), ptr(i32(n)),
                          ptr(i32(p)), ptr(nn), ptr(hatd), ptr(f64(0.0)), ptr(lg),
                          ptr(i32(self.ngrid)), ptr(fitsum), ptr(iout), ptr(beta), ptr(sv),
                          ptr(crittab), ptr(i32(self.ldcrit)), ptr(srchsum),
                          ptr(np.zeros(liwork, dtype=np.int32)), ptr(i32(liwork)),
                          ptr(np.zeros(lwork)), ptr(i32(lwork)), ptr(i32(job)), ptr(info),
                          ptr(i32(self.imeth)))
        out = dict(routine="dsnsm1_", info=int(info[0]), lgrange=lg, log10_nlam=srchsum[0])
        if out["info"] > 0:
            return out
        nsv = int(iout[0])
        out.update(fitted=yv if self.root is None else yv / self.root, beta=beta,
                   lam=fitsum[0], score=srchsum[3], edf=n - fitsum[3], rss=fitsum[2],
                   gcv=n * fitsum[2] / (fitsum[3] * fitsum[3]), hat=hatd if self.hat else None,
                   mse=srchsum[6] if self.truth is not None else None,
                   crittab=crittab[: self.ngrid, : (3 if self.truth is not None else 2)].copy(),
                   sv=sv[:nsv].copy())
        return out

    def _search(self, lg, keep):
        """The search on the reduced compressed problem and the coefficients."""
        lib = library()
        n, p, nnull, w, nsv = self.n, self.p, self.nnull, self.w, self.nsv
        x, dec = self.xd, self.dec
        sv = dec[p : p + w]
        zr = self.yrot[nnull : nnull + nsv].copy()
        nlam, srchsum, rsstr, info = f64(0.0), np.zeros(9), np.zeros(2), i32(0)
        crittab = np.zeros((self.ldcrit, 3), order="F")
        lib.dvlop1_(ptr(zr), ptr(sv), ptr(i32(n)), ptr(i32(nnull)), ptr(i32(nsv)),
                    ptr(f64(self.ssfix)), ptr(f64(self.ssnull)), ptr(lg), ptr(i32(self.ngrid)),
                    ptr(nlam), ptr(crittab), ptr(i32(self.ldcrit)), ptr(srchsum), ptr(rsstr),
                    ptr(i32(1 if keep else 0)), ptr(info), ptr(i32(self.imeth)))
        out = dict(routine="dvlop1_", info=int(info[0]), lgrange=lg, log10_nlam=srchsum[0])
        if out["info"] > 0:
            return out
        tq, tqraux, u = x[:, w:], dec[w:p], x[nnull:, :]
        if self.truth is not None:
            f = self.fc.copy()
            lib.dpmse_(ptr(tq), ptr(i32(p)), ptr(i32(p)), ptr(i32(n)), ptr(i32(nnull)),
                       ptr(tqraux), ptr(sv), ptr(i32(nsv)), ptr(u), ptr(i32(p)), ptr(self.yrot),
                       ptr(zr), ptr(i32(self.ngrid)), ptr(f), ptr(crittab), ptr(i32(self.ldcrit)),
                       ptr(srchsum), ptr(np.zeros(max(nsv, 1))))
            # The truth outside X's span is missed at every lambda.
            crittab[: self.ngrid, 2] += self.r0f / n
            srchsum[6:9] += self.r0f / n
        beta, pval, cinfo = np.zeros(p), f64(0.0), i32(0)
        lib.dcfcr_(ptr(tq), ptr(i32(p)), ptr(i32(nnull)), ptr(self.sig), ptr(i32(p)), ptr(i32(p)),
                   ptr(i32(w)), ptr(dec[:w]), ptr(self.ipvt), ptr(x), ptr(i32(p)), ptr(sv),
                   ptr(i32(nsv)), ptr(dec[p + w : p + w + w * w]), ptr(i32(max(w, 1))), ptr(nlam),
                   ptr(self.yrot), ptr(zr), ptr(beta), ptr(pval), ptr(np.zeros(max(nnull, 1))),
                   ptr(cinfo))
        if cinfo[0] > 0:
            return dict(out, routine="dcfcr_", info=int(cinfo[0]))
        out.update(beta=beta, nlam=nlam[0], lam=nlam[0] / n, score=srchsum[3],
                   edf=n - rsstr[1], rss=rsstr[0], gcv=n * rsstr[0] / (rsstr[1] * rsstr[1]),
                   mse=srchsum[6] if self.truth is not None else None,
                   crittab=crittab[: self.ngrid, : (3 if self.truth is not None else 2)].copy(),
                   sv=sv[:nsv].copy())
        if self.reduced == -3:
            out.update(routine="ddcom_", info=-3)
        return out

    def finish(self, res):
        """The fitted values (and hat diagonal) of the search's last attempt:
        on the compressed route a second pass over the blocks of X."""
        if self.route == "direct":
            return res
        n, beta, nlam = self.n, res["beta"], res.pop("nlam")
        fitted = np.empty(n)
        hat = np.empty(n) if self.hat else None
        factor = self._hat_factor(nlam) if self.hat else None
        for sl, xb in self._blocks():
            fw = xb @ beta
            fitted[sl] = fw if self.root is None else fw / self.root[sl]
            if self.hat:
                hat[sl] = np.sum((xb @ factor) ** 2, axis=1)
        res.update(fitted=fitted, hat=hat)
        return res

    def _hat_factor(self, nlam):
        """W with a_ii = |W'x_i|^2: the hat matrix is Q1 H Q1', Q1 = X R^-1 and
        H the compressed problem's, Q_N (I, U diag(sv^2/(sv^2 + n*lambda)) U')
        Q_N' in the reduction's terms; so W' = (I, diag(sv/sqrt(sv^2 +
        n*lambda)) U') Q_N' R^-T, formed a unit vector at a time."""
        lib = library()
        p, nnull, w, nsv = self.p, self.nnull, self.w, self.nsv
        rc = f64(0.0)
        lib.dtrco_(ptr(self.tri), ptr(i32(p)), ptr(i32(p)), ptr(rc), ptr(np.zeros(p)),
                   ptr(i32(1)))
        if not rc[0] > _RCOND:
            raise ValueError("the hat diagonal needs the design at the observations to have "
                             "full column rank: it does not with these knots (fewer distinct "
                             "observations than coefficients in some direction)")
        tq, tqraux = self.xd[:, w:], self.dec[w:p]
        nq = np.zeros((p, p), order="F")
        info = i32(0)
        for j in range(p):
            e = np.zeros(p)
            e[j] = 1.0
            lib.dtrsl_(ptr(self.tri), ptr(i32(p)), ptr(i32(p)), ptr(e), ptr(i32(11)), ptr(info))
            nq[:, j] = _qt(tq, tqraux, nnull, e) if nnull else e
        sv = self.dec[p : p + nsv]
        u = self.xd[nnull:p, :nsv]
        scale = sv / np.sqrt(sv * sv + nlam)
        wt = np.vstack([nq[:nnull], scale[:, None] * (u.T @ nq[nnull:])])
        return np.asfortranarray(wt.T)
