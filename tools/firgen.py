#!/usr/bin/env python3
"""Generates the decimation filters of the high-quality sound path (src/fir/).

The sound unit renders one value per CPU cycle; each table here is a linear-phase low-pass for
an input at the CPU clock that keeps the band below half the output rate and rejects everything
above it, so the polyphase decimator can pick output samples without aliasing.

Each filter is an even-length (type II) equiripple design from the Remez exchange algorithm.
The stop band starts exactly at half the output rate; the pass band is made as wide as the tap
count allows for the wanted stop-band attenuation and pass-band ripple. Coefficients are scaled
so the whole filter sums to 2^20 and rounded; only the first half (outer end first, the tap next
to the centre last) is written, the decimator mirrors it.

Plain Python (no numpy) so it runs anywhere; the twelve designs run in parallel and take a few
minutes. Usage: python3 tools/firgen.py [output folder, default src/fir]
"""
import math
import multiprocessing
import os
import sys

# CPU clocks in Hz: the 16.16 constants the sound unit uses, divided by 65536.
CLOCKS = {"NTSC": 117294545454 / 65536.0, "PAL": 108960620544 / 65536.0}
RATES = (44100, 48000, 96000)
# taps -> (prefix, stop-band attenuation aimed at in dB, pass-band ripple as a gain fraction)
QUALITIES = {484: ("C", 61.5, 0.03), 1024: ("SQ2C", 76.5, 0.01)}
SCALE = 1 << 20
GRID_DENSITY = 16


def _bary_weights(xs):
    """Barycentric weights 1 / prod(x_k - x_j), scaled by a common factor (that cancels)."""
    logs = []
    signs = []
    for k, xk in enumerate(xs):
        s = 1
        lg = 0.0
        for j, xj in enumerate(xs):
            if j != k:
                d = xk - xj
                if d < 0:
                    s = -s
                lg += math.log(abs(d))
        logs.append(lg)
        signs.append(s)
    m = min(logs)
    return [s * math.exp(m - lg) for s, lg in zip(signs, logs)]


def _extremal_set(err, bands, delta, want):
    """The next reference: alternating local extrema of the error, the largest ones kept.
    Extrema below the levelled error are used only when too few reach it."""
    for floor in (delta * (1 - 1e-9), 0.0):
        cand = []
        for lo, hi in bands:
            for i in range(lo, hi):
                e = err[i]
                left = err[i - 1] if i > lo else None
                right = err[i + 1] if i < hi - 1 else None
                if e >= 0:
                    ok = (left is None or e >= left) and (right is None or e > right)
                else:
                    ok = (left is None or e <= left) and (right is None or e < right)
                if ok and abs(e) >= floor:
                    cand.append(i)
        # Of neighbours with the same sign keep the larger one.
        alt = []
        for i in cand:
            if alt and (err[i] >= 0) == (err[alt[-1]] >= 0):
                if abs(err[i]) > abs(err[alt[-1]]):
                    alt[-1] = i
            else:
                alt.append(i)
        while len(alt) > want:
            if len(alt) == want + 1:
                alt.pop(0 if abs(err[alt[0]]) < abs(err[alt[-1]]) else -1)
                continue
            k = min(range(len(alt)), key=lambda j: abs(err[alt[j]]))
            if k == 0 or k == len(alt) - 1:
                alt.pop(k)
            else:
                # Dropping an inner point joins two of the same sign: keep the larger.
                drop = k - 1 if abs(err[alt[k - 1]]) < abs(err[alt[k + 1]]) else k + 1
                for j in sorted((k, drop), reverse=True):
                    alt.pop(j)
        if len(alt) == want:
            return alt
    return alt


def remez_type2(ntaps, fs, fpass, fstop, ripple_pass, ripple_stop):
    """Equiripple low-pass with an even number of taps; returns the taps as floats, sum ~1."""
    r = ntaps // 2                     # cosine terms of the amplitude response
    fp = fpass / fs
    fst = fstop / fs
    wpass, wstop = 1.0, ripple_pass / ripple_stop
    step = 0.5 / (GRID_DENSITY * r)
    grid = []
    f = 0.0
    while f <= fp:
        grid.append((f, 1.0, wpass))
        f += step
    if grid[-1][0] < fp:
        grid.append((fp, 1.0, wpass))
    npass = len(grid)
    f = fst
    fmax = 0.5 - step                  # type II is 0 at the Nyquist frequency: stop short of it
    while f <= fmax:
        grid.append((f, 0.0, wstop))
        f += step
    # Type II: A(f) = cos(pi f) P(cos 2 pi f); fit P with the desired value and weight adjusted.
    gx = [math.cos(2 * math.pi * g[0]) for g in grid]
    gd = [g[1] / math.cos(math.pi * g[0]) for g in grid]
    gw = [g[2] * math.cos(math.pi * g[0]) for g in grid]
    n = len(grid)
    ext = [int(round(i * (n - 1) / r)) for i in range(r + 1)]
    # The exchange must place extremal points in both bands.
    delta = 0.0
    for _ in range(60):
        xs = [gx[i] for i in ext]
        a = _bary_weights(xs)
        num = sum(ak * gd[i] for ak, i in zip(a, ext))
        den = sum(ak * (1 if k % 2 == 0 else -1) / gw[i] for k, (ak, i) in enumerate(zip(a, ext)))
        delta = num / den
        ys = [gd[i] - (1 if k % 2 == 0 else -1) * delta / gw[i] for k, i in enumerate(ext)]
        # Interpolate through the first r points only (degree r-1).
        xr = xs[r]
        bw = [ak * (xk - xr) for ak, xk in zip(a[:r], xs[:r])]
        nodes = list(zip(xs[:r], bw, ys[:r]))
        err = [0.0] * n
        for i in range(n):
            x = gx[i]
            sn = 0.0
            sd = 0.0
            hit = None
            for xk, wk, yk in nodes:
                d = x - xk
                if d == 0.0:
                    hit = yk
                    break
                t = wk / d
                sn += t * yk
                sd += t
            p = hit if hit is not None else sn / sd
            err[i] = gw[i] * (gd[i] - p)
        alt = _extremal_set(err, ((0, npass), (npass, n)), abs(delta), r + 1)
        emax = max(abs(e) for e in err)
        if os.environ.get("FIRGEN_TRACE"):
            print("iteration", _, "delta", abs(delta), "max error", emax, "extrema", len(alt), r + 1, file=sys.stderr)
        if len(alt) < r + 1:
            break
        if alt == ext or (emax - abs(delta)) <= 1e-7 * emax:
            ext = alt
            break
        ext = alt
    # Sample the amplitude response and take the inverse DFT of the symmetric filter.
    def amp(fr):
        x = math.cos(2 * math.pi * fr)
        sn = 0.0
        sd = 0.0
        for xk, wk, yk in nodes:
            d = x - xk
            if d == 0.0:
                return math.cos(math.pi * fr) * yk
            t = wk / d
            sn += t * yk
            sd += t
        return math.cos(math.pi * fr) * sn / sd
    amps = [amp(k / ntaps) for k in range(r)]
    half = []
    for idx in range(r):
        m = idx - (ntaps - 1) / 2.0
        s = amps[0]
        for k in range(1, r):
            s += 2 * amps[k] * math.cos(2 * math.pi * k * m / ntaps)
        half.append(s / ntaps)
    return half + half[::-1], abs(delta)


def response_db(taps, fs, freqs):
    """Gain in dB relative to the DC gain, at each frequency."""
    n = len(taps)
    dc = sum(taps)
    out = []
    for fr in freqs:
        w = 2 * math.pi * fr / fs
        s = 0.0
        for i in range(n // 2):
            s += taps[i] * math.cos(w * (i - (n - 1) / 2.0))
        g = abs(2 * s / dc)
        out.append(20 * math.log10(g) if g > 0 else -400.0)
    return out


def design(job):
    system, rate, ntaps = job
    prefix, atten, ripple = QUALITIES[ntaps]
    fs = CLOCKS[system]
    fstop = rate / 2.0
    dstop = 10 ** (-atten / 20.0)
    # Kaiser's estimate of the transition an equiripple filter of this length needs.
    width = (-10 * math.log10(ripple * dstop) - 13) / (14.6 * (ntaps - 1)) * fs
    fpass = fstop - width
    while True:
        taps, _ = remez_type2(ntaps, fs, fpass, fstop, ripple, dstop)
        scale = SCALE / sum(taps)
        ints = [int(round(t * scale)) for t in taps]
        step = fs / (8.0 * ntaps)
        stop = [fstop + i * step for i in range(int((fs / 2 - fstop) / step) + 1)]
        worst = max(response_db(ints, fs, stop))
        if worst <= -(atten - 0.5):
            break
        fpass -= 100.0                 # not reached: trade a little pass band for it
    name = "%s%d%s" % (prefix, rate, system)
    half = ints[: ntaps // 2]
    return name, half, fpass, worst, sum(ints)


def write_table(folder, name, half, fpass, worst, total, ntaps, rate, system):
    lines = []
    lines.append("// Generated by tools/firgen.py; do not edit.")
    lines.append("// %d-tap low-pass for %s sound decimated to %d Hz: pass band to %.0f Hz,"
                 % (ntaps, system, rate, fpass))
    lines.append("// stop band from %d Hz at %.1f dB; the full filter sums to %d."
                 % (rate // 2, worst, total))
    lines.append("#pragma once")
    lines.append('#include "types.h"')
    lines.append("")
    lines.append("inline constexpr int32 %s[%d] = {" % (name, len(half)))
    for i in range(0, len(half), 10):
        lines.append("    " + ", ".join(str(v) for v in half[i:i + 10]) + ",")
    lines.append("};")
    with open(os.path.join(folder, name.lower() + ".h"), "w") as fh:
        fh.write("\n".join(lines) + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "fir")
    os.makedirs(folder, exist_ok=True)
    jobs = [(s, r, n) for n in (484, 1024) for r in RATES for s in ("NTSC", "PAL")]
    with multiprocessing.Pool(min(len(jobs), os.cpu_count() or 1)) as pool:
        results = pool.map(design, jobs)
    names = []
    for (system, rate, ntaps), (name, half, fpass, worst, total) in zip(jobs, results):
        write_table(folder, name, half, fpass, worst, total, ntaps, rate, system)
        names.append(name)
        print("%-14s pass band to %6.0f Hz, stop band %6.1f dB, sum %d"
              % (name, fpass, worst, total))
    hdr = ["// Generated by tools/firgen.py; do not edit.",
           "// The decimation filters of the high-quality sound path, first halves of symmetric",
           "// filters. Index: 1 for PAL, + 2 for 48,000 Hz, + 4 for 96,000 Hz; row 0 holds the",
           "// 484-tap tables, row 1 the 1024-tap ones.",
           "#pragma once"]
    hdr += ['#include "fir/%s.h"' % n.lower() for n in names]
    hdr.append("")
    hdr.append("inline constexpr const int32 *FirTables484[6] = {%s};"
               % ", ".join(n for n in names if not n.startswith("SQ2")))
    hdr.append("inline constexpr const int32 *FirTables1024[6] = {%s};"
               % ", ".join(n for n in names if n.startswith("SQ2")))
    with open(os.path.join(folder, "fir.h"), "w") as fh:
        fh.write("\n".join(hdr) + "\n")


if __name__ == "__main__":
    main()
