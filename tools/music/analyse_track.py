#!/usr/bin/python3
"""What a listener hears first, measured per section of a rendered soundtrack.

The sections are the stretches between the show's scene changes, read from the timeline's
rows. For each one the tool prints its tempo and the step at the cut into it, how far the cut
lies from the section's beat grid, the share of tonal power more than 25 cents off the
semitone grid, the kick's pitch and its level against the bass notes, the octave balance
against a -4.5 dB/octave line, the side/mid ratio above 300 Hz and below 150 Hz, the L/R
correlation and the other section whose bars sound most alike (1-bar log-mel distance).

  analyse_track.py TRACK [--timeline FILE] [--json OUT] [--png DIR]

TRACK is the MP3 asset (decoded with ffmpeg) or raw 32-bit float stereo PCM (*.f32) at
44.1 kHz with --pcm-offset frames of delay in front of show time 0.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import zlib
import struct

import numpy as np
from scipy import signal

RATE = 44100
A4 = 440.0
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


# Input -----------------------------------------------------------------------------------

def decode(path, pcm_offset):
    """Stereo float64 array (n, 2) in show time: index 0 is show time 0."""
    if path.endswith(".f32"):
        raw = np.fromfile(path, dtype="<f4").reshape(-1, 2).astype(np.float64)
        return np.concatenate([np.zeros((pcm_offset, 2)), raw])
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-acodec", "pcm_f32le",
                          "-ac", "2", "-ar", str(RATE), "-"], check=True, capture_output=True).stdout
    return np.frombuffer(out, dtype="<f4").reshape(-1, 2).astype(np.float64)


def default_timeline():
    here = os.path.dirname(os.path.abspath(__file__))
    # The table of rows lives in the timeline's header; older trees kept it in a source file.
    for rel in ("../../show/timeline.h", "../../show/timeline.cpp", "../../runtime/timeline.cpp"):
        p = os.path.normpath(os.path.join(here, rel))
        if os.path.exists(p):
            return p
    raise SystemExit("analyse_track: no timeline source found; pass --timeline")


def read_cuts(path):
    """(start_s, scene) of every scene change: the first row of each run of rows of one scene."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("timeline"):]
    rows = re.findall(r"\{\s*(\d+)\s*,\s*([\w:]+)\s*,\s*([\w:]+)\s*\}", body)
    cuts = []
    for start_ms, scene, _phase in rows:
        if not cuts or cuts[-1][1] != scene:
            cuts.append((int(start_ms) / 1000.0, scene.split("::")[-1]))
    if not cuts:
        raise SystemExit(f"analyse_track: no timeline rows in {path}; pass --timeline")
    return cuts


# Helpers ---------------------------------------------------------------------------------

def db(x):
    return 10.0 * np.log10(np.maximum(x, 1e-20))


def note_name(hz):
    midi = 69 + 12 * np.log2(hz / A4)
    n = int(round(midi))
    return "%s%d%+.0fc" % (NOTE_NAMES[n % 12], n // 12 - 1, 100 * (midi - n))


def stft_power(x, nfft, hop):
    f, t, z = signal.stft(x, RATE, window="hann", nperseg=nfft, noverlap=nfft - hop, boundary=None, padded=False)
    return f, t, np.abs(z) ** 2


def mel_filters(nfft, bands=40, lo=40.0, hi=16000.0):
    mel = lambda f: 2595 * np.log10(1 + f / 700.0)
    inv = lambda m: 700 * (10 ** (m / 2595.0) - 1)
    edges = inv(np.linspace(mel(lo), mel(hi), bands + 2))
    freqs = np.fft.rfftfreq(nfft, 1.0 / RATE)
    fb = np.zeros((bands, len(freqs)))
    for i in range(bands):
        a, c, b = edges[i], edges[i + 1], edges[i + 2]
        fb[i] = np.clip(np.minimum((freqs - a) / (c - a), (b - freqs) / (b - c)), 0, None)
    return fb


# Measures --------------------------------------------------------------------------------

def onset_envelope(mono, hop=441):
    """Spectral flux at 100 frames a second."""
    f, t, p = stft_power(mono, 2048, hop)
    logp = np.log1p(1e4 * p)
    flux = np.maximum(np.diff(logp, axis=1), 0).sum(axis=0)
    flux = np.concatenate([[0], flux])
    # Frame k's flux belongs to the moment between the centres of frames k-1 and k.
    lag_s = (2048 / 2 - hop / 2) / RATE
    return flux - signal.medfilt(flux, 31), RATE / hop, lag_s


def tempo_and_phase(mono, lo_bpm=150.0, hi_bpm=210.0):
    """The section's tempo (autocorrelation of the onset envelope, refined) and the offset of
    its beat grid from the section's first sample, in seconds."""
    env, fps, lag_s = onset_envelope(mono)
    env = np.maximum(env, 0)
    if len(env) < 4 * fps or env.sum() <= 0:
        return None, None
    ac = np.correlate(env, env, "full")[len(env) - 1:]
    best, best_score = None, -1.0
    # Score each tempo by the autocorrelation at one, two and four beats (fractional lags).
    for bpm in np.arange(lo_bpm, hi_bpm, 0.05):
        lag = 60.0 * fps / bpm
        score = 0.0
        for k, w in ((1, 1.0), (2, 0.7), (4, 1.0), (8, 0.5)):
            L = lag * k
            i = int(L)
            if i + 1 >= len(ac):
                continue
            score += w * (ac[i] * (1 - (L - i)) + ac[i + 1] * (L - i))
        if score > best_score:
            best, best_score = bpm, score
    # Phase: the offset of a pulse train at that tempo that collects most onset strength.
    period = 60.0 * fps / best
    times = np.arange(len(env))
    phases = np.linspace(0, period, 64, endpoint=False)
    strength = [np.interp(np.arange(ph, len(env) - 1, period), times, env).sum() for ph in phases]
    ph = phases[int(np.argmax(strength))] / fps + lag_s
    return best, ph


def off_pitch_share(mono):
    """Share of the tonal power (stable spectral peaks, 40 Hz - 5 kHz) more than 25 cents
    from the nearest equal-tempered semitone of A = 440 Hz."""
    nfft, hop = 16384, 4096
    f, t, p = stft_power(mono, nfft, hop)
    if p.shape[1] < 3:
        return None
    logp = db(p)
    # A peak is tonal when it stands 12 dB above the spectrum's local median and is a peak
    # in the frames before and after as well (noise peaks do not persist).
    smooth = signal.medfilt2d(logp, (31, 1))
    is_peak = (logp[1:-1] > logp[:-2]) & (logp[1:-1] > logp[2:])
    is_peak = np.vstack([np.zeros((1, p.shape[1]), bool), is_peak, np.zeros((1, p.shape[1]), bool)])
    tonal = is_peak & (logp - smooth > 12.0)
    near = tonal.copy()
    near[:-1] |= tonal[1:]
    near[1:] |= tonal[:-1]
    stable = tonal.copy()
    stable[:, 1:-1] = tonal[:, 1:-1] & near[:, :-2] & near[:, 2:]
    stable[:, [0, -1]] = False
    band = (f >= 40) & (f <= 5000)
    stable &= band[:, None]
    k, j = np.nonzero(stable)
    if len(k) == 0:
        return None
    a, b, c = logp[k - 1, j], logp[k, j], logp[k + 1, j]
    delta = 0.5 * (a - c) / np.where(a - 2 * b + c == 0, -1e-9, a - 2 * b + c)
    hz = (k + delta) * RATE / nfft
    cents = 1200 * np.log2(hz / A4)
    dev = np.abs(cents - 100 * np.round(cents / 100))
    power = p[k, j]
    return float(power[dev > 25].sum() / power.sum())


def kick_and_bass(mono):
    """The kick's tone and its level against the bass notes, from the section's long-term
    spectrum: the kick's frequency is the strongest 30-90 Hz line in the 100-300 ms after each
    low-band onset (past the pitch sweep); its level is the long-term spectrum's peak there,
    the bass's the strongest other peak at 40-200 Hz (4 Hz or more away). Also the share of
    20-60 Hz in the whole section's power."""
    sos = signal.butter(4, 150, "low", fs=RATE, output="sos")
    low = signal.sosfiltfilt(sos, mono)
    env = np.abs(signal.hilbert(low))
    env_s = signal.sosfiltfilt(signal.butter(2, 30, "low", fs=RATE, output="sos"), env)
    rise = np.diff(env_s, prepend=env_s[0])
    peaks, _ = signal.find_peaks(rise, height=rise.max() * 0.35, distance=int(0.2 * RATE))
    nfft = 16384
    freqs = np.fft.rfftfreq(nfft, 1.0 / RATE)
    a, b = int(0.1 * RATE), int(0.3 * RATE)
    win = np.hanning(b - a)
    kick_spec = np.zeros(len(freqs))
    n_k = 0
    for pk in peaks:
        seg = mono[pk + a:pk + b]
        if len(seg) == len(win):
            kick_spec += np.abs(np.fft.rfft(seg * win, nfft)) ** 2
            n_k += 1
    fw, pw = signal.welch(mono, RATE, nperseg=nfft)
    sub_share = float(pw[(fw >= 20) & (fw < 60)].sum() / max(pw[fw >= 20].sum(), 1e-30))
    if n_k < 4:
        return None, None, None, sub_share
    kb = (freqs >= 30) & (freqs <= 90)
    ki = int(np.argmax(np.where(kb, kick_spec, 0)))
    kick_hz = freqs[ki]
    if 0 < ki < len(freqs) - 1:
        y0, y1, y2 = db(kick_spec[ki - 1:ki + 2])
        kick_hz += 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2) * RATE / nfft
    near = np.abs(fw - kick_hz) <= 3.0
    kick_db = db(pw[near].max())
    others = (fw >= 40) & (fw <= 200) & (np.abs(fw - kick_hz) >= 4.0)
    lines, _ = signal.find_peaks(np.where(others, pw, 0))
    bass_db = db(pw[lines].max()) if len(lines) else None
    if bass_db is not None and kick_db < bass_db - 20.0:
        return None, None, None, sub_share  # onsets, but no low tone: a section without a kick
    return kick_hz, kick_db, bass_db, sub_share


OCTAVES = [31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000]


def octave_balance(mono):
    """Each octave band's mean spectral density (dB) against a -4.5 dB/octave line fitted to
    the section's own level over the 63 Hz - 8 kHz octaves."""
    fw, pw = signal.welch(mono, RATE, nperseg=16384)
    bands = []
    for fc in OCTAVES:
        sel = (fw >= fc / np.sqrt(2)) & (fw < fc * np.sqrt(2))
        bands.append(db(pw[sel].mean()))
    bands = np.array(bands)
    x = np.log2(np.array(OCTAVES) / 1000.0)
    fit = (x >= np.log2(63 / 1000.0) - 0.01) & (x <= np.log2(8000 / 1000.0) + 0.01)
    offset = np.mean(bands[fit] + 4.5 * x[fit])
    return bands - (offset - 4.5 * x)


def width(stereo):
    mid = 0.5 * (stereo[:, 0] + stereo[:, 1])
    side = 0.5 * (stereo[:, 0] - stereo[:, 1])
    fm, pm = signal.welch(mid, RATE, nperseg=8192)
    fs, ps = signal.welch(side, RATE, nperseg=8192)
    hi = fm >= 300
    lo = (fm >= 20) & (fm < 150)
    sm_hi = db(ps[hi].sum()) - db(pm[hi].sum())
    sm_lo = db(ps[lo].sum()) - db(pm[lo].sum())
    l, r = stereo[:, 0], stereo[:, 1]
    corr = float(np.sum(l * r) / np.sqrt(max(np.sum(l * l) * np.sum(r * r), 1e-30)))
    return sm_hi, sm_lo, corr


def bar_patches(mono, bpm, phase_s):
    """Log-mel patches of every whole bar (16 steps x 40 bands), on the section's beat grid."""
    nfft, hop = 2048, 256
    f, t, p = stft_power(mono, nfft, hop)
    mel = db(mel_filters(nfft) @ p)
    frame_t = t
    bar = 4 * 60.0 / bpm
    patches = []
    start = phase_s
    while start + bar <= frame_t[-1]:
        steps = start + (np.arange(16) + 0.5) * bar / 16
        idx = np.clip(np.searchsorted(frame_t, steps), 0, len(frame_t) - 1)
        patches.append(mel[:, idx])
        start += bar
    return patches


def section_distance(pa, pb):
    """Median over A's bars of the distance (RMS dB) to B's closest bar."""
    if not pa or not pb:
        return float("inf")
    B = np.stack([b.ravel() for b in pb])
    d = [np.min(np.sqrt(np.mean((B - a.ravel()) ** 2, axis=1))) for a in pa]
    return float(np.median(d))


# Pictures --------------------------------------------------------------------------------

def write_png(path, rgb):
    """rgb: uint8 array (h, w, 3). Written under a temporary name, renamed when complete."""
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))
    chunk = lambda tag, data: struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(path)), suffix=".png.tmp")
    with os.fdopen(fd, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def heat(v):
    """0..1 to a dark-blue, red, yellow, white ramp."""
    v = np.clip(v, 0, 1)
    r = np.clip(3 * v, 0, 1)
    g = np.clip(3 * v - 1, 0, 1)
    b = np.clip(3 * v - 2, 0, 1) + 0.35 * np.clip(1 - 3 * v, 0, 1) * (v > 0.02)
    return (np.stack([r, g, np.clip(b, 0, 1)], -1) * 255).astype(np.uint8)


def pictures(stereo, cuts, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    mono = stereo.mean(axis=1)
    # Spectrogram: 146 s over 1460 columns, 0-11 kHz on a log axis, 60 dB range.
    nfft, hop = 4096, RATE // 10
    f, t, p = stft_power(mono, nfft, hop)
    rows = 400
    fy = np.geomspace(30, 16000, rows)[::-1]
    img = db(p)[np.clip(np.searchsorted(f, fy), 0, len(f) - 1)]
    top = np.percentile(img, 99.5)
    rgb = heat((img - (top - 70)) / 70)
    for c, _ in cuts:
        x = int(c * 10)
        if 0 <= x < rgb.shape[1]:
            rgb[:, x] = [0, 255, 0]
    write_png(os.path.join(out_dir, "spectrogram.png"), rgb)
    # Self-similarity of 0.5 s log-mel frames (cosine), cuts marked.
    nfft, hop = 2048, RATE // 2
    f, t, p = stft_power(mono, nfft, hop)
    mel = db(mel_filters(nfft) @ p + 1e-10)
    mel -= mel.mean(axis=0, keepdims=True)
    mel /= np.linalg.norm(mel, axis=0, keepdims=True) + 1e-9
    sim = mel.T @ mel
    rgb = heat((sim - 0.2) / 0.8)
    rgb = np.repeat(np.repeat(rgb, 3, axis=0), 3, axis=1)
    for c, _ in cuts:
        x = int(c * 2 * 3)
        if 0 <= x < rgb.shape[1]:
            rgb[:, x] = [0, 255, 0]
            rgb[x, :] = [0, 255, 0]
    write_png(os.path.join(out_dir, "self_similarity.png"), rgb)


# Main ------------------------------------------------------------------------------------

def analyse(stereo, cuts):
    end = len(stereo) / RATE
    starts = [c for c, _ in cuts]
    if starts[0] > 0:
        starts = [0.0] + starts
        cuts = [(0.0, "?")] + cuts
    sections = []
    for i, (start, scene) in enumerate(cuts):
        stop = starts[i + 1] if i + 1 < len(starts) else end
        seg = stereo[int(start * RATE):int(stop * RATE)]
        mono = seg.mean(axis=1)
        s = {"start": start, "end": stop, "scene": scene}
        s["bpm"], s["grid_offset_s"] = tempo_and_phase(mono)
        if s["grid_offset_s"] is not None:
            beat = 60.0 / s["bpm"]
            off = s["grid_offset_s"] % beat
            s["cut_to_beat_ms"] = 1000.0 * (off if off < beat / 2 else off - beat)
        s["off_pitch"] = off_pitch_share(mono)
        kick_hz, kick_db, bass_db, sub = kick_and_bass(mono)
        s["kick_hz"] = kick_hz
        s["kick_note"] = note_name(kick_hz) if kick_hz else None
        s["kick_over_bass_db"] = (kick_db - bass_db) if (kick_db is not None and bass_db is not None) else None
        s["sub_share"] = sub
        dev = octave_balance(mono)
        s["octave_dev_db"] = dict(zip([str(o) for o in OCTAVES], [float(d) for d in dev]))
        s["side_mid_hi_db"], s["side_mid_lo_db"], s["lr_corr"] = width(seg)
        s["loud_db"] = float(db(np.mean(mono ** 2)))
        sections.append(s)
    # Steps at the cuts, and the bars compared with every other section's.
    patches = []
    for i, s in enumerate(sections):
        prev = sections[i - 1]["bpm"] if i else None
        s["step_pct"] = 100.0 * (s["bpm"] / prev - 1) if (prev and s["bpm"]) else None
        seg = stereo[int(s["start"] * RATE):int(s["end"] * RATE)].mean(axis=1)
        patches.append(bar_patches(seg, s["bpm"], s["grid_offset_s"]) if s["bpm"] else [])
    for i, s in enumerate(sections):
        d = [(section_distance(patches[i], patches[j]), j) for j in range(len(sections)) if j != i]
        dist, j = min(d)
        s["closest"] = sections[j]["start"]
        s["closest_scene"] = sections[j]["scene"]
        s["closest_dist_db"] = dist
        own = [x for x, k in d if sections[k]["scene"] == s["scene"]]
        other = [x for x, k in d if sections[k]["scene"] != s["scene"]]
        s["closest_other_scene_db"] = min(other) if other else None
        s["closest_same_scene_db"] = min(own) if own else None
    return sections


def fmt(v, f="%.1f"):
    return "   -  " if v is None else f % v


def print_table(sections):
    print("%-6s %-6s %-5s %6s %6s %6s %5s %-10s %6s %5s %6s %6s %6s %6s %6s %5s  %s" % (
        "start", "end", "scene", "bpm", "step%", "beatms", "off%", "kick", "k-b dB", "sub%",
        "63Hz", "500Hz", "4kHz", "S/M>3", "S/M<1", "corr", "closest (dB)"))
    for s in sections:
        o = s["octave_dev_db"]
        print("%-6.1f %-6.1f %-5s %6s %6s %6s %5s %-10s %6s %5s %6s %6s %6s %6s %6s %5s  %.1f/%s (%.1f)" % (
            s["start"], s["end"], s["scene"][:5], fmt(s["bpm"]), fmt(s["step_pct"], "%+.1f"),
            fmt(s.get("cut_to_beat_ms"), "%+.0f"),
            fmt(None if s["off_pitch"] is None else 100 * s["off_pitch"], "%.0f"),
            (s["kick_note"] or "-")[:10], fmt(s["kick_over_bass_db"], "%+.1f"), fmt(100 * s["sub_share"], "%.0f"),
            fmt(o["63"], "%+.1f"), fmt(o["500"], "%+.1f"), fmt(o["4000"], "%+.1f"),
            fmt(s["side_mid_hi_db"]), fmt(s["side_mid_lo_db"]), fmt(s["lr_corr"], "%.2f"),
            s["closest"], s["closest_scene"], s["closest_dist_db"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("track")
    ap.add_argument("--timeline")
    ap.add_argument("--pcm-offset", type=int, default=1105)
    ap.add_argument("--json")
    ap.add_argument("--png")
    a = ap.parse_args()
    cuts = read_cuts(a.timeline or default_timeline())
    stereo = decode(a.track, a.pcm_offset)
    sections = analyse(stereo, cuts)
    print_table(sections)
    if a.json:
        fd, tmp = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(a.json)), suffix=".json.tmp")
        with os.fdopen(fd, "w") as f:
            json.dump(sections, f, indent=1)
        os.replace(tmp, a.json)
    if a.png:
        pictures(stereo, cuts, a.png)


if __name__ == "__main__":
    main()
